#include "encode/core/OutputCheck.h"

#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderTable.h"

#include <QFile>

#include <mpg123.h>
#include <sndfile.h>

#include <memory>
#include <thread>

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
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return QStringLiteral("the source cannot be read to compare the output with it (")
            + QString::fromLocal8Bit(sf_strerror(nullptr)) + QLatin1Char(')');
    sf_close(file);
    sound = {info.frames, info.samplerate, info.channels};
    return {};
}

} // namespace

namespace {

OutputExpectation ChannelsAndBitrate(const QString &mode, const QString &bitrate, int *asked)
{
    OutputExpectation expected;
    expected.modeText = mode;
    const bool mono = mode == QLatin1String("Mono");
    expected.channels = mono ? OutputExpectation::Channels::Mono : OutputExpectation::Channels::Stereo;
    const std::optional<qint64> number = ValidNumber(BitrateNumberText(bitrate));
    *asked = number && *number > 0 && *number < 100000 ? int(*number) : 0;
    return expected;
}

} // namespace

OutputExpectation Mf98EncExpectation(const QString &mode, const QString &bitrate, const QString &layer)
{
    int asked = 0;
    OutputExpectation expected = ChannelsAndBitrate(mode, bitrate, &asked);
    if (layer == QLatin1String("Layer I"))
        expected.layer = 1;
    else if (layer == QLatin1String("Layer II"))
        expected.layer = 2;
    else
        expected.layer = 3;
    // -B carries one channel's share, halved toward zero but in mono.
    expected.bitrateKbps = expected.channels == OutputExpectation::Channels::Mono ? asked : 2 * (asked / 2);
    return expected;
}

OutputExpectation Layer3Expectation(const QString &mode, const QString &bitrate, const QString &)
{
    int asked = 0;
    OutputExpectation expected = ChannelsAndBitrate(mode, bitrate, &asked);
    expected.layer = 3;
    expected.bitrateKbps = asked;
    return expected;
}

OutputExpectation ExpectedOutput(EncoderKind kind, const QString &mode, const QString &bitrate,
                                 const QString &layer)
{
    return EncoderSpecOf(kind).expectation(mode, bitrate, layer);
}

namespace {

// A strict, quiet handle on `path` that decodes to 16-bit mono samples at
// the stream's own rate; null and *why when it cannot be had.
std::unique_ptr<mpg123_handle, Mpg123Deleter> OpenStrict(const QString &path, QString *why)
{
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &error));
    if (!handle) {
        *why = QStringLiteral("the output cannot be checked (")
            + QString::fromLatin1(mpg123_plain_strerror(error)) + QLatin1Char(')');
        return handle;
    }
    // Quiet, and strict: a stream that loses its frame sync is broken, not
    // something to skip over. Both channels are read and decoded from the
    // bitstream, so every fault in either is found; they are mixed before the
    // synthesis filter, which then runs once instead of twice. The frames
    // themselves tell how many channels the stream has.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC | MPG123_MONO_MIX, 0);
    mpg123_format_none(handle.get());
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle.get(), QFile::encodeName(path).constData()) != MPG123_OK) {
        *why = QStringLiteral("the output file cannot be read (")
            + QString::fromLatin1(mpg123_strerror(handle.get())) + QLatin1Char(')');
        handle.reset();
    }
    return handle;
}

