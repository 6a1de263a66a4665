#include "AudioFixtures.h"

#include "encode/core/Mf98EncRunCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray kProgram = "#!/bin/sh\nexit 0\n";

class RunCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        stored = scratch.filePath(QStringLiteral("mp3.dll"));
        ASSERT_TRUE(fixtures::WriteBytes(stored, kProgram));
    }

    QString base(const QString &name)
    {
        const QString path = scratch.filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir scratch;
    QString stored;
};

} // namespace

// The copy is codec.exe in a fresh directory of its own, only the user's,
// executable; both go with the object, and nothing else is left.
TEST_F(RunCopyTest, IsAPrivateExecutableCopyThatGoesWithTheObject)
{
    const QString runtime = base(QStringLiteral("runtime"));
    QString why;
    auto copy = Mf98EncRunCopy::make(stored, {runtime}, &why);
    ASSERT_TRUE(copy) << why.toStdString();

    const QFileInfo program(copy->program());
    EXPECT_EQ(program.fileName(), QStringLiteral("codec.exe"));
    EXPECT_EQ(program.absolutePath(), copy->directory());
    EXPECT_TRUE(copy->directory().startsWith(runtime + QStringLiteral("/tonewright-run-")));
    EXPECT_TRUE(program.isExecutable());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(copy->directory()).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(program.permissions() & others, QFileDevice::Permissions());
    QFile file(copy->program());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kProgram);
    file.close();

    // Two runs at once have a copy each.
    auto second = Mf98EncRunCopy::make(stored, {runtime}, &why);
    ASSERT_TRUE(second) << why.toStdString();
    EXPECT_NE(second->directory(), copy->directory());

    copy.reset();
    second.reset();
    EXPECT_TRUE(QDir(runtime).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A place that is missing, or that others may write in, is passed over for
// the next; with none left there is no copy, and the reason names each.
TEST_F(RunCopyTest, PassesOverMissingAndSharedPlaces)
{
    const QString missing = scratch.filePath(QStringLiteral("missing"));
    const QString shared = base(QStringLiteral("shared"));
    QFile::setPermissions(shared,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadOther);
    const QString cache = base(QStringLiteral("cache"));
    QString why;
    auto copy = Mf98EncRunCopy::make(stored, {missing, shared, cache}, &why);
    ASSERT_TRUE(copy) << why.toStdString();
    EXPECT_TRUE(copy->directory().startsWith(cache + QLatin1Char('/')));
    EXPECT_TRUE(QDir(shared).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    copy.reset();
    EXPECT_FALSE(Mf98EncRunCopy::make(stored, {missing, shared}, &why));
    EXPECT_EQ(why,
              QStringLiteral("no directory to copy it into: ") + missing + QStringLiteral(" does not exist; ")
                  + shared + QStringLiteral(" is not the user's own"));
}

// A file system mounted noexec cannot start the copy: it is passed over.
// Looks for such a mount the test may write in; without one it is skipped.
TEST_F(RunCopyTest, PassesOverAFileSystemMountedNoexec)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    QString noexec;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4 || !fields.at(3).split(',').contains("noexec")
            || !fields.at(3).split(',').contains("rw"))
            continue;
        QTemporaryDir probe(QString::fromLocal8Bit(fields.at(1)) + QStringLiteral("/tw-XXXXXX"));
        if (probe.isValid()) {
            noexec = QString::fromLocal8Bit(fields.at(1));
            break;
        }
    }
    if (noexec.isEmpty())
        GTEST_SKIP() << "no writable file system mounted noexec here";
    QTemporaryDir onNoexec(noexec + QStringLiteral("/tw-XXXXXX"));
    ASSERT_TRUE(onNoexec.isValid());
    EXPECT_FALSE(AllowsRunningPrograms(onNoexec.path()));
    const QString cache = base(QStringLiteral("cache"));
    EXPECT_TRUE(AllowsRunningPrograms(cache));
    QString why;
    auto copy = Mf98EncRunCopy::make(stored, {onNoexec.path(), cache}, &why);
    ASSERT_TRUE(copy) << why.toStdString();
    EXPECT_TRUE(copy->directory().startsWith(cache + QLatin1Char('/')));
}

// The copy of a run that was killed is gone when the next copy is made in
// that place, and at start-up; the copy of a run that is still going stays.
TEST_F(RunCopyTest, LeftoversOfKilledRunsGoButALiveRunsCopyStays)
{
    const QString runtime = base(QStringLiteral("runtime"));
    const QString dead = runtime + QStringLiteral("/tonewright-run-dead01");
    ASSERT_TRUE(QDir().mkpath(dead));
    ASSERT_TRUE(fixtures::WriteBytes(dead + QStringLiteral("/codec.exe"), kProgram));
    QString why;
    auto live = Mf98EncRunCopy::make(stored, {runtime}, &why);
    ASSERT_TRUE(live) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dead));

    ASSERT_TRUE(QDir().mkpath(dead));
    ASSERT_TRUE(fixtures::WriteBytes(dead + QStringLiteral("/codec.exe"), kProgram));
    const QByteArray runtimeWas = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    Mf98EncRunCopy::removeLeftovers();
    qputenv("XDG_RUNTIME_DIR", runtimeWas);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo(live->program()).isExecutable());
    live.reset();
    EXPECT_TRUE(QDir(runtime).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}
