/*
 * Runs ConsoleRunner against the helper program kChunkWriter, whose arguments are steps such as
 * writing text, pausing, starting a child, exiting or crashing, and checks the events each run
 * emits. Recorder logs every started, lineRead, failed and done signal as text, can run extra code
 * inside each event, and counts any event that arrives while another handler is still running.
 * ExpectFramed then requires started first, done exactly once and last, and no reentry. The tests
 * cover line splitting, start failures, stopping or deleting the runner from outside and from its
 * own handlers, handlers that run nested event loops, and whether the program's children end with
 * it. ProcessGone, WithoutNiceCapability and ThreadPolicies read Linux process state through kill,
 * capget/capset and /proc.
 */
#include "QtPrinting.h"
#include "encode/core/ConsoleRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The path of the step-driven helper program, fixed at build time by the TW_CHUNK_WRITER macro.
const QString kChunkWriter = QStringLiteral(TW_CHUNK_WRITER);

// Records every event of a runner as "start:", "line:", "error:" or "done",
// and checks on the way that no handler is entered while another one runs.
class Recorder : public QObject {
public:
    // The connections are tied to this object, so they end when either it or the runner is
    // destroyed. The deletion tests rely on this, because the recorder outlives the runner there.
    explicit Recorder(ConsoleRunner &runner)
    {
        connect(&runner, &ConsoleRunner::started, this, [this](const QString &t) { handle("start:" + t); });
        connect(&runner, &ConsoleRunner::lineRead, this, [this](const QString &t) { handle("line:" + t); });
        connect(&runner, &ConsoleRunner::failed, this, [this](const QString &t) { handle("error:" + t); });
        connect(&runner, &ConsoleRunner::done, this, [this] { handle("done"); });
    }

    // Event texts in arrival order, for example "start:<command line>", "line:abc",
    // "error:<message>" or "done".
    QStringList events;
    // Counts events that arrived while a handler was still running. Tests expect 0 even when
    // handlers run nested event loops.
    int reentered = 0;
    std::function<void(const QString &)> onEvent; // runs inside the handler

    // Runs the event loop in 5 ms steps until "done" is recorded or ms milliseconds pass. It then
    // waits 50 ms more, so that any stray event after done lands in events and fails the framing
    // checks. Returns whether done came.
    bool waitForDone(int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!events.contains("done") && !deadline.hasExpired())
            QTest::qWait(5);
        QTest::qWait(50); // anything arriving after done would show now
        return events.contains("done");
    }

    // Returns only the line texts, with the five-character "line:" prefix cut off.
    QStringList lines() const
    {
        QStringList out;
        for (const QString &e : events)
            if (e.startsWith("line:"))
                out.append(e.mid(5));
        return out;
    }

private:
    // inHandler_ stays set while onEvent runs, so an event delivered from a nested loop inside
    // onEvent (qWait or a modal box) counts as reentry. Such an event is still recorded.
    void handle(const QString &event)
    {
        if (inHandler_)
            ++reentered;
        inHandler_ = true;
        events.append(event);
        if (onEvent)
            onEvent(event);
        inHandler_ = false;
    }
    bool inHandler_ = false;
};

// application carries a trailing blank, as built command lines do. command is only the joined text
// shown in the started event, while Arguments hands each step to the helper as one argument.
void Prepare(ConsoleRunner &runner, const QStringList &steps)
{
    runner.application = kChunkWriter + " ";
    runner.command = steps.join(' ');
    runner.Arguments = steps;
}

// started first, done exactly once and last.
void ExpectFramed(const Recorder &recorder, const QString &commandLine)
{
    ASSERT_FALSE(recorder.events.isEmpty());
    EXPECT_EQ(recorder.events.first(), "start:" + commandLine);
    EXPECT_EQ(recorder.events.count("done"), 1);
    EXPECT_EQ(recorder.events.last(), "done");
    EXPECT_EQ(recorder.reentered, 0);
}

