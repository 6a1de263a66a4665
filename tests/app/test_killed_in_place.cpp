// The application converting MP3 files in their own directory is killed at
// fixed points of the batch, then started again for a second conversion:
// every source is, byte for byte, either the original or a file that passed
// the check (with its tag), and nothing is left hidden.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "KilledRunFixture.h"
#include "Mp3Fixtures.h"

#include "encode/core/OutputCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Tag(const QByteArray &title)
{
    QByteArray tag = "TAG" + title.leftJustified(30, '\0') + QByteArray(30, '\0') + QByteArray(30, '\0')
        + QByteArray("2001") + QByteArray("a comment").leftJustified(30, '\0');
    tag.append(char(7));
    return tag;
}

enum class Point { EncoderHeld, BoxShows, DuringTheCheck, BeforeTheRename };

struct KillPoint {
    const char *name;
    Point point;
};

void PrintTo(const KillPoint &p, std::ostream *out)
{
    *out << p.name;
}

class KilledInPlace : public KilledRunTest<KillPoint> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StageRoot({"music", "tmp", "config"}));
        const QString piece = root + QStringLiteral("piece.mp3");
        ASSERT_TRUE(fixtures::WriteMp3(piece, 10.0, {3, 2, 44100, 128, false}));
        // The first long enough for its check to take a while.
        const int copies[] = {12, 1};
        const char *names[] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            const QString mp3 =
                root + QStringLiteral("music/") + QLatin1String(names[i]) + QStringLiteral(".mp3");
            ASSERT_TRUE(fixtures::WriteRepeatedMp3(mp3, piece, copies[i]));
            QFile file(mp3);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(Tag(names[i]));
            file.close();
            sources << mp3;
            originals << Bytes(mp3);
            originalSamples << DecodeOutput(mp3, OutputDecoding::Whole).samples;
        }
        QFile::remove(piece);
    }

    QString program() const { return root + QStringLiteral("start/encoder/plugger.exe"); }

    // The Plugger stand-in replaced by a script; the real one stays as "$0.real".
    void ScriptPlugger(const QByteArray &script)
    {
        ASSERT_TRUE(QFile::rename(program(), program() + QStringLiteral(".real")));
        ASSERT_TRUE(fixtures::WriteBytes(program(), "#!/bin/sh\n" + script + "\n"));
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
    }

    void RealPlugger()
    {
        if (QFileInfo::exists(program() + QStringLiteral(".real"))) {
            QFile::remove(program());
            ASSERT_TRUE(QFile::rename(program() + QStringLiteral(".real"), program()));
        }
    }

    void StartRunner(QProcess &runner, const QString &hold, bool holdRename)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("config"));
        if (holdRename) {
            // In the sanitizer build the preload comes ahead of the sanitizer
            // runtime, which then must not insist on being first.
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TW_HOLD_RENAME));
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));
        }
        runner.setProcessEnvironment(env);
        runner.setProcessChannelMode(QProcess::SeparateChannels);
        runner.start(QStringLiteral(TW_CONVERT_RUNNER),
                     QStringList{root + QStringLiteral("start/"), root + QStringLiteral("tmp/"), hold}
                         + sources);
        ASSERT_TRUE(runner.waitForStarted());
    }

    // Kills every process the killed runner left and waits for them.
    static void ReapOrphans()
    {
        for (const ChildProcess &child : ChildrenOf(::getpid())) {
            if (!child.command.startsWith("tw_convert_runn"))
                ::kill(child.pid, SIGKILL);
        }
        ReapChildren();
    }

    // Each source is its original or a whole new file of the bitrate asked,
    // as long as the original, with the original's tag.
    void ExpectOriginalOrChecked()
    {
        for (int i = 0; i < sources.size(); ++i) {
            const QByteArray now = Bytes(sources.at(i));
            if (now == originals.at(i))
                continue;
            const DecodedOutput decoded = DecodeOutput(sources.at(i), OutputDecoding::Whole);
            EXPECT_TRUE(decoded.openError.isEmpty() && decoded.error.isEmpty())
                << sources.at(i).toStdString();
            EXPECT_EQ(decoded.lowestBitrate, 128) << sources.at(i).toStdString();
            EXPECT_EQ(decoded.highestBitrate, 128) << sources.at(i).toStdString();
            EXPECT_GE(decoded.samples, originalSamples.at(i)) << sources.at(i).toStdString();
            EXPECT_LE(decoded.samples, originalSamples.at(i) + kMaxExtraSamples)
                << sources.at(i).toStdString();
            EXPECT_EQ(now.right(128), originals.at(i).right(128)) << sources.at(i).toStdString();
        }
    }

    QStringList hiddenInMusic() const
    {
        return QDir(root + QStringLiteral("music"))
            .entryList({QStringLiteral(".*")},
                       QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QStringList sources;
    QList<QByteArray> originals;
    QList<qint64> originalSamples;
};

TEST_P(KilledInPlace, LeavesEachSourceWholeAndTheNextRunConvertsIt)
{
    const Point point = GetParam().point;
    const QString marker = root + QStringLiteral("encoded");
    const QString hold = root + QStringLiteral("hold");
    switch (point) {
    case Point::EncoderHeld:
        // The whole file is written, then the encoder waits on a named pipe.
        ASSERT_EQ(::mkfifo(QFile::encodeName(hold).constData(), 0600), 0);
        ScriptPlugger("\"$0.real\" \"$@\" && : > '" + marker.toUtf8() + "' && exec cat '" + hold.toUtf8()
                      + "'");
        break;
    case Point::BoxShows:
        // A whole, valid file of another bitrate: the check rejects it.
        ScriptPlugger("exec \"$0.real\" \"$1\" \"$2\" -b 32 -z");
        break;
    case Point::DuringTheCheck:
        ScriptPlugger("\"$0.real\" \"$@\"; status=$?; : > '" + marker.toUtf8() + "'; exit $status");
        break;
    case Point::BeforeTheRename:
        break;
    }

    QProcess runner;
    StartRunner(runner, point == Point::BoxShows ? QStringLiteral("box") : QStringLiteral("none"),
                point == Point::BeforeTheRename);
    QString printed;
    bool reached = false;
    for (int look = 0; look < 12000 && !reached && runner.state() != QProcess::NotRunning; ++look) {
        runner.waitForReadyRead(10);
        printed += QString::fromLocal8Bit(runner.readAllStandardOutput());
        switch (point) {
        case Point::EncoderHeld:
        case Point::DuringTheCheck:
            reached = QFileInfo::exists(marker);
            break;
        case Point::BoxShows:
            reached = printed.contains(QStringLiteral("box Error while encoding"));
            break;
        case Point::BeforeTheRename:
            reached = printed.contains(QStringLiteral("rename\n"));
            break;
        }
    }
    ASSERT_TRUE(reached) << printed.toStdString();
    ::kill(pid_t(runner.processId()), SIGKILL);
    runner.waitForFinished(30000);
    ReapOrphans();

    ExpectOriginalOrChecked();

    // The next start tidies up; a second conversion converts both.
    RealPlugger();
    QProcess again;
    StartRunner(again, QStringLiteral("none"), false);
    ASSERT_TRUE(again.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(again.readAllStandardOutput());
    EXPECT_EQ(output, QStringLiteral("box Converting Done\nconverted\n"));
    // A sanitizer's report (a leak found at exit among them) ends it otherwise.
    EXPECT_TRUE(again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0)
        << again.readAllStandardError().toStdString();
    ExpectOriginalOrChecked();
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_NE(Bytes(sources.at(i)), originals.at(i)) << sources.at(i).toStdString();
    EXPECT_EQ(hiddenInMusic(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Points, KilledInPlace,
                         ::testing::Values(KillPoint{"EncoderHeldOnAPipe", Point::EncoderHeld},
                                           KillPoint{"ErrorBoxShows", Point::BoxShows},
                                           KillPoint{"DuringTheCheck", Point::DuringTheCheck},
                                           KillPoint{"JustBeforeTheRename", Point::BeforeTheRename}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
