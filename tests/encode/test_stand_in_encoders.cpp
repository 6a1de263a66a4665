#include "AudioFixtures.h"
#include "QtPrinting.h"
#include "encode/core/EncoderLineRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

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
    int mode;   // mpg123's mode of the first frame, -1 when not checked
};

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
    EXPECT_NEAR(decoded.seconds(), seconds, 0.1);
}

using Args = std::function<QStringList(const QString &, const QString &, const QString &)>;
Args Mf98(QStringList options)
{
    return [options](const QString &s, const QString &o, const QString &) { return QStringList{s, o} + options; };
}
Args Blade(QStringList options)
{
    return [options](const QString &s, const QString &, const QString &d) {
        return QStringList{s, "-OUTDIR=" + d} + options;
    };
}
Args Plug(QStringList options)
{
    return [options](const QString &s, const QString &o, const QString &) { return QStringList{s, o} + options; };
}

const fixtures::WavFormat kStereo{2, 44100, fixtures::WavSample::Pcm16};
const fixtures::WavFormat kMono22k{1, 22050, fixtures::WavSample::Pcm16};
const fixtures::WavFormat kStereo48k{2, 48000, fixtures::WavSample::Pcm16};

INSTANTIATE_TEST_SUITE_P(
    Programs, StandInEncodes,
    ::testing::Values(
        EncodeCase{"Mf98JointStereoBitratePerChannel", kMf98Enc, Mf98({"-M1", "-B64"}), kStereo, 3, 2, 128, 1},
        EncodeCase{"Mf98Stereo", kMf98Enc, Mf98({"-M0", "-B64"}), kStereo, 3, 2, 128, 0},
        EncodeCase{"Mf98DualChannel", kMf98Enc, Mf98({"-M2", "-B64"}), kStereo, 3, 2, 128, 2},
        EncodeCase{"Mf98MonoWholeBitrate", kMf98Enc, Mf98({"-M3", "-B128"}), kStereo, 3, 1, 128, 3},
        EncodeCase{"Mf98WithoutModeIsJointStereo", kMf98Enc, Mf98({"-B96"}), kStereo, 3, 2, 192, 1},
        EncodeCase{"Mf98LayerII", kMf98Enc, Mf98({"-M1", "-B96", "-L2"}), kStereo, 2, 2, 192, 1},
        EncodeCase{"Mf98LayerIIMono", kMf98Enc, Mf98({"-M3", "-B64", "-L2"}), kStereo, 2, 1, 64, 3},
        EncodeCase{"Mf98At48kHz", kMf98Enc, Mf98({"-M1", "-B64"}), kStereo48k, 3, 2, 128, -1},
        EncodeCase{"BladeStereo", kBladeEnc, Blade({"-128", "-QUIT", "-PRIO=HIGHEST"}), kStereo, 3, 2, 128, 0},
        EncodeCase{"BladeMono", kBladeEnc, Blade({"-MONO", "-64", "-QUIT", "-PRIO=HIGHEST"}), kStereo, 3, 1, 64, 3},
        EncodeCase{"PluggerStereo", kPlugger, Plug({"-b", "160", "-z"}), kStereo, 3, 2, 160, -1},
        EncodeCase{"PluggerLowestBitrateKeepsTheRate", kPlugger, Plug({"-b", "32", "-z"}), kStereo, 3, 2, 32, -1},
        EncodeCase{"PluggerMono", kPlugger, Plug({"-b", "96", "-z", "-dm"}), kStereo, 3, 1, 96, 3},
        EncodeCase{"PluggerMonoSource", kPlugger, Plug({"-b", "64", "-z"}), kMono22k, 3, 1, 64, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// Each program's progress lines, read by its own line rule, move the bar
// forward to its end.
struct ProgressCase {
    const char *name;
    QString program;
    Args arguments;
    EncoderKind kind;
    qint64 lastPosition;   // -1: the source's kibibytes
};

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
        ProgressCase{"BladeEnc", kBladeEnc, Blade({"-128", "-QUIT"}), EncoderKind::BladeEnc, 100},
        ProgressCase{"Plugger", kPlugger, Plug({"-b", "128", "-z"}), EncoderKind::Plugger, 99}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StandIn, BladeEncNamesItsOutputAfterTheSource)
{
    // The last three characters of the name give way to "mp3", whatever the extension.
    const QString source = wav("song.wave", 0.5);
    const QString outDir = path("out dir/");
    ASSERT_TRUE(QDir().mkpath(outDir));
    const ProgramRun run = RunProgram(kBladeEnc, {source, "-OUTDIR=" + outDir, "-128", "-QUIT", "-PRIO=HIGHEST"});
    ASSERT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(outDir + "song.wmp3"));
}

// Failures: a clear line in the program's grammar, a non-zero exit status and
// no output file.
struct FailureCase {
    const char *name;
    QString program;
    Args arguments;
    std::function<QString(StandIn &, const QString &name)> makeSource;
    QString expectedLine;    // a line that must appear (exactly)
    QString expectedPrefix;  // or a line that must begin so
};

class StandInFails : public StandIn, public ::testing::WithParamInterface<FailureCase> {
public:
    QString makeWav(const QString &name, fixtures::WavFormat format) { return wav(name, 0.5, format); }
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
    if (!c.expectedPrefix.isEmpty()) {
        bool found = false;
        for (const QString &line : run.lines)
            found = found || line.startsWith(c.expectedPrefix);
        EXPECT_TRUE(found) << run.lines.join('\n').toStdString();
    }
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
        FailureCase{"Plugger8Bit", kPlugger, Plug({"-b", "128", "-z"}), Wav(WS::Pcm8), "NOT 16 BIT !!!", {}},
        FailureCase{"Plugger24Bit", kPlugger, Plug({"-b", "128", "-z"}), Wav(WS::Pcm24), "NOT 16 BIT !!!", {}},
        FailureCase{"PluggerFloat", kPlugger, Plug({"-b", "128", "-z"}), Wav(WS::Float32), "NOT 16 BIT !!!", {}},
        FailureCase{"PluggerNotAWav", kPlugger, Plug({"-b", "128", "-z"}), Bytes("RIFF....WAVEjunk"), {}, "plugger:"},
        FailureCase{"Mf98LayerIRefused", kMf98Enc, Mf98({"-M1", "-B64", "-L1"}), Wav(WS::Pcm16), {},
                    "mf98enc: Layer I cannot be written"},
        FailureCase{"Mf98BitrateNotANumber", kMf98Enc, Mf98({"-M1", "-Bxx"}), Wav(WS::Pcm16), {}, "mf98enc:"},
        FailureCase{"Mf98LayerIIBitrateItCannotWrite", kMf98Enc, Mf98({"-M2", "-B28", "-L2"}), Wav(WS::Pcm16),
                    {}, "mf98enc: TwoLAME cannot encode"},
        FailureCase{"Mf98Empty", kMf98Enc, Mf98({"-M1", "-B64"}), Bytes(""), {}, "mf98enc: cannot read"}),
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
    const QByteArray before = [&] { QFile f(source); f.open(QIODevice::ReadOnly); return f.readAll(); }();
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
    ASSERT_TRUE(file.resize(44 + 44100 * 4));   // one second of the two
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
    ASSERT_TRUE(QFile::exists(out));
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