// Counts a pid as ended if kill with signal 0 fails, if its /proc stat cannot be read, or if its
// state is Z. The state letter follows the last ")" and one blank; searching from the end skips
// any ")" inside the command name.
bool ProcessGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    // A zombie that nobody reaps (no init in the container) has ended too.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

TEST(ConsoleRunner, CutsLinesAcrossReadsAndKeepsOrder)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    // Written here: "ab", then "c\r\ndef\r", then "\nx\n\ry\r\rz\r", then "\n"; then "err\n" from
    // the e: step; and finally "unfinished" with no line end. A line split across writes is joined
    // ("ab" plus "c"). "\r\n" counts as one line end even when split between writes ("def"), a
    // lone "\r" also ends a line, and empty lines are dropped. The e: text arrives as a line, and
    // the unended tail is never delivered.
    Prepare(runner,
            {"w:ab", "p:100", "w:c\\r\\ndef\\r", "p:50", "w:\\nx\\n\\ry\\r\\rz\\r", "p:50", "w:\\n",
             "e:err\\n", "p:50", "w:unfinished"});
    runner.start();
    // isActive is already true when start returns, before any event has been handled.
    EXPECT_TRUE(runner.isActive());
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(recorder.lines(), QStringList({"abc", "def", "x", "y", "z", "err"}));
    EXPECT_FALSE(runner.isActive());
    EXPECT_TRUE(runner.lastOutcome().succeeded());
}

TEST(ConsoleRunner, CommandLineOfOnStartIsApplicationBlankCommand)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    runner.application = kChunkWriter + " ";
    runner.command = "\"w:a b\\n\"";
    runner.Arguments = {"w:a b\\n"};
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    // The started event carries application, a blank and command, so the two blanks come from
    // application's trailing blank. The command text is never parsed: the helper received
    // Arguments, so "a b" arrived as a single line.
    EXPECT_EQ(recorder.events, QStringList({"start:" + kChunkWriter + "  \"w:a b\\n\"", "line:a b", "done"}));
}

TEST(ConsoleRunner, ArgumentsReachTheProgramWhole)
{
    // Blanks, quotes and non-ASCII letters stay inside their one argument.
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {QString::fromUtf8("w:\"quoted\" ünïcode  two blanks\\n")});
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    EXPECT_EQ(recorder.lines(), QStringList({QString::fromUtf8("\"quoted\" ünïcode  two blanks")}));
}

// makeProgram creates or just names the program inside the temporary directory. code is the errno
// value expected after "Error Code :".
struct StartFailure {
    const char *name;
    std::function<QString(const QString &dir)> makeProgram;
    int code;
};

class ConsoleRunnerStartFailure : public ::testing::TestWithParam<StartFailure> {};

TEST_P(ConsoleRunnerStartFailure, ReportsErrorThenDone)
{
    QTemporaryDir dir;
    const QString program = GetParam().makeProgram(dir.path());
    ConsoleRunner runner;
    Recorder recorder(runner);
    runner.application = program + " ";
    runner.command = "x";
    runner.Arguments = {"x"};
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    // started still comes first, then exactly one failed event, then done, with no lines. The
    // codes are Linux errno values: 2 is ENOENT for a missing file, 13 is EACCES for a file
    // without execute permission or a directory, and 8 is ENOEXEC for an executable file in no
    // format the system can run.
    EXPECT_EQ(
        recorder.events,
        QStringList({"start:" + program + "  x",
                     QStringLiteral("error:Error Creating Process  Error Code :%1").arg(GetParam().code),
                     "done"}));
    // started stays false when the process never ran, so succeeded is false as well.
    EXPECT_FALSE(runner.lastOutcome().started);
    EXPECT_FALSE(runner.lastOutcome().succeeded());
}