// Decodes frames from where `handle` stands until the stream ends, a frame
// fails, `abort` is raised or `limit` samples (per channel; -1: no limit) have
// come out; the decoded sound counts no further than `limit`.
DecodedOutput DecodeFrames(mpg123_handle *handle, qint64 limit, const std::atomic_bool *abort)
{
    DecodedOutput decoded;
    long rate = 0;
    int channels = 0; // of the output: one, the mix
    int encoding = 0;
    mpg123_getformat(handle, &rate, &channels, &encoding);
    decoded.rate = int(rate);
    while (limit < 0 || decoded.samples < limit) {
        if (abort && abort->load(std::memory_order_relaxed)) {
            decoded.aborted = true;
            break;
        }
        off_t number = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle, &number, &audio, &bytes);
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT) {
            mpg123_getformat(handle, &rate, &channels, &encoding);
            decoded.rate = int(rate);
            continue;
        }
        if (result != MPG123_OK) {
            decoded.error = QString::fromLatin1(mpg123_strerror(handle));
            break;
        }
        if (channels > 0)
            decoded.samples += qint64(bytes) / (qint64(channels) * 2);
        mpg123_frameinfo info{};
        if (mpg123_info(handle, &info) == MPG123_OK) {
            const int layer = info.layer;
            if (decoded.frames == 0)
                decoded.firstLayer = layer;
            else if (layer != decoded.firstLayer && decoded.otherLayer == 0)
                decoded.otherLayer = layer;
            if (info.bitrate > 0) {
                decoded.lowestBitrate =
                    decoded.lowestBitrate == 0 ? info.bitrate : qMin(decoded.lowestBitrate, info.bitrate);
                decoded.highestBitrate = qMax(decoded.highestBitrate, info.bitrate);
            }
            (info.mode == MPG123_M_MONO ? decoded.monoFrames : decoded.stereoFrames) = true;
            decoded.channels = info.mode == MPG123_M_MONO ? 1 : 2;
        }
        ++decoded.frames;
    }
    if (limit >= 0)
        decoded.samples = qMin(decoded.samples, limit);
    return decoded;
}

// `tail`, decoded from where `head` stopped, added to `head`.
void Append(DecodedOutput &head, const DecodedOutput &tail)
{
    if (tail.frames > 0) {
        if (head.frames == 0)
            head.firstLayer = tail.firstLayer;
        for (const int layer : {tail.firstLayer, tail.otherLayer}) {
            if (layer != 0 && layer != head.firstLayer && head.otherLayer == 0)
                head.otherLayer = layer;
        }
        if (tail.lowestBitrate > 0) {
            head.lowestBitrate =
                head.lowestBitrate == 0 ? tail.lowestBitrate : qMin(head.lowestBitrate, tail.lowestBitrate);
            head.highestBitrate = qMax(head.highestBitrate, tail.highestBitrate);
        }
        head.monoFrames = head.monoFrames || tail.monoFrames;
        head.stereoFrames = head.stereoFrames || tail.stereoFrames;
        head.frames += tail.frames;
    }
    if (tail.rate > 0)
        head.rate = tail.rate;
    if (tail.channels > 0)
        head.channels = tail.channels;
    head.samples += tail.samples;
    head.error = tail.error;
    head.aborted = tail.aborted;
}

// Streams shorter than this are decoded in one piece: a second thread would
// gain nothing on them.
constexpr off_t kFramesWorthSplitting = 64;

} // namespace

DecodedOutput DecodeOutput(const QString &path, OutputDecoding decoding, const std::atomic_bool *abort)
{
    DecodedOutput decoded;
    auto head = OpenStrict(path, &decoded.openError);
    if (!head)
        return decoded;

    // A second handle on the same file seeks to the middle frame and decodes
    // the second half on another core while this thread decodes the first.
    // libmpg123 seeks sample-exactly (it reads the frames it skips and decodes
    // the few before the target that the bit reservoir needs), so the two
    // halves together are the whole stream. Where the second handle cannot be
    // had or cannot seek there (a broken or short stream), the first decodes
    // the whole stream alone.
    std::unique_ptr<mpg123_handle, Mpg123Deleter> tail;
    qint64 split = -1;
    if (decoding == OutputDecoding::InHalves) {
        QString ignored;
        tail = OpenStrict(path, &ignored);
        const off_t frames = tail ? mpg123_framelength(tail.get()) : -1;
        if (frames >= kFramesWorthSplitting && mpg123_seek_frame(tail.get(), frames / 2, SEEK_SET) >= 0)
            split = mpg123_tell(tail.get());
        if (split <= 0)
            tail.reset();
    }
    DecodedOutput second;
    std::thread secondHalf;
    if (tail)
        secondHalf = std::thread([&second, &tail, abort] { second = DecodeFrames(tail.get(), -1, abort); });
    decoded = DecodeFrames(head.get(), split, abort);
    if (secondHalf.joinable())
        secondHalf.join();
    // The first half's fault or early end is where a whole decode stops too.
    if (tail && decoded.error.isEmpty() && !decoded.aborted && decoded.samples == split) {
        Append(decoded, second);
        decoded.pieces = 2;
    }
    return decoded;
}

