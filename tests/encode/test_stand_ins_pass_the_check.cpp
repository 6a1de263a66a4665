#include "AudioFixtures.h"
#include "QtPrinting.h"

#include "app/core/CodecOptions.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderTable.h"
#include "encode/core/OutputCheck.h"
#include "files/core/PartialName.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Every combination of codec entry, layer, mode and offered bitrate that the
// Configure page gives, at every sample rate from 8 to 48 kHz, run through
// the staged stand-in with the command line the application builds: what an
// encoder accepts passes the output check, and what it refuses it refuses
// with a reason, leaving no file. What is accepted is exactly what MPEG audio
// can carry unchanged at that rate, layer and mode (and LAME writes).

struct CodecRate {
    int codec; // index of the codec entry
    int rate;
};

void PrintTo(const CodecRate &c, std::ostream *out)
{
    *out << c.codec << "_" << c.rate;
}

// The bitrates of MPEG audio for a layer at a sample rate; empty where the
// layer has no stream at that rate (Layers I and II below 16 kHz).
std::set<int> MpegBitrates(int layer, int rate)
{
    const bool mpeg1 = rate >= 32000;
    if (layer == 1 && rate >= 16000) {
        if (mpeg1)
            return {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
        return {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    }
    if (rate < 16000) {
        // MPEG-2.5, Layer III only; LAME writes it up to 64 kbit/s.
        if (layer <= 2)
            return {};
        return {8, 16, 24, 32, 40, 48, 56, 64};
    }
    if (!mpeg1)
        return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    if (layer == 2)
        return {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    return {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
}

// Whether a stream of that layer, rate, bitrate and channel count exists:
// MPEG-1 Layer II allows no mono stream above 192 kbit/s and no two-channel
// stream at 32, 48, 56 or 80 kbit/s.
bool MpegCarries(int layer, int rate, int bitrate, int channels)
{
    if (!MpegBitrates(layer, rate).count(bitrate))
        return false;
    if (layer == 2 && rate >= 32000) {
        if (channels == 1 && bitrate > 192)
            return false;
        if (channels == 2 && (bitrate == 32 || bitrate == 48 || bitrate == 56 || bitrate == 80))
            return false;
    }
    return true;
}

class StandInCombinations : public ::testing::TestWithParam<CodecRate> {};

TEST_P(StandInCombinations, PassTheCheckOrAreRefusedClearly)
{
    const CodecRate c = GetParam();
    QTemporaryDir dir;
    const QString outDir = dir.path() + QStringLiteral("/");
    const QString source = outDir + QStringLiteral("tone.wav");
    fixtures::WavFormat format;
    format.sampleRate = c.rate;
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 0.4, format));
    const QString out = Mp3NameFor(source, outDir);

    const EncoderSpec &spec = EncoderTable().at(size_t(c.codec));
    const EncoderKind kind = spec.kind;
    const QString program = QStringLiteral(TW_STAGE_DIR "/") + spec.program;
    const CodecOptions::Rebuild offered = *CodecOptions::RebuildFor(CodecOptions::CodecEntries().at(c.codec));
    const QStringList layers = offered.layerEnabled ? offered.layers : QStringList{offered.layerText};

    int accepted = 0;
    for (const QString &layer : layers) {
        for (const QString &mode : offered.modes) {
            for (const QString &bitrate : offered.bitrates) {
                const std::string what = (layer + " " + mode + " " + bitrate.trimmed()).toStdString();
                const std::optional<EncoderCommandLine> line =
                    BuildEncoderCommandLine({kind, program, source, outDir, mode, bitrate, layer});
                ASSERT_TRUE(line.has_value()) << what;
                QProcess run;
                run.setProcessChannelMode(QProcess::MergedChannels);
                run.start(program, line->arguments);
                ASSERT_TRUE(run.waitForFinished(60000)) << what;
                const QString printed = QString::fromLocal8Bit(run.readAll());
                const OutputExpectation expected = ExpectedOutput(kind, mode, bitrate, layer);
                const int channels = expected.channels == OutputExpectation::Channels::Mono ? 1 : 2;
                const bool carried = MpegCarries(expected.layer, c.rate, expected.bitrateKbps, channels);
                EXPECT_FALSE(QFileInfo::exists(PartialNameFor(out))) << what;
                if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) {
                    ++accepted;
                    EXPECT_TRUE(carried) << what << " was written";
                    const OutputVerdict verdict = CheckEncodedOutput(out, source, expected);
                    EXPECT_TRUE(verdict.passed) << what << ": " << verdict.reason.toStdString();
                } else {
                    EXPECT_FALSE(carried) << what << " was refused: " << printed.toStdString();
                    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << what;
                    EXPECT_FALSE(QFileInfo::exists(out)) << what;
                    // The reason names what cannot be written, and where.
                    EXPECT_TRUE(printed.contains(QStringLiteral("cannot be written"))
                                || printed.contains(QStringLiteral("can be written only at")))
                        << what << ": " << printed.toStdString();
                }
                QFile::remove(out);
            }
        }
    }
    EXPECT_GT(accepted, 0);
}

std::vector<CodecRate> AllCodecRates()
{
    std::vector<CodecRate> cases;
    for (int codec = 0; codec < 3; ++codec)
        for (int rate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
            cases.push_back({codec, rate});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<CodecRate> &info)
{
    static const char *const names[] = {"Mf98Enc", "BladeEnc", "Plugger"};
    return std::string(names[info.param.codec]) + "At" + std::to_string(info.param.rate);
}

INSTANTIATE_TEST_SUITE_P(Table, StandInCombinations, ::testing::ValuesIn(AllCodecRates()), CaseName);

} // namespace