// Sets permissions after closing, so they apply to the finished file. The path is returned even if
// opening failed, so such a failure shows up later as an unexpected error code.
QString WriteFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    file.close();
    file.setPermissions(permissions);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ConsoleRunnerStartFailure,
    ::testing::Values(StartFailure{"Missing", [](const QString &dir) { return dir + "/no such encoder.exe"; },
                                   2},
                      StartFailure{"NotExecutable",
                                   [](const QString &dir) {
                                       // A script with a valid "#!" line but no execute bit at
                                       // all, so starting it fails with EACCES.
                                       return WriteFile(dir + "/codec.exe", "#!/bin/sh\necho hi\n",
                                                        QFile::ReadOwner | QFile::WriteOwner);
                                   },
                                   13},
                      StartFailure{"NotAProgram",
                                   [](const QString &dir) {
                                       // Execute bit set, but the content is neither a "#!" script
                                       // nor a binary format the kernel knows, so the run fails
                                       // with ENOEXEC.
                                       return WriteFile(dir + "/codec.exe", QByteArray(64, '\x01'),
                                                        QFile::ReadOwner | QFile::WriteOwner
                                                            | QFile::ExeOwner);
                                   },
                                   8},
                      StartFailure{"Directory", [](const QString &dir) { return dir; }, 13}),
    [](const auto &info) { return std::string(info.param.name); });

// The helper starts a child that writes its pid to pidFile, prints "ready", and then pauses for 60
// s. Calling stop inside the "ready" handler must end the run within 10 s, drop "never", and mark
// the outcome stopped. The child must also end, with up to 5 s allowed for it to vanish.
TEST(ConsoleRunner, StopEndsTheProgramAndItsChildren)
{
    QTemporaryDir dir;
    const QString pidFile = dir.path() + "/child.pid";
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"child:" + pidFile, "w:ready\\n", "p:60000", "w:never\\n"});
    recorder.onEvent = [&runner](const QString &event) {
        if (event == "line:ready")
            runner.stop();
    };
    QElapsedTimer timer;
    timer.start();
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    EXPECT_LT(timer.elapsed(), 10000);
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(recorder.lines(), QStringList({"ready"}));
    EXPECT_TRUE(runner.lastOutcome().stopped);
    EXPECT_FALSE(runner.lastOutcome().succeeded());

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // trimmed drops the line end. toLongLong gives 0 for bad text, which ASSERT_GT rejects before
    // any kill or /proc lookup on pid 0.
    const qint64 child = file.readAll().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    QDeadlineTimer deadline(5000);
    while (!ProcessGone(child) && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_TRUE(ProcessGone(child)) << "child " << child << " still runs";
}

// However the program ends, what it started in its group ends with it.
class ConsoleRunnerEnding : public ::testing::TestWithParam<const char *> {};

// Here the helper ends by itself, in the way the parameter names, while its child still runs. The
// test waits up to 20 s for the child to end and kills it on failure, so no stray process outlives
// the test.
TEST_P(ConsoleRunnerEnding, EndsWhatTheProgramStarted)
{
    QTemporaryDir dir;
    const QString pidFile = dir.path() + "/child.pid";
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"child:" + pidFile, "w:ready\\n", QString::fromUtf8(GetParam())});
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    EXPECT_FALSE(runner.lastOutcome().stopped);

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    QDeadlineTimer deadline(20000);
    while (!ProcessGone(child) && !deadline.hasExpired())
        QTest::qWait(10);
    const bool gone = ProcessGone(child);
    if (!gone)
        ::kill(pid_t(child), SIGKILL);
    EXPECT_TRUE(gone) << "child " << child << " still runs";
}

INSTANTIATE_TEST_SUITE_P(Endings, ConsoleRunnerEnding,
                         ::testing::Values("exit:0", "exit:3", "crash", "killed"), [](const auto &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == ':')
                                     c = '_';
                             return name;
                         });

TEST(ConsoleRunner, StopDropsLinesNotYetDelivered)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    QStringList steps;
    for (int i = 0; i < 50; ++i)
        steps.append(QStringLiteral("w:line %1\\n").arg(i));
    steps.append("p:60000");
    Prepare(runner, steps);
    recorder.onEvent = [&runner](const QString &event) {
        if (event == "line:line 0") {
            QTest::qWait(200); // let the other lines queue up behind this handler
            runner.stop();
        }
    };
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(recorder.lines(), QStringList({"line 0"}));
}

