// Signals in the middle of a batch and a standard output nobody reads: every
// encoder ends, nothing is left half-written or in a staging directory, the
// sources stay as they were.

#include "AudioFixtures.h"
#include "CliFixture.h"
#include "Mp3Fixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace {

// In milliseconds, so five minutes; reached only if the program hangs.
constexpr int kPatience = 300000; // against hangs only

const QByteArray kBladeSettings = "[ENCODER]\n"
                                  "Codec=BladeEnc   (c) Valtorren\n"
                                  "Mode=Stereo\n"
                                  "Bitrate=128 Kbit/s\n";

// The SHA-256 of the file. A file that cannot be opened hashes no data, so a deleted source no
// longer matches its earlier digest.
QByteArray Digest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

// The exit status expected for a signal is 128 plus the signal's number: 2, 15 and 1 give 130, 143
// and 129.
struct StopCase {
    const char *name;
    int signalNumber;
    int status;
};

class CliStops : public CliFixture, public ::testing::WithParamInterface<StopCase> {
protected:
    // Sources long enough that a signal finds encoders running.
    QStringList makeSources(const QString &in, int count)
    {
        QStringList sources;
        // Forty seconds each, so with two jobs the signal arrives while encoders are running and
        // two files are still waiting.
        for (int i = 0; i < count; ++i) {
            const QString source = in + QStringLiteral("track%1.wav").arg(i);
            EXPECT_TRUE(fixtures::WriteWavSeconds(source, 40.0));
            sources << source;
        }
        return sources;
    }

    // Every file left in `out` is a whole MP3 file.
    static void ExpectOnlyWholeOutputs(const QString &out)
    {
        // A staging directory left in `out` would mean a stop did not clean up.
        EXPECT_TRUE(SubdirectoriesOf(out).isEmpty()) << SubdirectoriesOf(out).join(u' ').toStdString();
        // Hidden files are counted too, so a hidden part file would fail the check.
        for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
            const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(out + name);
            EXPECT_TRUE(audio.ok) << name.toStdString();
            // Any MP3 left must hold all 40 seconds, to within 0.1 s; a cut-off file would be
            // shorter.
            EXPECT_NEAR(audio.seconds(), 40.0, 0.1) << name.toStdString();
        }
    }
};

TEST_P(CliStops, ASignalStopsEveryEncoderAndLeavesNothingHalfWritten)
{
    const StopCase c = GetParam();
    writeSettings(kBladeSettings);
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    const QStringList sources = makeSources(in, 4);
    QList<QByteArray> digests;
    for (const QString &source : sources)
        digests << Digest(source);

    // QProcess is used directly rather than run(), because the test needs the process id while the
    // batch is running.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(Program(),
                  {QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("2"),
                   QStringLiteral("--output"), out, in});
    ASSERT_TRUE(process.waitForStarted(-1));
    // Mid-batch: an encoder writes into its staging directory.
    const bool encoding = QTest::qWaitFor([&] { return !SubdirectoriesOf(out).isEmpty(); }, kPatience);
    ::kill(pid_t(process.processId()), c.signalNumber);
    process.waitForFinished(-1);

    ASSERT_TRUE(encoding);
    // A normal exit with the status above shows the program handled the signal and was not killed
    // by it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.status) << process.readAllStandardError().constData();
    ExpectOnlyWholeOutputs(out);
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ(Digest(sources.at(i)), digests.at(i)) << sources.at(i).toStdString();
    // Every encoder the program started must have ended as well.
    EXPECT_TRUE(processesOnWorkDir().isEmpty()) << processesOnWorkDir().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStops,
                         ::testing::Values(StopCase{"Interrupt", SIGINT, 130},
                                           StopCase{"Terminate", SIGTERM, 143},
                                           StopCase{"HangUp", SIGHUP, 129}),
                         [](const auto &info) { return std::string(info.param.name); });

class CliStopsDecoding : public CliFixture {
protected:
    // Four MP3 files in `in`, each `copies` times a 10-second piece, and the
    // digest of each as it was.
    QStringList longMp3s(const QString &in, int copies, QList<QByteArray> *digests)
    {
        const QString piece = path(QStringLiteral("piece.mp3"));
        EXPECT_TRUE(fixtures::WriteMp3(piece, 10.0));
        QStringList sources;
        for (int i = 0; i < 4; ++i) {
            sources << in + QStringLiteral("track%1.mp3").arg(i);
            // Each source is `copies` copies of the 10-second piece, so 30 copies make 300
            // seconds.
            EXPECT_TRUE(fixtures::WriteRepeatedMp3(sources.last(), piece, copies));
            *digests << Digest(sources.last());
        }
        return sources;
    }
};

