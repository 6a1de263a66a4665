#include "encode/core/OutputCheck.h"

#include "encode/core/EncoderCommandLine.h"

#include <QFile>

#include <mpg123.h>
#include <sndfile.h>

#include <memory>

namespace {

struct Mpg123Deleter {
    void operator()(mpg123_handle *handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

QString LayerName(int layer)
{
    static const char *const names[] = {"", "Layer I", "Layer II", "Layer III"};
    return layer >= 1 && layer <= 3 ? QString::fromLatin1(names[layer])
                                    : QStringLiteral("layer %1").arg(layer);
}

QString ChannelsText(int channels)
{
    return channels == 1 ? QStringLiteral("1 channel") : QStringLiteral("%1 channels").arg(channels);
}

// Two lengths in seconds, with as many decimals as it takes to tell them apart.
QPair<QString, QString> SecondsTexts(double output, double source)
{
    for (int decimals = 1; decimals < 6; ++decimals) {
        const QString a = QString::number(output, 'f', decimals);
        const QString b = QString::number(source, 'f', decimals);
        if (a != b)
            return {a, b};
    }
    return {QString::number(output, 'f', 6), QString::number(source, 'f', 6)};
}

struct SourceSound {
    qint64 frames = 0;
    int sampleRate = 0;
    int channels = 0;
};

QString ReadSource(const QString &path, SourceSound &sound)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return QStringLiteral("the source cannot be read to compare the output with it (")
            + QString::fromLocal8Bit(sf_strerror(nullptr)) + QLatin1Char(')');
    sf_close(file);
    sound = {info.frames, info.samplerate, info.channels};
    return {};
}

} // namespace

OutputExpectation ExpectedOutput(EncoderKind kind, const QString &mode, const QString &bitrate,
                                 const QString &layer)
{
    OutputExpectation expected;
    expected.modeText = mode;
    const bool mono = mode == QLatin1String("Mono");
    expected.channels = mono ? OutputExpectation::Channels::Mono : OutputExpectation::Channels::Stereo;
    const std::optional<qint64> number = ValidNumber(BitrateNumberText(bitrate));
    const int asked = number && *number > 0 && *number < 100000 ? int(*number) : 0;
    switch (kind) {
    case EncoderKind::Mf98Enc:
        if (layer == QLatin1String("Layer I"))
            expected.layer = 1;
        else if (layer == QLatin1String("Layer II"))
            expected.layer = 2;
        else
            expected.layer = 3;
        // -B carries one channel's share, halved toward zero but in mono.
        expected.bitrateKbps = mono ? asked : 2 * (asked / 2);
        break;
    case EncoderKind::BladeEnc:
    case EncoderKind::Plugger:
        expected.layer = 3;
        expected.bitrateKbps = asked;
        break;
    }
    return expected;
}

OutputVerdict CheckEncodedOutput(const QString &output, const QString &source,
                                 const OutputExpectation &expected, const std::atomic_bool *abort)
{
    OutputVerdict verdict;
    auto fail = [&verdict](const QString &reason) {
        verdict.reason = reason;
        return verdict;
    };

    SourceSound sound;
    if (const QString why = ReadSource(source, sound); !why.isEmpty())
        return fail(why);

    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &error));
    if (!handle)
        return fail(QStringLiteral("the output cannot be checked (")
                    + QString::fromLatin1(mpg123_plain_strerror(error)) + QLatin1Char(')'));
    // Quiet, and strict: a stream that loses its frame sync is broken, not
    // something to skip over.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC, 0);
    mpg123_format_none(handle.get());
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle.get(), QFile::encodeName(output).constData()) != MPG123_OK)
        return fail(QStringLiteral("the output file cannot be read (")
                    + QString::fromLatin1(mpg123_strerror(handle.get())) + QLatin1Char(')'));

    long rate = 0;
    int channels = 0;
    qint64 samples = 0;       // per channel
    int frames = 0;
    int firstLayer = 0;
    int otherLayer = 0;       // a frame of another layer than the first, when any
    int lowestBitrate = 0, highestBitrate = 0;
    bool monoFrames = false, stereoFrames = false;
    QString decodeError;
    for (;;) {
        if (abort && abort->load(std::memory_order_relaxed)) {
            verdict.aborted = true;
            return verdict;
        }
        off_t number = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle.get(), &number, &audio, &bytes);
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            continue;
        }
        if (result != MPG123_OK) {
            decodeError = QString::fromLatin1(mpg123_strerror(handle.get()));
            break;
        }
        if (channels > 0)
            samples += qint64(bytes) / (qint64(channels) * 2);
        mpg123_frameinfo info {};
        if (mpg123_info(handle.get(), &info) == MPG123_OK) {
            const int layer = info.layer;
            if (frames == 0)
                firstLayer = layer;
            else if (layer != firstLayer && otherLayer == 0)
                otherLayer = layer;
            if (info.bitrate > 0) {
                lowestBitrate = lowestBitrate == 0 ? info.bitrate : qMin(lowestBitrate, info.bitrate);
                highestBitrate = qMax(highestBitrate, info.bitrate);
            }
            (info.mode == MPG123_M_MONO ? monoFrames : stereoFrames) = true;
        }
        ++frames;
    }

    // Whatever stops the decoder before a first frame: it found no MPEG audio.
    if (frames == 0 || rate <= 0)
        return fail(QStringLiteral("the output holds no MPEG audio"));
    const double outputSeconds = double(samples) / double(rate);
    if (!decodeError.isEmpty())
        return fail(QStringLiteral("the output cannot be decoded after %1 s of sound (")
                        .arg(QString::number(outputSeconds, 'f', 1))
                    + decodeError + QLatin1Char(')'));

    if (expected.layer != 0 && (firstLayer != expected.layer || otherLayer != 0)) {
        const int wrong = firstLayer != expected.layer ? firstLayer : otherLayer;
        return fail(QStringLiteral("the encoder wrote ") + LayerName(wrong) + QStringLiteral(" where ")
                    + LayerName(expected.layer) + QStringLiteral(" was asked"));
    }

    const int channelsAsked = expected.channels == OutputExpectation::Channels::Mono ? 1
        : expected.channels == OutputExpectation::Channels::Stereo ? (sound.channels == 1 ? 1 : 2)
                                                                     : 0;
    const int channelsWritten = monoFrames && stereoFrames ? 0 : channels;
    if (channelsAsked != 0 && channelsWritten != channelsAsked) {
        const QString asked = QStringLiteral(" where the mode \"") + expected.modeText
            + QStringLiteral("\" asks for %1 for a %2 source")
                  .arg(channelsAsked)
                  .arg(sound.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
        if (channelsWritten == 0)
            return fail(QStringLiteral("the encoder wrote mono and stereo frames") + asked);
        return fail(QStringLiteral("the encoder wrote ") + ChannelsText(channelsWritten) + asked);
    }

    // Frames of one bitrate make a constant-bitrate stream; one whose frames
    // vary was written at a variable bitrate and has no single one to compare.
    if (expected.bitrateKbps != 0 && lowestBitrate == highestBitrate && highestBitrate != 0
        && highestBitrate != expected.bitrateKbps)
        return fail(QStringLiteral("the encoder wrote %1 kbit/s where %2 kbit/s were asked")
                        .arg(highestBitrate)
                        .arg(expected.bitrateKbps));

    // The source's length at the output's rate (an encoder may resample),
    // rounded up: the output must reach it.
    if (sound.sampleRate <= 0)
        return fail(QStringLiteral("the source gives no sample rate"));
    const qint64 needed = (sound.frames * rate + sound.sampleRate - 1) / sound.sampleRate;
    if (samples < needed || samples > needed + kMaxExtraSamples) {
        const auto [outputText, sourceText] =
            SecondsTexts(outputSeconds, double(sound.frames) / double(sound.sampleRate));
        return fail(QStringLiteral("the output holds ") + outputText + QStringLiteral(" s of sound, the source ")
                    + sourceText + QStringLiteral(" s"));
    }
    verdict.passed = true;
    return verdict;
}