// stop on a runner that never started must emit nothing, not even done, and must leave it
// inactive.
TEST(ConsoleRunner, StopWithoutRunChangesNothing)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    runner.stop();
    QTest::qWait(20);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(runner.isActive());
}

TEST(ConsoleRunner, HandlerWithModalBoxReceivesNoReentrantLine)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    QStringList steps;
    QStringList expected;
    // Each box runs its own event loop for 300 ms while more lines keep arriving. No line may be
    // delivered inside that loop, yet all 300 lines must still come afterwards and in order,
    // unlike after stop, where waiting lines are dropped.
    for (int i = 0; i < 300; ++i) {
        steps.append(QStringLiteral("w:line %1\\n").arg(i));
        expected.append(QStringLiteral("line %1").arg(i));
        // The box's line arrives alone, so the next lines arrive while it shows.
        if (i == 0 || i == 150)
            steps.append("p:100");
    }
    Prepare(runner, steps);
    // Confirms that both boxes were really shown, so the nested-loop case was actually exercised.
    int boxes = 0;
    recorder.onEvent = [&boxes](const QString &event) {
        if (event != "line:line 0" && event != "line:line 150")
            return;
        ++boxes;
        QMessageBox box(QMessageBox::Critical, "Tonewright", "Error while encoding", QMessageBox::Ok);
        // The box is the timer's context, so the callback runs only while the box exists and
        // accepts it after 300 ms.
        QTimer::singleShot(300, &box, [&box] { box.accept(); });
        box.exec(); // a nested event loop while the runner has more lines
    };
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(recorder.lines(), expected);
}

// The second start, made while the first run is active, may only emit one failed event. It must
// not restart anything or add a second started or done, and the first run's lines must still
// arrive complete.
TEST(ConsoleRunner, StartWhileActiveReportsProcessAlreadyRunning)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"w:one\\n", "p:300", "w:two\\n"});
    runner.start();
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(recorder.events.count("error:Process Already Running"), 1);
    EXPECT_EQ(recorder.lines(), QStringList({"one", "two"}));
}

TEST(ConsoleRunner, NextRunMayStartFromOnDone)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"w:first\\n"});
    bool restarted = false;
    // When done is emitted, isActive is already false, so a new run can be started from inside
    // this handler. Because reentered must stay 0, the second run's events must not be emitted
    // while this handler is still running.
    recorder.onEvent = [&](const QString &event) {
        if (event == "done" && !restarted) {
            restarted = true;
            EXPECT_FALSE(runner.isActive());
            Prepare(runner, {"w:second\\n"});
            runner.start();
        }
    };
    runner.start();
    QDeadlineTimer deadline(20000);
    // waitForDone would stop at the first done, so this loop waits for the second one itself.
    while (recorder.events.count("done") < 2 && !deadline.hasExpired())
        QTest::qWait(5);
    EXPECT_EQ(recorder.lines(), QStringList({"first", "second"}));
    EXPECT_EQ(recorder.events.count("done"), 2);
    EXPECT_EQ(recorder.reentered, 0);
}

// The program crashes after one line: crashed is set, stopped is not, and the line written before
// the crash still arrives.
TEST(ConsoleRunner, CrashedProgramEndsTheRun)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"w:before\\n", "p:50", "crash"});
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(recorder.lines(), QStringList({"before"}));
    EXPECT_TRUE(runner.lastOutcome().crashed);
    EXPECT_FALSE(runner.lastOutcome().stopped);
    EXPECT_FALSE(runner.lastOutcome().succeeded());
}

// The helper closes its output and keeps running for 300 ms. The run must still end with done and
// count as a success.
TEST(ConsoleRunner, ProgramThatClosesItsOutputStillEndsTheRun)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"w:hello\\n", "close", "p:300"});
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_EQ(recorder.lines(), QStringList({"hello"}));
    EXPECT_TRUE(runner.lastOutcome().succeeded());
}

