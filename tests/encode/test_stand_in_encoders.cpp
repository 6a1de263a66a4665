#include "AudioFixtures.h"
#include "QtPrinting.h"
#include "encode/core/EncoderLineRules.h"
#include "encode/core/OutputCheck.h"
#include "files/core/PartialName.h"
#include "files/core/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>

namespace {

const QString kStage = QStringLiteral(TW_STAGE_DIR);
const QString kMf98Enc = kStage + "/mp3.dll";
const QString kBladeEnc = kStage + "/bladeenc/bladeenc.exe";
const QString kPlugger = kStage + "/encoder/plugger.exe";

struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    QStringList lines;
};

ProgramRun RunProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    const QString text = QString::fromLocal8Bit(process.readAll());
    run.lines = text.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    return run;
}

// A working directory whose name holds blanks, double quotes and non-ASCII
// letters, so every path the tests pass has them too.
class StandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        dir_ = root_.path() + QString::fromUtf8("/Mé \"quoted\" dïr");
        ASSERT_TRUE(QDir().mkpath(dir_));
    }
    QString path(const QString &name) const { return dir_ + "/" + name; }
    QString wav(const QString &name, double seconds, fixtures::WavFormat format = {})
    {
        const QString file = path(name);
        QString error;
        EXPECT_TRUE(fixtures::WriteWavSeconds(file, seconds, format, &error)) << error.toStdString();
        return file;
    }

    QTemporaryDir root_;
    QString dir_;
};

struct EncodeCase {
    const char *name;
    QString program;
    // The arguments for a source and an output (BladeEnc: an output directory).
    std::function<QStringList(const QString &source, const QString &out, const QString &dir)> arguments;
    fixtures::WavFormat source;
    int layer;
    int channels;
    int bitrateKbps;
    int mode; // mpg123's mode of the first frame, -1 when not checked
};

void PrintTo(const EncodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class StandInEncodes : public StandIn, public ::testing::WithParamInterface<EncodeCase> {};

TEST_P(StandInEncodes, MakesAStreamThatDecodesAsAsked)
{
    const EncodeCase &c = GetParam();
    const double seconds = 2.5;
    const QString source = wav(QString::fromUtf8("Ünïcode \"take\" 1.wav"), seconds, c.source);
    const QString out = path(QString::fromUtf8("Ünïcode \"take\" 1.mp3"));
    const ProgramRun run = RunProgram(c.program, c.arguments(source, out, dir_ + "/"));
    ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    ASSERT_FALSE(run.crashed);

    const fixtures::DecodedAudio decoded = fixtures::DecodeMpeg(out);
    ASSERT_TRUE(decoded.ok) << decoded.error.toStdString();
    EXPECT_EQ(decoded.layer, c.layer);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.sampleRate, c.source.sampleRate);
    EXPECT_EQ(decoded.bitrateKbps, c.bitrateKbps);
    if (c.mode >= 0) {
        EXPECT_EQ(decoded.mode, c.mode);
    }
    // Where a frame is too small for the gapless information (8 kbit/s at
    // 8 kHz) the encoder's delay and padding are decoded as well.
    EXPECT_NEAR(decoded.seconds(), seconds, 0.1 + 1152.0 / c.source.sampleRate);
}

using Args = std::function<QStringList(const QString &, const QString &, const QString &)>;
Args Mf98(QStringList options)
{
    return [options](const QString &s, const QString &o, const QString &) {
        return QStringList{s, o} + options;
    };
}
Args Blade(QStringList options)
{
    return [options](const QString &s, const QString &, const QString &d) {
        return QStringList{s, "-OUTDIR=" + d} + options;
    };
}
Args Plug(QStringList options)
{
    return [options](const QString &s, const QString &o, const QString &) {
        return QStringList{s, o} + options;
    };
}

