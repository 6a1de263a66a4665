#include "encode/ConsoleRunner.h"

#include "encode/LineCutter.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWaitCondition>

#include <cerrno>
#include <cstring>
#include <deque>
#include <signal.h>
#include <unistd.h>

namespace {

struct RunnerEvent {
    enum Kind { Start, Line, Error, Done } kind;
    QString text;
};

// Bytes taken from the program's output per turn of the worker.
constexpr qint64 kReadBytes = 1024;
// Longest wait for output before the worker looks at a stop request again.
constexpr int kTurnMs = 5;

} // namespace

struct ConsoleRunner::Channel {
    QMutex mutex;
    QWaitCondition spaceFree;
    std::deque<RunnerEvent> queue;
    ConsoleRunner *target = nullptr;   // null once the runner is going away
    bool stopRequested = false;
    ConsoleRunner::Outcome outcome;    // written by the worker before its OnDone

    // Worker side. Queues an event and wakes the runner when the queue was
    // empty (the runner schedules the rest itself after each handler).
    void post(RunnerEvent event)
    {
        QMutexLocker lock(&mutex);
        if (!target)
            return;
        if (stopRequested && event.kind == RunnerEvent::Line)
            return;   // a line that Stop overtook: dropped like those it found queued
        queue.push_back(std::move(event));
        if (queue.size() == 1)
            QMetaObject::invokeMethod(target, [runner = target] { runner->deliverNext(); },
                                      Qt::QueuedConnection);
    }

    // Worker side. Waits until there is room for another line; false when the
    // run is to end instead.
    bool waitForRoom()
    {
        QMutexLocker lock(&mutex);
        while (target && !stopRequested && queue.size() >= size_t(ConsoleRunner::MaxPendingEvents))
            spaceFree.wait(&mutex);
        return target && !stopRequested;
    }

    bool ending()
    {
        QMutexLocker lock(&mutex);
        return !target || stopRequested;
    }
};

class ConsoleRunner::Worker : public QThread {
public:
    // The worker takes `priority` once the program has started: the program
    // is made by a thread that still runs at the priority of the thread that
    // started the run, so it never inherits the worker's (an idle worker
    // would make an idle program).
    Worker(std::shared_ptr<Channel> channel, QString program, QStringList arguments,
           QThread::Priority priority)
        : channel_(std::move(channel)), program_(std::move(program)),
          arguments_(std::move(arguments)), priority_(priority)
    {
    }

protected:
    void run() override;

private:
    static int StartFailureCode(const QString &program, const QString &errorString);

    std::shared_ptr<Channel> channel_;
    QString program_;
    QStringList arguments_;
    QThread::Priority priority_;
};

// The system's error number for a program that could not be started: from the
// file itself where it tells (missing, not executable, a directory), else from
// the reason QProcess gives, else ENOEXEC.
int ConsoleRunner::Worker::StartFailureCode(const QString &program, const QString &errorString)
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
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (program_.isEmpty()) {
        channel_->post({RunnerEvent::Error, QStringLiteral("Error Creating Process  Error Code :%1").arg(ENOENT)});
        channel_->post({RunnerEvent::Done, {}});
        return;
    }
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        const int code = StartFailureCode(program_, process.errorString());
        channel_->post({RunnerEvent::Error, QStringLiteral("Error Creating Process  Error Code :%1").arg(code)});
        channel_->post({RunnerEvent::Done, {}});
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
        if (channel_->ending()) {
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
            if (!channel_->waitForRoom()) {
                stopped = true;
                break;
            }
            channel_->post({RunnerEvent::Line, QString::fromLocal8Bit(line)});
        }
    }
    // The program has not been reaped while it is not known to have ended, so
    // its process group is still its own.
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(group), SIGKILL);
        process.waitForFinished(-1);
    } else if (stopped) {
        ::kill(-pid_t(group), SIGKILL);   // anything the program left running
    }
    {
        QMutexLocker lock(&channel_->mutex);
        channel_->outcome.started = true;
        channel_->outcome.stopped = stopped;
        channel_->outcome.crashed = process.exitStatus() == QProcess::CrashExit;
        channel_->outcome.exitCode = process.exitCode();
    }
    channel_->post({RunnerEvent::Done, {}});
}