// A nonzero exit code alone makes succeeded false, while started stays true and crashed false.
TEST(ConsoleRunner, ReportsTheExitStatus)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"w:partial\\n", "exit:3"});
    runner.start();
    ASSERT_TRUE(recorder.waitForDone());
    ExpectFramed(recorder, runner.application + " " + runner.command);
    EXPECT_TRUE(runner.lastOutcome().started);
    EXPECT_FALSE(runner.lastOutcome().crashed);
    EXPECT_EQ(runner.lastOutcome().exitCode, 3);
    EXPECT_FALSE(runner.lastOutcome().succeeded());
}

TEST(ConsoleRunner, NoPipeLeftGivesErrorOpeningPipe)
{
    // Lower the descriptor limit to the lowest free descriptor, so that no
    // descriptor at all can be made.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The runner and the recorder are made before the limit is lowered, so only start runs under
    // it.
    ConsoleRunner runner;
    Recorder recorder(runner);
    Prepare(runner, {"w:never\\n"});
    // open returns the lowest free descriptor, so opening and closing it gives that number.
    // Setting the soft limit to it forbids that descriptor and every higher one, while all lower
    // ones are already in use.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    runner.start();
    const bool done = recorder.waitForDone();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(done);
    // Even when no pipe can be made, started is emitted first, then one failed event carrying
    // EMFILE, then done.
    EXPECT_EQ(recorder.events,
              QStringList({"start:" + runner.application + " " + runner.command,
                           QStringLiteral("error:Error Opening Pipe Error Code :%1").arg(EMFILE), "done"}));
}

TEST(ConsoleRunner, MegabyteWithoutLineEndIsCutAndDoesNotHang)
{
    ConsoleRunner runner;
    Recorder recorder(runner);
    // Each big:1048576 step sends 1 MiB with no line end, which is 16 times 64 KiB. The first line
    // is cut to 65536 characters and the rest of it is dropped up to the "\n", so exactly one such
    // line comes before "after". The second megabyte has no line end and is never delivered. The
    // 60 s wait allows for the size.
    Prepare(runner, {"big:1048576", "w:\\nafter\\n", "big:1048576"});
    runner.start();
    ASSERT_TRUE(recorder.waitForDone(60000));
    ExpectFramed(recorder, runner.application + " " + runner.command);
    const QStringList lines = recorder.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(64 * 1024, 'x'));
    EXPECT_EQ(lines[1], "after");
}