// A decode stopped midway leaves no shorter file where there was none: each
// WAV file left is whole.
TEST_F(CliStopsDecoding, ASignalLeavesOnlyWholeWavFiles)
{
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    QList<QByteArray> digests;
    const QStringList sources = longMp3s(in, 30, &digests);
    // The length of a whole decode, used below to work out the size of a complete WAV file.
    const fixtures::DecodedAudio whole = fixtures::DecodeMpeg(sources.first());
    ASSERT_TRUE(whole.ok);

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(Program(),
                  {QStringLiteral("decode"), QStringLiteral("--format"), QStringLiteral("wav"),
                   QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output"), out, in});
    ASSERT_TRUE(process.waitForStarted(-1));
    // Mid-batch: a decode writes its part file.
    const bool decoding = QTest::qWaitFor(
        [&] { return !QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, kPatience);
    ::kill(pid_t(process.processId()), SIGINT);
    process.waitForFinished(-1);

    ASSERT_TRUE(decoding);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130) << process.readAllStandardError().constData();
    // A 44-byte header plus two bytes per sample for each channel of each frame. Any file left
    // that is not this size is a partial one.
    const qint64 wholeSize = 44 + whole.frames * whole.channels * 2;
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(QFileInfo(out + name).size(), wholeSize) << name.toStdString();
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ(Digest(sources.at(i)), digests.at(i));
}

// A conversion stopped midway leaves no working directory in --temp and no
// staging directory in --output.
TEST_F(CliStopsDecoding, ASignalDuringAConversionLeavesNoWorkingDirectory)
{
    writeSettings(kBladeSettings);
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    const QString temp = makeDir(QStringLiteral("temp"));
    QList<QByteArray> digests;
    // Six copies make each source 60 seconds long.
    const QStringList sources = longMp3s(in, 6, &digests);

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(Program(),
                  {QStringLiteral("convert"), QStringLiteral("--jobs"), QStringLiteral("2"),
                   QStringLiteral("--temp"), temp, QStringLiteral("--output"), out, in});
    ASSERT_TRUE(process.waitForStarted(-1));
    // A directory in --temp shows that a conversion is under way.
    const bool converting = QTest::qWaitFor([&] { return !SubdirectoriesOf(temp).isEmpty(); }, kPatience);
    ::kill(pid_t(process.processId()), SIGTERM);
    process.waitForFinished(-1);

    ASSERT_TRUE(converting);
    EXPECT_EQ(process.exitCode(), 143) << process.readAllStandardError().constData();
    EXPECT_TRUE(SubdirectoriesOf(temp).isEmpty()) << SubdirectoriesOf(temp).join(u' ').toStdString();
    // No staging directory may remain in --output either.
    EXPECT_TRUE(SubdirectoriesOf(out).isEmpty());
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ(Digest(sources.at(i)), digests.at(i));
    EXPECT_TRUE(processesOnWorkDir().isEmpty());
}

struct ClosedOutputCase {
    const char *name;
    // Run by bash -c; "bash" is passed as $0, so Program() and the arguments after it become "$@".
    const char *shell; // runs the program ("$@") with standard output so
};

class CliClosedOutput : public CliFixture, public ::testing::WithParamInterface<ClosedOutputCase> {};

TEST_P(CliClosedOutput, LeavesNoEncoderOrStagingDirectoryBehind)
{
    writeSettings(kBladeSettings);
    const QString in = makeDir(QStringLiteral("in"));
    const QString out = makeDir(QStringLiteral("out"));
    for (const char *name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_TRUE(fixtures::WriteWavSeconds(in + QLatin1String(name), 1.0));

    const CliResult result =
        runOther(QStringLiteral("bash"),
                 {QStringLiteral("-c"), QLatin1String(GetParam().shell), QStringLiteral("bash"), Program(),
                  QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("2"),
                  QStringLiteral("--output"), out, in});

    // Writing to a closed or unread standard output must not kill the program, and the batch must
    // still succeed.
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.status, 0) << result.err.constData();
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        EXPECT_TRUE(QFileInfo::exists(out + QLatin1String(name))) << name;
    EXPECT_TRUE(SubdirectoriesOf(out).isEmpty());
    EXPECT_TRUE(processesOnWorkDir().isEmpty());
}

// "Closed" starts the program with standard output closed. "ReaderGone" pipes it into true, which
// exits without reading; PIPESTATUS[0] gives the program's status instead of the status of true.
INSTANTIATE_TEST_SUITE_P(Outputs, CliClosedOutput,
                         ::testing::Values(ClosedOutputCase{"Closed", "\"$@\" >&-"},
                                           ClosedOutputCase{"ReaderGone",
                                                            "\"$@\" | true; exit ${PIPESTATUS[0]}"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