ConsoleRunner::ConsoleRunner(QObject *parent) : QObject(parent) {}

ConsoleRunner::~ConsoleRunner()
{
    if (channel_) {
        QMutexLocker lock(&channel_->mutex);
        channel_->target = nullptr;
        channel_->stopRequested = true;
        channel_->queue.clear();
        channel_->spaceFree.wakeAll();
    }
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

bool ConsoleRunner::isActive() const
{
    return active_;
}

void ConsoleRunner::Start()
{
    if (active_) {
        QMutexLocker lock(&channel_->mutex);
        auto place = channel_->queue.end();
        if (!channel_->queue.empty() && channel_->queue.back().kind == RunnerEvent::Done)
            --place;   // the run's OnDone stays last
        channel_->queue.insert(place, {RunnerEvent::Error, QStringLiteral("Process Already Running")});
        lock.unlock();
        scheduleDelivery();
        return;
    }
    finishRun();
    active_ = true;
    outcome_ = {};

    QString program = Application;
    if (program.endsWith(QLatin1Char(' ')))
        program.chop(1);
    QStringList arguments = Arguments;
    if (program.trimmed().isEmpty())
        program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const QString commandLine = Application.isEmpty() ? Command : Application + QLatin1Char(' ') + Command;

    channel_ = std::make_shared<Channel>();
    channel_->target = this;
    // OnStart is queued before the worker exists, so it is the run's first
    // event and comes before the program starts.
    channel_->post({RunnerEvent::Start, commandLine});
    // QProcess does not tell a pipe it could not make from a program it could
    // not start, and a thread cannot start without descriptors of its own:
    // try a pipe here, before the worker exists.
    int probe[2];
    if (::pipe(probe) != 0) {
        channel_->post({RunnerEvent::Error, QStringLiteral("Error Opening Pipe Error Code :%1").arg(errno)});
        channel_->post({RunnerEvent::Done, {}});
        return;
    }
    ::close(probe[0]);
    ::close(probe[1]);
    worker_ = new Worker(channel_, program, arguments, Priority);
    worker_->start();
}

void ConsoleRunner::Stop()
{
    if (!active_ || !channel_)
        return;
    QMutexLocker lock(&channel_->mutex);
    channel_->stopRequested = true;
    // Lines not yet delivered are dropped; OnError and OnDone still come.
    std::erase_if(channel_->queue, [](const RunnerEvent &event) { return event.kind == RunnerEvent::Line; });
    channel_->spaceFree.wakeAll();
}

void ConsoleRunner::scheduleDelivery()
{
    QMetaObject::invokeMethod(this, &ConsoleRunner::deliverNext, Qt::QueuedConnection);
}

void ConsoleRunner::finishRun()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
}

void ConsoleRunner::deliverNext()
{
    if (delivering_ || !channel_)
        return;
    RunnerEvent event;
    {
        QMutexLocker lock(&channel_->mutex);
        if (channel_->queue.empty())
            return;
        event = std::move(channel_->queue.front());
        channel_->queue.pop_front();
        channel_->spaceFree.wakeAll();
    }
    if (event.kind == RunnerEvent::Done) {
        // The worker posts OnDone as its last act: wait for it to end, so that
        // the handler may start the next run at once.
        finishRun();
        active_ = false;
        QMutexLocker lock(&channel_->mutex);
        outcome_ = channel_->outcome;
    }

    delivering_ = true;
    const QPointer<ConsoleRunner> self(this);
    switch (event.kind) {
    case RunnerEvent::Start: emit OnStart(event.text); break;
    case RunnerEvent::Line: emit OnLine(event.text); break;
    case RunnerEvent::Error: emit OnError(event.text); break;
    case RunnerEvent::Done: emit OnDone(); break;
    }
    if (!self)
        return;   // a handler discarded the runner
    delivering_ = false;

    bool more = false;
    if (channel_) {
        QMutexLocker lock(&channel_->mutex);
        more = !channel_->queue.empty();
    }
    if (more)
        scheduleDelivery();
}
