// The private sound server of the sound tests leaves nothing behind: when a
// test program ends, also by an abort, its daemon ends and its runtime
// directory goes.
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

namespace {

using namespace fixtures;

// Polls `gone` until it holds, for at most a minute: the guard acts once the
// aborted program is gone, a moment later.
bool EventuallyTrue(const std::function<bool()> &gone)
{
    const QDeadlineTimer deadline(60'000);
    while (!gone()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(PrivatePulse, AnAbortedTestProgramLeavesNoDaemonAndNoRuntimeDirectory)
{
    QProcess child;
    // No core file of the abort is left either.
    child.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    child.start(QStringLiteral(TW_ABORT_WITH_PULSE), {});
    ASSERT_TRUE(child.waitForFinished(120'000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QString runtime;
    long pid = 0;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("runtime "))
            runtime = QString::fromLocal8Bit(line.mid(8));
        else if (line.startsWith("pid "))
            pid = line.mid(4).toLong();
    }
    ASSERT_FALSE(runtime.isEmpty());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(EventuallyTrue([&] { return ::kill(pid_t(pid), 0) != 0; }))
        << "daemon " << pid << " still runs";
    EXPECT_TRUE(EventuallyTrue([&] { return !QFileInfo::exists(runtime); })) << runtime.toStdString();
}

} // namespace
