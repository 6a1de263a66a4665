#include "encode/core/ConsoleRunner.h"

#include "encode/core/LineCutter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <deque>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Bytes taken from the program's output per turn of the worker.
constexpr qint64 kReadBytes = 1024;
// Longest wait for output before the worker looks at a stop request again.
constexpr int kTurnMs = 5;

} // namespace

class ConsoleRunner::Worker : public QThread {
public:
    // The worker takes `priority` once the program has started: the program
    // is made by a thread that still runs at the priority of the thread that
    // started the run, so it never inherits the worker's (an idle worker
    // would make an idle program).
    Worker(std::shared_ptr<OrderedChannel<Event>> channel, QString program, QStringList arguments,
           QThread::Priority priority)
        : channel_(std::move(channel))
        , program_(std::move(program))
        , arguments_(std::move(arguments))
        , priority_(priority)
    {}

protected:
    void run() override;

private:
    static int startFailureCode(const QString &program, const QString &errorString);

    std::shared_ptr<OrderedChannel<Event>> channel_;
    QString program_;
    QStringList arguments_;
    QThread::Priority priority_;
};

// The system's error number for a program that could not be started: from the
// file itself where it tells (missing, not executable, a directory), else from
// the reason QProcess gives, else ENOEXEC.
int ConsoleRunner::Worker::startFailureCode(const QString &program, const QString &errorString)
{
    QString path = program;
    if (!path.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return ENOENT;
    }
    const QByteArray native = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    if (::access(native.constData(), X_OK) != 0)
        return errno;
    if (QFileInfo(path).isDir())
        return EACCES;
    for (int code = 1; code < 200; ++code) {
        const QString reason = QString::fromLocal8Bit(std::strerror(code));
        if (!reason.isEmpty() && errorString.endsWith(reason))
            return code;
    }
    return ENOEXEC;
}

void ConsoleRunner::Worker::run()
{
    QProcess process;
    process.setProgram(program_);
    process.setArguments(arguments_);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The program leads a group of its own and dies with the application: the
    // signal on the parent's death is set in the child, and a parent that died
    // before it was set is seen by its pid having changed.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    if (program_.isEmpty()) {
        channel_->post(
            {Event::Error, QStringLiteral("Error Creating Process  Error Code :%1").arg(ENOENT), {}});
        channel_->post({Event::Done, {}, {}});
        return;
    }
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        const int code = startFailureCode(program_, process.errorString());
        channel_->post(
            {Event::Error, QStringLiteral("Error Creating Process  Error Code :%1").arg(code), {}});
        channel_->post({Event::Done, {}, {}});
        return;
    }
    const qint64 group = process.processId();
    if (priority_ != QThread::InheritPriority)
        setPriority(priority_);

    LineCutter cutter;
    QByteArrayList lines;
    char buffer[kReadBytes];
    bool stopped = false;
    while (!stopped) {
        if (channel_->stopRequested()) {
            stopped = true;
            break;
        }
        if (process.bytesAvailable() == 0) {
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(kTurnMs);
            continue;
        }
        const qint64 got = process.read(buffer, kReadBytes);
        if (got <= 0)
            continue;
        lines.clear();
        cutter.feed(buffer, got, lines);
        for (const QByteArray &line : std::as_const(lines)) {
            if (!channel_->waitForRoom(ConsoleRunner::MaxPendingEvents)) {
                stopped = true;
                break;
            }
            // A line that Stop overtook is dropped like those it found queued.
            channel_->postUnlessStopped({Event::Line, QString::fromLocal8Bit(line), {}});
        }
    }
    // However the program ended (by itself, by a crash, by Stop), whatever
    // it started in its group ends with it. While the program is not known
    // to have ended it has not been reaped, so the group is still its own;
    // once reaped, the group's id stays taken while any member lives.
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(group), SIGKILL);
        process.waitForFinished(-1);
    }
    ::kill(-pid_t(group), SIGKILL);
    Outcome outcome;
    outcome.started = true;
    outcome.stopped = stopped;
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    channel_->post({Event::Done, {}, outcome});
}

ConsoleRunner::ConsoleRunner(QObject *parent)
    : QObject(parent)
    , channel_(std::make_shared<OrderedChannel<Event>>(this, [this](Event &event) { deliver(event); }))
{}

ConsoleRunner::~ConsoleRunner()
{
    channel_->close(); // the worker sees it, stops its program and ends
    finishRun();
}

bool ConsoleRunner::isActive() const
{
    return active_;
}

void ConsoleRunner::start()
{
    if (active_) {
        channel_->modify([](std::deque<Event> &queue) {
            auto place = queue.end();
            if (!queue.empty() && queue.back().kind == Event::Done)
                --place; // the run's done stays last
            queue.insert(place, {Event::Error, QStringLiteral("Process Already Running"), {}});
        });
        return;
    }
    finishRun();
    channel_->clearStop();
    active_ = true;
    outcome_ = {};

    QString program = application;
    if (program.endsWith(QLatin1Char(' ')))
        program.chop(1);
    QStringList arguments = Arguments;
    if (program.trimmed().isEmpty())
        program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const QString commandLine = application.isEmpty() ? command : application + QLatin1Char(' ') + command;

    // started is queued before the worker exists, so it is the run's first
    // event and comes before the program starts.
    channel_->post({Event::Start, commandLine, {}});
    // QProcess does not tell a pipe it could not make from a program it could
    // not start, and a thread cannot start without descriptors of its own:
    // try a pipe here, before the worker exists.
    int probe[2];
    if (::pipe(probe) != 0) {
        channel_->post({Event::Error, QStringLiteral("Error Opening Pipe Error Code :%1").arg(errno), {}});
        channel_->post({Event::Done, {}, {}});
        return;
    }
    ::close(probe[0]);
    ::close(probe[1]);
    worker_ = new Worker(channel_, program, arguments, priority);
    worker_->start();
}

void ConsoleRunner::stop()
{
    if (!active_)
        return;
    // Lines not yet delivered are dropped; failed and done still come.
    channel_->requestStop([](const Event &event) { return event.kind == Event::Line; });
}

void ConsoleRunner::finishRun()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
}

void ConsoleRunner::deliver(Event &event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (event.kind == Event::Done) {
        // The worker posts done as its last act: wait for it to end, so that
        // the handler may start the next run at once.
        finishRun();
        active_ = false;
        outcome_ = event.outcome;
    }
    switch (event.kind) {
    case Event::Start:
        emit started(event.text);
        break;
    case Event::Line:
        emit lineRead(event.text);
        break;
    case Event::Error:
        emit failed(event.text);
        break;
    case Event::Done:
        emit done();
        break;
    }
}