const fixtures::WavFormat kStereo{2, 44100, fixtures::WavSample::Pcm16};
const fixtures::WavFormat kMono22k{1, 22050, fixtures::WavSample::Pcm16};
const fixtures::WavFormat kStereo48k{2, 48000, fixtures::WavSample::Pcm16};
fixtures::WavFormat StereoAt(int rate)
{
    return {2, rate, fixtures::WavSample::Pcm16};
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StandInEncodes,
    ::testing::Values(
        EncodeCase{"Mf98JointStereoBitratePerChannel", kMf98Enc, Mf98({"-M1", "-B64"}), kStereo, 3, 2, 128,
                   1},
        EncodeCase{"Mf98Stereo", kMf98Enc, Mf98({"-M0", "-B64"}), kStereo, 3, 2, 128, 0},
        EncodeCase{"Mf98DualChannel", kMf98Enc, Mf98({"-M2", "-B64"}), kStereo, 3, 2, 128, 2},
        EncodeCase{"Mf98MonoWholeBitrate", kMf98Enc, Mf98({"-M3", "-B128"}), kStereo, 3, 1, 128, 3},
        EncodeCase{"Mf98WithoutModeIsJointStereo", kMf98Enc, Mf98({"-B96"}), kStereo, 3, 2, 192, 1},
        EncodeCase{"Mf98LayerII", kMf98Enc, Mf98({"-M1", "-B96", "-L2"}), kStereo, 2, 2, 192, 1},
        EncodeCase{"Mf98LayerIIMono", kMf98Enc, Mf98({"-M3", "-B64", "-L2"}), kStereo, 2, 1, 64, 3},
        EncodeCase{"Mf98LayerIJointStereo", kMf98Enc, Mf98({"-M1", "-B96", "-L1"}), kStereo, 1, 2, 192, 1},
        EncodeCase{"Mf98LayerIDualChannel", kMf98Enc, Mf98({"-M2", "-B64", "-L1"}), kStereo48k, 1, 2, 128, 2},
        EncodeCase{"Mf98LayerIMono", kMf98Enc, Mf98({"-M3", "-B128", "-L1"}), kStereo, 1, 1, 128, 3},
        EncodeCase{"Mf98LayerIMonoSource", kMf98Enc, Mf98({"-M0", "-B64", "-L1"}), kMono22k, 1, 1, 128, 3},
        EncodeCase{"Mf98At48kHz", kMf98Enc, Mf98({"-M1", "-B64"}), kStereo48k, 3, 2, 128, -1},
        EncodeCase{"BladeStereo", kBladeEnc, Blade({"-128", "-QUIT", "-PRIO=HIGHEST"}), kStereo, 3, 2, 128,
                   0},
        EncodeCase{"BladeMono", kBladeEnc, Blade({"-MONO", "-64", "-QUIT", "-PRIO=HIGHEST"}), kStereo, 3, 1,
                   64, 3},
        EncodeCase{"PluggerStereo", kPlugger, Plug({"-b", "160", "-z"}), kStereo, 3, 2, 160, 0},
        EncodeCase{"PluggerLowestBitrateKeepsTheRate", kPlugger, Plug({"-b", "32", "-z"}), kStereo, 3, 2, 32,
                   0},
        EncodeCase{"PluggerMono", kPlugger, Plug({"-b", "96", "-z", "-dm"}), kStereo, 3, 1, 96, 3},
        EncodeCase{"PluggerMonoSource", kPlugger, Plug({"-b", "64", "-z"}), kMono22k, 3, 1, 64, 3},
        // Every rate keeps its rate, bitrate and mode, up to the highest
        // bitrate of its MPEG version and down to the lowest.
        EncodeCase{"Mf98At8kHzHighest", kMf98Enc, Mf98({"-M1", "-B32"}), StereoAt(8000), 3, 2, 64, 1},
        EncodeCase{"BladeAt8kHzLowest", kBladeEnc, Blade({"-8", "-QUIT"}), StereoAt(8000), 3, 2, 8, 0},
        EncodeCase{"PluggerAt11kHzHighest", kPlugger, Plug({"-b", "64", "-z"}), StereoAt(11025), 3, 2, 64, 0},
        EncodeCase{"Mf98At11kHzMono", kMf98Enc, Mf98({"-M3", "-B32"}), StereoAt(11025), 3, 1, 32, 3},
        EncodeCase{"PluggerAt22kHzHighest", kPlugger, Plug({"-b", "160", "-z"}), StereoAt(22050), 3, 2, 160,
                   0},
        EncodeCase{"PluggerAt22kHz32KeepsTheRate", kPlugger, Plug({"-b", "32", "-z"}), StereoAt(22050), 3, 2,
                   32, 0},
        EncodeCase{"BladeAt22kHzMono", kBladeEnc, Blade({"-MONO", "-144", "-QUIT"}), StereoAt(22050), 3, 1,
                   144, 3},
        EncodeCase{"Mf98At22kHzLayerII", kMf98Enc, Mf98({"-M3", "-B80", "-L2"}), StereoAt(22050), 2, 1, 80,
                   3},
        EncodeCase{"Mf98At32kHzStereo", kMf98Enc, Mf98({"-M0", "-B160"}), StereoAt(32000), 3, 2, 320, 0},
        EncodeCase{"BladeAt32kHzLowest", kBladeEnc, Blade({"-32", "-QUIT"}), StereoAt(32000), 3, 2, 32, 0},
        EncodeCase{"BladeAt44kHzHighest", kBladeEnc, Blade({"-320", "-QUIT"}), StereoAt(44100), 3, 2, 320, 0},
        EncodeCase{"Mf98At48kHzDualChannel", kMf98Enc, Mf98({"-M2", "-B128"}), StereoAt(48000), 3, 2, 256, 2},
        EncodeCase{"PluggerAt48kHzMono", kPlugger, Plug({"-b", "56", "-z", "-dm"}), StereoAt(48000), 3, 1, 56,
                   3}),
    [](const auto &info) { return std::string(info.param.name); });