OutputVerdict CheckEncodedOutput(const QString &output, const QString &source,
                                 const OutputExpectation &expected, const std::atomic_bool *abort,
                                 OutputDecoding decoding)
{
    OutputVerdict verdict;
    auto fail = [&verdict](const QString &reason) {
        verdict.reason = reason;
        return verdict;
    };

    SourceSound sound;
    if (const QString why = ReadSource(source, sound); !why.isEmpty())
        return fail(why);

    const DecodedOutput decoded = DecodeOutput(output, decoding, abort);
    if (!decoded.openError.isEmpty())
        return fail(decoded.openError);
    if (decoded.aborted) {
        verdict.aborted = true;
        return verdict;
    }

    // Whatever stops the decoder before a first frame: it found no MPEG audio.
    if (decoded.frames == 0 || decoded.rate <= 0)
        return fail(QStringLiteral("the output holds no MPEG audio"));
    const double outputSeconds = double(decoded.samples) / double(decoded.rate);
    if (!decoded.error.isEmpty())
        return fail(QStringLiteral("the output cannot be decoded after %1 s of sound (")
                        .arg(QString::number(outputSeconds, 'f', 1))
                    + decoded.error + QLatin1Char(')'));

    if (expected.layer != 0 && (decoded.firstLayer != expected.layer || decoded.otherLayer != 0)) {
        const int wrong = decoded.firstLayer != expected.layer ? decoded.firstLayer : decoded.otherLayer;
        return fail(QStringLiteral("the encoder wrote ") + LayerName(wrong) + QStringLiteral(" where ")
                    + LayerName(expected.layer) + QStringLiteral(" was asked"));
    }

    const int channelsAsked = expected.channels == OutputExpectation::Channels::Mono ? 1
        : expected.channels == OutputExpectation::Channels::Stereo ? (sound.channels == 1 ? 1 : 2)
                                                                   : 0;
    const int channelsWritten = decoded.monoFrames && decoded.stereoFrames ? 0 : decoded.channels;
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
    if (expected.bitrateKbps != 0 && decoded.lowestBitrate == decoded.highestBitrate
        && decoded.highestBitrate != 0 && decoded.highestBitrate != expected.bitrateKbps)
        return fail(QStringLiteral("the encoder wrote %1 kbit/s where %2 kbit/s were asked")
                        .arg(decoded.highestBitrate)
                        .arg(expected.bitrateKbps));

    // The source's length at the output's rate (an encoder may resample),
    // rounded up: the output must reach it.
    if (sound.sampleRate <= 0)
        return fail(QStringLiteral("the source gives no sample rate"));
    const qint64 needed = (sound.frames * decoded.rate + sound.sampleRate - 1) / sound.sampleRate;
    if (decoded.samples < needed || decoded.samples > needed + kMaxExtraSamples) {
        const auto [outputText, sourceText] =
            SecondsTexts(outputSeconds, double(sound.frames) / double(sound.sampleRate));
        return fail(QStringLiteral("the output holds ") + outputText
                    + QStringLiteral(" s of sound, the source ") + sourceText + QStringLiteral(" s"));
    }
    verdict.passed = true;
    return verdict;
}