TEST(ConsoleRunner, DiscardingAnActiveRunnerStopsTheProgramWithoutEvents)
{
    QTemporaryDir dir;
    const QString pidFile = dir.path() + "/child.pid";
    auto *runner = new ConsoleRunner;
    Recorder recorder(*runner);
    Prepare(*runner, {"child:" + pidFile, "w:ready\\n", "p:60000"});
    runner->start();
    QDeadlineTimer started(10000);
    while (!recorder.events.contains("line:ready") && !started.hasExpired())
        QTest::qWait(5);
    ASSERT_TRUE(recorder.events.contains("line:ready"));
    QElapsedTimer timer;
    timer.start();
    // Deleting the runner while its program runs must return within 5 s and must emit no done,
    // even though the recorder is still connected. The program's child must end as well.
    delete runner;
    EXPECT_LT(timer.elapsed(), 5000);
    QTest::qWait(50);
    EXPECT_FALSE(recorder.events.contains("done"));

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    QDeadlineTimer deadline(5000);
    while (!ProcessGone(child) && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_TRUE(ProcessGone(child));
}

TEST(ConsoleRunner, DiscardedFromItsOwnLineHandler)
{
    // QPointer turns null when the runner is deleted, which the wait loop below watches for.
    QPointer<ConsoleRunner> runner = new ConsoleRunner;
    Recorder recorder(*runner);
    Prepare(*runner, {"w:one\\ntwo\\nthree\\n", "p:60000"});
    // The handler deletes the runner that is emitting this very line. "two" and "three", written
    // in the same step, must not follow, and no done may be emitted.
    recorder.onEvent = [&runner](const QString &event) {
        if (event == "line:one")
            delete runner.data();
    };
    runner->start();
    QDeadlineTimer deadline(10000);
    while (runner && !deadline.hasExpired())
        QTest::qWait(5);
    ASSERT_TRUE(runner.isNull());
    QTest::qWait(50);
    EXPECT_EQ(recorder.lines(), QStringList({"one"}));
    EXPECT_FALSE(recorder.events.contains("done"));
}

// Takes CAP_SYS_NICE out of the calling thread's effective capabilities for
// its lifetime, so that scheduling rules bind as for a plain user in tests
// that run as root. Threads created meanwhile inherit the reduced set.
class WithoutNiceCapability {
public:
    WithoutNiceCapability()
    {
        // capget with version 3 fills both 32-bit words of each set. If it fails, nothing is
        // changed and the destructor does nothing.
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // CAP_SYS_NICE / 32 picks the word and CAP_SYS_NICE % 32 the bit. Only the effective set
        // is cleared, so the permitted bit stays and the destructor can raise it again.
        reduced[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutNiceCapability()
    {
        // Restores the saved sets only if the capset above succeeded.
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // Copying is deleted so that the saved sets are restored only once.
    WithoutNiceCapability(const WithoutNiceCapability &) = delete;
    WithoutNiceCapability &operator=(const WithoutNiceCapability &) = delete;

private:
    // pid 0 in the header addresses the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// The scheduling policies of this process's threads.
QList<int> ThreadPolicies()
{
    QList<int> policies;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        // A task that ended after the listing can no longer be opened and is skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // Field 41 is the policy; the fields after the command's ")" start at 3.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Lines too short to hold field 41 are skipped.
        if (fields.size() > 38)
            policies.append(fields.at(38).toInt());
    }
    return policies;
}

// For each priority the helper prints "line", then its own scheduling policy and nice value
// through the sched step, and then waits. The sched line must equal ownScheduling for every
// priority, so the requested priority may change only the worker thread and never the program.
// Only for IdlePriority must the worker show up as SCHED_IDLE.
TEST(ConsoleRunner, RunsAtTheRequestedWorkerPriority)
{
    // Priorities the system refuses fall back to normal; the run is the same.
    // The priority is the worker's alone: the program starts with the
    // scheduling policy and nice value of this process whatever it is, also
    // for a user who could not undo an idle priority.
    const WithoutNiceCapability plainUser;
    errno = 0;
    const QString ownScheduling =
        QStringLiteral("sched:%1:%2").arg(::sched_getscheduler(0)).arg(::getpriority(PRIO_PROCESS, 0));
    for (QThread::Priority priority : {QThread::IdlePriority, QThread::LowestPriority,
                                       QThread::NormalPriority, QThread::TimeCriticalPriority}) {
        ConsoleRunner runner;
        Recorder recorder(runner);
        // Set before start, so it applies to this run's worker.
        runner.priority = priority;
        // The program waits until the worker has been looked at.
        bool idleWorkerSeen = false;
        recorder.onEvent = [&runner, &idleWorkerSeen](const QString &event) {
            if (event.startsWith("line:sched:")) {
                idleWorkerSeen = ThreadPolicies().contains(SCHED_IDLE);
                // Stopping ends the helper's 60 s pause; without it, waitForDone would give up
                // after 20 s.
                runner.stop();
            }
        };
        Prepare(runner, {"w:line\\n", "sched", "p:60000"});
        runner.start();
        ASSERT_TRUE(recorder.waitForDone());
        EXPECT_EQ(recorder.lines(), QStringList({"line", ownScheduling})) << int(priority);
        if (priority == QThread::IdlePriority)
            EXPECT_TRUE(idleWorkerSeen) << "the worker does not run at idle priority";
    }
}

} // namespace