// Each program's progress lines, read by its own line rule, move the bar
// forward to its end.
struct ProgressCase {
    const char *name;
    QString program;
    Args arguments;
    EncoderKind kind;
    qint64 lastPosition; // -1: the source's kibibytes
};

void PrintTo(const ProgressCase &c, std::ostream *out)
{
    *out << c.name;
}

class StandInProgress : public StandIn, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StandInProgress, LinesMoveTheBarToItsEnd)
{
    const ProgressCase &c = GetParam();
    const QString source = wav("progress.wav", 20.0);
    const qint64 sizeKB = QFileInfo(source).size() / 1024;
    const ProgramRun run = RunProgram(c.program, c.arguments(source, path("progress.mp3"), dir_ + "/"));
    ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();

    QList<qint64> positions;
    for (const QString &line : run.lines) {
        const LineReading reading = ReadEncoderLine(c.kind, line, sizeKB);
        EXPECT_FALSE(reading.errorBox.has_value()) << line.toStdString();
        if (reading.position)
            positions.append(*reading.position);
    }
    ASSERT_GE(positions.size(), 20) << "too few progress lines for a smooth bar";
    EXPECT_LE(positions.size(), 1000) << "progress printed more often than useful";
    for (qsizetype i = 1; i < positions.size(); ++i)
        EXPECT_GE(positions[i], positions[i - 1]);
    EXPECT_EQ(positions.last(), c.lastPosition < 0 ? sizeKB : c.lastPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StandInProgress,
    ::testing::Values(
        ProgressCase{"Mf98Enc", kMf98Enc, Mf98({"-M1", "-B64"}), EncoderKind::Mf98Enc, -1},
        ProgressCase{"Mf98EncLayerI", kMf98Enc, Mf98({"-M1", "-B64", "-L1"}), EncoderKind::Mf98Enc, -1},
        ProgressCase{"BladeEnc", kBladeEnc, Blade({"-128", "-QUIT"}), EncoderKind::BladeEnc, 100},
        ProgressCase{"Plugger", kPlugger, Plug({"-b", "128", "-z"}), EncoderKind::Plugger, 99}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StandIn, BladeEncNamesItsOutputAfterTheSource)
{
    // The whole suffix of the name gives way to "mp3", as the application
    // names the output it waits for.
    const std::pair<const char *, const char *> cases[] = {
        {"song.wave", "song.mp3"}, {"a.b.wav", "a.b.mp3"}, {"tune", "tune.mp3"}};
    for (const auto &[name, output] : cases) {
        const QString source = wav(name, 0.5);
        ASSERT_EQ(OutputFileName(source, "mp3"), output);
        const QString outDir = path("out dir/");
        ASSERT_TRUE(QDir().mkpath(outDir));
        const ProgramRun run =
            RunProgram(kBladeEnc, {source, "-OUTDIR=" + outDir, "-128", "-QUIT", "-PRIO=HIGHEST"});
        ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(outDir + output)) << name;
        EXPECT_EQ(QDir(outDir).entryList(QDir::Files).size(), 1) << name;
        ASSERT_TRUE(QDir(outDir).removeRecursively());
    }
}

// Failures: a clear line in the program's grammar, a non-zero exit status and
// no output file.
struct FailureCase {
    const char *name;
    QString program;
    Args arguments;
    std::function<QString(StandIn &, const QString &name)> makeSource;
    QString expectedLine;        // a line that must appear (exactly)
    QString expectedPrefix;      // how the last line (the reason) must begin
    QString expectedSuffix = {}; // and end
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class StandInFails : public StandIn, public ::testing::WithParamInterface<FailureCase> {
public:
    QString makeWav(const QString &name, fixtures::WavFormat format, double seconds = 0.5)
    {
        return wav(name, seconds, format);
    }
    QString makeBytes(const QString &name, const QByteArray &bytes)
    {
        fixtures::WriteBytes(path(name), bytes);
        return path(name);
    }
};

TEST_P(StandInFails, SpeaksItsGrammarAndLeavesNoOutput)
{
    const FailureCase &c = GetParam();
    const QString source = c.makeSource(*this, "source.wav");
    const QString out = path("source.mp3");
    const ProgramRun run = RunProgram(c.program, c.arguments(source, out, dir_ + "/"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.crashed);
    EXPECT_FALSE(QFile::exists(out));
    if (!c.expectedLine.isEmpty()) {
        EXPECT_TRUE(run.lines.contains(c.expectedLine)) << run.lines.join('\n').toStdString();
    }
    // The application shows the last line as the reason of the failure.
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_TRUE(run.lines.last().startsWith(c.expectedPrefix)) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines.last().endsWith(c.expectedSuffix)) << run.lines.join('\n').toStdString();
}

auto Wav(fixtures::WavSample sample)
{
    return [sample](StandIn &self, const QString &name) {
        return static_cast<StandInFails &>(self).makeWav(name, {2, 44100, sample});
    };
}
auto Bytes(QByteArray bytes)
{
    return [bytes](StandIn &self, const QString &name) {
        return static_cast<StandInFails &>(self).makeBytes(name, bytes);
    };
}
auto WavAt(int rate)
{
    return [rate](StandIn &self, const QString &name) {
        return static_cast<StandInFails &>(self).makeWav(name, StereoAt(rate));
    };
}
// A WAV file whose header gives a sample rate that no sound has (the format
// chunk's rate and byte rate are overwritten).
auto HeaderRate(quint32 rate)
{
    return [rate](StandIn &self, const QString &name) {
        const QString file = static_cast<StandInFails &>(self).makeWav(name, StereoAt(44100));
        QFile wav(file);
        EXPECT_TRUE(wav.open(QIODevice::ReadWrite));
        const qint64 format = wav.readAll().indexOf("fmt ");
        EXPECT_GT(format, 0);
        const quint32 byteRate = rate * 4;
        const char bytes[8] = {char(rate),           char(rate >> 8),     char(rate >> 16),
                               char(rate >> 24),     char(byteRate),      char(byteRate >> 8),
                               char(byteRate >> 16), char(byteRate >> 24)};
        EXPECT_TRUE(wav.seek(format + 12));
        EXPECT_EQ(wav.write(bytes, 8), 8);
        return file;
    };
}
// A WAV file of the format with no samples at all.
auto NoSamples(int rate = 44100)
{
    return [rate](StandIn &self, const QString &name) {
        return static_cast<StandInFails &>(self).makeWav(name, StereoAt(rate), 0.0);
    };
}
auto Missing()
{
    return [](StandIn &, const QString &) { return QStringLiteral("/no/such/dir/source.wav"); };
}

using WS = fixtures::WavSample;

INSTANTIATE_TEST_SUITE_P(
    Programs, StandInFails,
    ::testing::Values(
        FailureCase{"BladeMissingSource", kBladeEnc, Blade({"-128"}), Missing(), {}, "ERROR"},
        FailureCase{"BladeNotAWav", kBladeEnc, Blade({"-128"}), Bytes("this is just text\n"), {}, "ERROR"},
        FailureCase{"BladeEmptyFile", kBladeEnc, Blade({"-128"}), Bytes(""), {}, "ERROR"},
        FailureCase{"BladeFloat", kBladeEnc, Blade({"-128"}), Wav(WS::Float32), {}, "ERROR"},
        FailureCase{"Plugger8Bit", kPlugger, Plug({"-b", "128", "-z"}), Wav(WS::Pcm8), "NOT 16 BIT !!!",
                    "plugger: "},
        FailureCase{"Plugger24Bit", kPlugger, Plug({"-b", "128", "-z"}), Wav(WS::Pcm24), "NOT 16 BIT !!!",
                    "plugger: "},
        FailureCase{"PluggerFloat", kPlugger, Plug({"-b", "128", "-z"}), Wav(WS::Float32), "NOT 16 BIT !!!",
                    "plugger: "},
        FailureCase{
            "PluggerNotAWav", kPlugger, Plug({"-b", "128", "-z"}), Bytes("RIFF....WAVEjunk"), {}, "plugger:"},
        FailureCase{"Mf98BitrateNotANumber", kMf98Enc, Mf98({"-M1", "-Bxx"}), Wav(WS::Pcm16), {}, "mf98enc:"},
        FailureCase{
            "Mf98LayerIIBitrateItCannotWrite",
            kMf98Enc,
            Mf98({"-M2", "-B28", "-L2"}),
            Wav(WS::Pcm16),
            {},
            "mf98enc: 56 kbit/s in dual channel cannot be written at 44100 Hz in Layer II; the bitrates "
            "allowed at 44100 Hz in dual channel are 64, 96, 112, 128, 160, 192, 224, 256, 320 and 384 "
            "kbit/s"},
        FailureCase{"Mf98Empty", kMf98Enc, Mf98({"-M1", "-B64"}), Bytes(""), {}, "mf98enc: cannot read"}),
    [](const auto &info) { return std::string(info.param.name); });

// A command line the program cannot take: the reason is the last line, after
// any usage line.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StandInFails,
    ::testing::Values(
        FailureCase{"Mf98UnknownOption",
                    kMf98Enc,
                    Mf98({"-M1", "-B64", "-X"}),
                    Wav(WS::Pcm16),
                    {},
                    "mf98enc: unknown option -X",
                    ""},
        FailureCase{
            "Mf98NoBitrate", kMf98Enc, Mf98({"-M1"}), Wav(WS::Pcm16), {}, "mf98enc: no bitrate given (-B)"},
        FailureCase{"PluggerUnknownOption",
                    kPlugger,
                    Plug({"-b", "128", "-q"}),
                    Wav(WS::Pcm16),
                    {},
                    "plugger: unknown option -q"},
        FailureCase{"PluggerBitrateNotANumber",
                    kPlugger,
                    Plug({"-b", "x1"}),
                    Wav(WS::Pcm16),
                    {},
                    "plugger: -b needs a whole positive bitrate"},
        FailureCase{
            "PluggerNoBitrate", kPlugger, Plug({"-z"}), Wav(WS::Pcm16), {}, "plugger: no bitrate given (-b)"},
        FailureCase{"BladeUnknownOption",
                    kBladeEnc,
                    Blade({"-128", "-FAST"}),
                    Wav(WS::Pcm16),
                    {},
                    "ERROR: unknown option -FAST"}),
    [](const auto &info) { return std::string(info.param.name); });

// What LAME or TwoLAME would write differently from what was asked (another
// bitrate, another sample rate) is refused, naming the rate and the bitrates
// that can be written there.
const QString kMpeg1Bitrates = "32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 and 320 kbit/s";
const QString kMpeg2Bitrates = "8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144 and 160 kbit/s";
const QString kMpeg25Bitrates = "8, 16, 24, 32, 40, 48, 56 and 64 kbit/s";
const QString kLayer3Rates =
    "Layer III can be written only at 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 and 48000 Hz";
const QString kLayer2Rates = "Layer II can be written only at 16000, 22050, 24000, 32000, 44100 and 48000 Hz";

INSTANTIATE_TEST_SUITE_P(
    Refusals, StandInFails,
    ::testing::Values(
        FailureCase{
            "Plugger320At22kHz",
            kPlugger,
            Plug({"-b", "320", "-z"}),
            WavAt(22050),
            {},
            "plugger: 320 kbit/s in stereo cannot be written at 22050 Hz in Layer III (it would become "
            "160 kbit/s); the bitrates allowed at 22050 Hz in stereo are "
                + kMpeg2Bitrates},
        FailureCase{"Blade80At8kHz",
                    kBladeEnc,
                    Blade({"-80", "-QUIT"}),
                    WavAt(8000),
                    {},
                    "ERROR: 80 kbit/s in stereo cannot be written at 8000 Hz in Layer III (it would become "
                    "64 kbit/s); the bitrates allowed at 8000 Hz in stereo are "
                        + kMpeg25Bitrates},
        FailureCase{"Mf98Mono96At11kHz",
                    kMf98Enc,
                    Mf98({"-M3", "-B96"}),
                    WavAt(11025),
                    {},
                    "mf98enc: 96 kbit/s in mono cannot be written at 11025 Hz in Layer III (it would become "
                    "64 kbit/s); the bitrates allowed at 11025 Hz in mono are "
                        + kMpeg25Bitrates},
        FailureCase{
            "Mf98JointAt32kHzOddBitrate",
            kMf98Enc,
            Mf98({"-M1", "-B72"}),
            WavAt(32000),
            {},
            "mf98enc: 144 kbit/s in joint stereo cannot be written at 32000 Hz in Layer III (it would "
            "become 128 kbit/s); the bitrates allowed at 32000 Hz in joint stereo are "
                + kMpeg1Bitrates},
        FailureCase{
            "Mf98LayerIBitrateItCannotWrite",
            kMf98Enc,
            Mf98({"-M0", "-B40", "-L1"}),
            WavAt(44100),
            {},
            "mf98enc: 80 kbit/s in stereo cannot be written at 44100 Hz in Layer I; the bitrates allowed "
            "at 44100 Hz in stereo are 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416 and "
            "448 kbit/s"},
        FailureCase{
            "Mf98LayerIFrameTooSmall",
            kMf98Enc,
            Mf98({"-M0", "-B16", "-L1"}),
            WavAt(48000),
            {},
            "mf98enc: 32 kbit/s in stereo cannot be written at 48000 Hz in Layer I (a frame cannot hold "
            "the bit allocation); the bitrates allowed at 48000 Hz in stereo are 64, 96, 128, 160, 192, "
            "224, 256, 288, 320, 352, 384, 416 and 448 kbit/s"},
        FailureCase{
            "Mf98LayerI320At24kHz",
            kMf98Enc,
            Mf98({"-M3", "-B320", "-L1"}),
            WavAt(24000),
            {},
            "mf98enc: 320 kbit/s in mono cannot be written at 24000 Hz in Layer I; the bitrates allowed "
            "at 24000 Hz in mono are 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224 and "
            "256 kbit/s"},
        FailureCase{
            "Mf98LayerIAt8kHz",
            kMf98Enc,
            Mf98({"-M1", "-B32", "-L1"}),
            WavAt(8000),
            {},
            "mf98enc: ",
            " gives a sample rate of 8000 Hz in its header; Layer I can be written only at 16000, 22050, "
            "24000, 32000, 44100 and 48000 Hz"},
        FailureCase{
            "Plugger99At44kHz",
            kPlugger,
            Plug({"-b", "99", "-z"}),
            WavAt(44100),
            {},
            "plugger: 99 kbit/s in stereo cannot be written at 44100 Hz in Layer III (it would become "
            "96 kbit/s); the bitrates allowed at 44100 Hz in stereo are "
                + kMpeg1Bitrates},
        FailureCase{
            "Blade1000At44kHz",
            kBladeEnc,
            Blade({"-1000", "-QUIT"}),
            WavAt(44100),
            {},
            "ERROR: 1000 kbit/s in stereo cannot be written at 44100 Hz in Layer III (it would become "
            "320 kbit/s); the bitrates allowed at 44100 Hz in stereo are "
                + kMpeg1Bitrates},
        FailureCase{"Plugger8At48kHz",
                    kPlugger,
                    Plug({"-b", "8", "-z", "-dm"}),
                    WavAt(48000),
                    {},
                    "plugger: 8 kbit/s in mono cannot be written at 48000 Hz in Layer III (it would become "
                    "32 kbit/s); the bitrates allowed at 48000 Hz in mono are "
                        + kMpeg1Bitrates},
        FailureCase{"Mf98LayerIIAt8kHz",
                    kMf98Enc,
                    Mf98({"-M1", "-B32", "-L2"}),
                    WavAt(8000),
                    {},
                    "mf98enc: ",
                    " gives a sample rate of 8000 Hz in its header; " + kLayer2Rates},
        FailureCase{"Mf98At96kHz",
                    kMf98Enc,
                    Mf98({"-M1", "-B64"}),
                    WavAt(96000),
                    {},
                    "mf98enc: ",
                    " gives a sample rate of 96000 Hz in its header; " + kLayer3Rates}),
    [](const auto &info) { return std::string(info.param.name); });

// A header whose sample rate is nonsense: the reason names the rate and why.
INSTANTIATE_TEST_SUITE_P(
    NonsenseRates, StandInFails,
    ::testing::Values(FailureCase{"Mf98OneHertz",
                                  kMf98Enc,
                                  Mf98({"-M1", "-B64"}),
                                  HeaderRate(1),
                                  {},
                                  "mf98enc: ",
                                  " gives a sample rate of 1 Hz in its header; " + kLayer3Rates},
                      FailureCase{"BladeZero",
                                  kBladeEnc,
                                  Blade({"-128"}),
                                  HeaderRate(0),
                                  {},
                                  "ERROR: ",
                                  " gives a sample rate of 0 Hz in its header; " + kLayer3Rates},
                      FailureCase{"PluggerFourGigahertz",
                                  kPlugger,
                                  Plug({"-b", "128"}),
                                  HeaderRate(4000000000u),
                                  {},
                                  "plugger: ",
                                  " gives a sample rate of 4000000000 Hz in its header; " + kLayer3Rates},
                      FailureCase{"Mf98LayerIIZero",
                                  kMf98Enc,
                                  Mf98({"-M1", "-B64", "-L2"}),
                                  HeaderRate(0),
                                  {},
                                  "mf98enc: ",
                                  " gives a sample rate of 0 Hz in its header; " + kLayer2Rates},
                      FailureCase{"PluggerOneHertz",
                                  kPlugger,
                                  Plug({"-b", "128"}),
                                  HeaderRate(1),
                                  {},
                                  "plugger: ",
                                  " gives a sample rate of 1 Hz in its header; " + kLayer3Rates},
                      FailureCase{"Mf98HundredHertz",
                                  kMf98Enc,
                                  Mf98({"-M1", "-B64"}),
                                  HeaderRate(100),
                                  {},
                                  "mf98enc: ",
                                  " gives a sample rate of 100 Hz in its header; " + kLayer3Rates},
                      FailureCase{"BladeThousandHertz",
                                  kBladeEnc,
                                  Blade({"-128"}),
                                  HeaderRate(1000),
                                  {},
                                  "ERROR: ",
                                  " gives a sample rate of 1000 Hz in its header; " + kLayer3Rates},
                      FailureCase{"Mf98LayerIIThousandHertz",
                                  kMf98Enc,
                                  Mf98({"-M1", "-B64", "-L2"}),
                                  HeaderRate(1000),
                                  {},
                                  "mf98enc: ",
                                  " gives a sample rate of 1000 Hz in its header; " + kLayer2Rates}),
    [](const auto &info) { return std::string(info.param.name); });

// A WAV file without samples is refused by every program on both layers: a
// 0-byte MP3 reported as done would pass for a finished file.
const QString kNoSamples = " holds no samples; there is nothing to encode";
INSTANTIATE_TEST_SUITE_P(
    EmptySources, StandInFails,
    ::testing::Values(
        FailureCase{
            "Mf98LayerII", kMf98Enc, Mf98({"-M1", "-B64", "-L2"}), NoSamples(), {}, "mf98enc: ", kNoSamples},
        FailureCase{
            "Mf98LayerIII", kMf98Enc, Mf98({"-M1", "-B64", "-L3"}), NoSamples(), {}, "mf98enc: ", kNoSamples},
        FailureCase{"Mf98LayerIIAt16kHz",
                    kMf98Enc,
                    Mf98({"-M3", "-B64", "-L2"}),
                    NoSamples(16000),
                    {},
                    "mf98enc: ",
                    kNoSamples},
        FailureCase{"Blade", kBladeEnc, Blade({"-128"}), NoSamples(), {}, "ERROR: ", kNoSamples},
        FailureCase{"Plugger", kPlugger, Plug({"-b", "128"}), NoSamples(8000), {}, "plugger: ", kNoSamples}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StandIn, OutputIntoAMissingDirectoryFailsCleanly)
{
    const QString source = wav("a.wav", 0.5);
    const ProgramRun run = RunProgram(kPlugger, {source, path("missing/a.mp3"), "-b", "128", "-z"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(path("missing/a.mp3")));
}

TEST_F(StandIn, OutputNamingTheSourceIsRefusedAndTheSourceKept)
{
    const QString source = wav("same.wav", 0.5);
    const QByteArray before = [&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const ProgramRun run = RunProgram(kMf98Enc, {source, source, "-M1", "-B64"});
    EXPECT_NE(run.exitCode, 0);
    QFile after(source);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(StandIn, TruncatedWavEncodesWhatIsThere)
{
    const QString source = wav("cut.wav", 2.0);
    QFile file(source);
    ASSERT_TRUE(file.resize(44 + 44100 * 4)); // one second of the two
    const ProgramRun run = RunProgram(kMf98Enc, {source, path("cut.mp3"), "-M1", "-B64"});
    ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    const fixtures::DecodedAudio decoded = fixtures::DecodeMpeg(path("cut.mp3"));
    ASSERT_TRUE(decoded.ok);
    EXPECT_NEAR(decoded.seconds(), 1.0, 0.1);
}

TEST_F(StandIn, TerminatedEncoderRemovesItsPartialOutput)
{
    const QString source = wav("long.wav", 120.0);
    const QString out = path("long.mp3");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kMf98Enc, {source, out, "-M1", "-B64"});
    ASSERT_TRUE(process.waitForStarted());
    // Wait for the second progress line: the output exists and is growing.
    int progressLines = 0;
    while (progressLines < 2 && process.waitForReadyRead(20000))
        while (process.canReadLine())
            if (process.readLine().startsWith("Read in"))
                ++progressLines;
    ASSERT_EQ(progressLines, 2);
    // It grows under its partial name; the final name waits for the whole file.
    ASSERT_TRUE(QFile::exists(PartialNameFor(out)));
    EXPECT_FALSE(QFile::exists(out));
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(PartialNameFor(out)));
}

// SIGKILL leaves the encoder no time to tidy up: at whatever point it falls,
// the final name holds either nothing or a whole file, and the next run for
// that target removes the partial file and writes a whole one.
struct KillCase {
    const char *name;
    QString program;
    Args arguments;
    const char *progressPrefix;
    OutputExpectation expected;
};

void PrintTo(const KillCase &c, std::ostream *out)
{
    *out << c.name;
}

class StandInKilled : public StandIn, public ::testing::WithParamInterface<KillCase> {};

TEST_P(StandInKilled, LeavesNoCutOffFileUnderTheFinalName)
{
    const KillCase &c = GetParam();
    const QString source = wav("long.wav", 30.0);
    const QString out = path("long.mp3");
    const QStringList arguments = c.arguments(source, out, dir_ + "/");
    // Kill points drawn once per program from a fixed seed: after a number of
    // progress lines (0: before the first), and the last one after the final
    // line, while the file is finished and renamed.
    std::mt19937 random(std::hash<std::string>{}(c.name));
    std::vector<int> killAfter = {0};
    for (int i = 0; i < 4; ++i)
        killAfter.push_back(std::uniform_int_distribution<int>(1, 98)(random));
    killAfter.push_back(1000);
    for (const int lines : killAfter) {
        SCOPED_TRACE("killed after " + std::to_string(lines) + " progress lines");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(c.program, arguments);
        ASSERT_TRUE(process.waitForStarted());
        int seen = 0;
        bool ended = false;
        while (seen < lines && !ended) {
            if (!process.canReadLine() && !process.waitForReadyRead(30000)) {
                ended = true;
                break;
            }
            while (seen < lines && process.canReadLine())
                if (process.readLine().startsWith(c.progressPrefix))
                    ++seen;
        }
        // A program that has ended has no id any more (and 0 would be our own group).
        if (const pid_t pid = pid_t(process.processId()); pid > 0)
            ::kill(pid, SIGKILL);
        process.waitForFinished(30000);
        ASSERT_EQ(process.state(), QProcess::NotRunning);

        if (QFile::exists(out)) {
            const OutputVerdict verdict = CheckEncodedOutput(out, source, c.expected);
            EXPECT_TRUE(verdict.passed) << verdict.reason.toStdString();
            QFile::remove(out);
        }
        const ProgramRun next = RunProgram(c.program, arguments);
        ASSERT_EQ(next.exitCode, 0) << next.lines.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(PartialNameFor(out)));
        const OutputVerdict verdict = CheckEncodedOutput(out, source, c.expected);
        EXPECT_TRUE(verdict.passed) << verdict.reason.toStdString();
        ASSERT_TRUE(QFile::remove(out));
    }
}

OutputExpectation Expect(EncoderKind kind, const char *mode, const char *bitrate, const char *layer)
{
    return ExpectedOutput(kind, QString::fromLatin1(mode), QString::fromLatin1(bitrate),
                          QString::fromLatin1(layer));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StandInKilled,
    ::testing::Values(KillCase{"Mf98Enc", kMf98Enc, Mf98({"-M1", "-B64"}), "Read in",
                               Expect(EncoderKind::Mf98Enc, "Joint Stereo", "128 Kbit/s", "Layer III")},
                      KillCase{"Mf98EncLayerII", kMf98Enc, Mf98({"-M0", "-B96", "-L2"}), "Read in",
                               Expect(EncoderKind::Mf98Enc, "Stereo", "192 Kbit/s", "Layer II")},
                      KillCase{"Mf98EncLayerI", kMf98Enc, Mf98({"-M2", "-B128", "-L1"}), "Read in",
                               Expect(EncoderKind::Mf98Enc, "Dual Mono", "256 Kbit/s", "Layer I")},
                      KillCase{"BladeEnc", kBladeEnc, Blade({"-128", "-QUIT"}),
                               "STATUS:", Expect(EncoderKind::BladeEnc, "Stereo", "128 Kbit/s", "Layer III")},
                      KillCase{"Plugger", kPlugger, Plug({"-b", "160", "-z", "-dm"}), "FRAMES",
                               Expect(EncoderKind::Plugger, "Mono", "160 Kbit/s", "Layer III")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
