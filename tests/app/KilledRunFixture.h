#pragma once

// For the tests that kill a program in the middle of its work and look at
// what it left.
#include "StandInStage.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildProcess {
    pid_t pid;
    QByteArray command; // as the kernel shows it: at most 15 characters
};

// The running processes whose parent is `parent`, read from /proc.
inline QList<ChildProcess> ChildrenOf(pid_t parent)
{
    QList<ChildProcess> children;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        bool isPid = false;
        const pid_t pid = pid_t(it.next().section(QLatin1Char('/'), -1).toInt(&isPid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the command in parentheses.
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (open >= 0 && fields.size() > 1 && fields.at(1).toInt() == parent)
            children.append({pid, text.mid(open + 1, close - open - 1)});
    }
    return children;
}

// Waits for every child of this process, among them those a killed program
// left (this process being their reaper).
inline void ReapChildren()
{
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

// A scratch root with the stand-in encoders staged in "start/", and this
// process the reaper of whatever the killed program left running.
template<typename Param> class KilledRunTest : public ::testing::TestWithParam<Param> {
protected:
    void StageRoot(std::initializer_list<const char *> folders)
    {
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        root = scratch.path() + QLatin1Char('/');
        ASSERT_TRUE(fixtures::StageStandIns(root + QStringLiteral("start/")));
        for (const char *folder : folders)
            QDir().mkpath(root + QLatin1String(folder));
    }

    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    QTemporaryDir scratch;
    QString root;
};
