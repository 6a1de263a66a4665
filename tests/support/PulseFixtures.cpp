#include "PulseFixtures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

namespace fixtures {

namespace {

// The private daemon: a null sink and the native protocol only, never
// leaving by itself.
constexpr const char *kDaemonArguments[] = {"--daemonize=yes", "--exit-idle-time=-1", "-n",
                                            "--load=module-null-sink", "--load=module-native-protocol-unix"};

// Starts the daemon of XDG_RUNTIME_DIR again; returns once it takes clients.
bool StartDaemon()
{
    QStringList arguments;
    for (const char *argument : kDaemonArguments)
        arguments << QString::fromLatin1(argument);
    return QProcess::execute(QStringLiteral("pulseaudio"), arguments) == 0;
}

// Starts the daemon, says "started" (or "failed") on its output, then waits
// for the end of its input: the test process's end. Then it ends the daemon
// (whichever runs now, by its pid file), waits until it is gone and removes
// the runtime directory given as $1. The daemon's arguments follow.
constexpr char kGuardScript[] = R"(
runtime=$1
shift
if pulseaudio "$@"; then
    echo started
else
    echo failed
fi
exec >/dev/null
cat >/dev/null
pid=$(cat "$runtime/pulse/pid" 2>/dev/null)
if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null
    tries=0
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 600 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    kill -KILL "$pid" 2>/dev/null
fi
rm -rf "$runtime"
)";

// Starts the guard in a session of its own (a signal to the test's process
// group leaves it running); true once it says the daemon runs.
bool StartGuard(const QByteArray &runtime)
{
    int life[2];
    int ready[2];
    if (::pipe2(life, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(life[0]);
        ::close(life[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, life[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<const char *> arguments{"sh", "-c", kGuardScript, "sh", runtime.constData()};
    for (const char *argument : kDaemonArguments)
        arguments.push_back(argument);
    arguments.push_back(nullptr);
    pid_t guard = -1;
    const bool spawned = ::posix_spawn(&guard, "/bin/sh", &actions, &attributes,
                                       const_cast<char **>(arguments.data()), environ)
        == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(life[0]);
    ::close(ready[1]);
    // life[1] stays open, unused, until this process ends: its end is the
    // guard's signal.
    if (!spawned)
        ::close(life[1]);
    QByteArray said;
    char byte = 0;
    while (spawned && ::read(ready[0], &byte, 1) == 1 && byte != '\n')
        said.append(byte);
    ::close(ready[0]);
    return said == "started";
}

} // namespace

PrivatePulse::PrivatePulse()
{
    runtime_.setAutoRemove(false); // the guard removes it once the daemon is gone
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + runtime_.filePath("pulse/native")).toLocal8Bit());
    started_ = StartGuard(QFile::encodeName(runtime_.path()));
}

bool PrivatePulse::Restart(const std::function<void()> &whileAway)
{
    if (!started_)
        return false;
    (void)QProcess::execute(QStringLiteral("pulseaudio"), {"--kill"});
    // Gone once --check finds no daemon; no fixed wait.
    QDeadlineTimer deadline(60000);
    while (QProcess::execute(QStringLiteral("pulseaudio"), {"--check"}) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
    const bool gone = QProcess::execute(QStringLiteral("pulseaudio"), {"--check"}) != 0;
    if (gone && whileAway)
        whileAway();
    // The guard ends whichever daemon runs when the test process ends.
    started_ = StartDaemon();
    return gone && started_;
}

PrivatePulse &PrivatePulse::Shared()
{
    static PrivatePulse pulse;
    return pulse;
}

void UseNoSoundServer()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/tonewright/native");
}

MonitorRecording::MonitorRecording(const QString &path, int latencyMs)
    : path_(path)
{
    QStringList arguments{"-d",
                          "null.monitor",
                          "--raw",
                          "--format=s16le",
                          QStringLiteral("--channels=%1").arg(kChannels),
                          QStringLiteral("--rate=%1").arg(kRate)};
    if (latencyMs > 0)
        arguments << QStringLiteral("--latency-msec=%1").arg(latencyMs);
    recorder_.start(QStringLiteral("parec"), arguments << path);
    started_ = recorder_.waitForStarted();
}

MonitorRecording::~MonitorRecording()
{
    stop();
}

void MonitorRecording::stop()
{
    if (recorder_.state() == QProcess::NotRunning)
        return;
    recorder_.terminate();
    recorder_.waitForFinished(-1);
}

int MonitorRecording::Peak()
{
    int peak = 0;
    for (const qint16 sample : Samples())
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

std::vector<qint16> MonitorRecording::Samples()
{
    stop();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(size_t(bytes.size() / 2));
    for (size_t at = 0; at < samples.size(); ++at)
        samples[at] = qFromLittleEndian<qint16>(bytes.constData() + 2 * at);
    return samples;
}

} // namespace fixtures
