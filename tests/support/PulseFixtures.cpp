#include "PulseFixtures.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <cstdlib>

namespace fixtures {

namespace {

// Starts the daemon of XDG_RUNTIME_DIR; returns once it takes clients.
bool StartDaemon()
{
    return QProcess::execute(QStringLiteral("pulseaudio"),
                             {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--load=module-null-sink",
                              "--load=module-native-protocol-unix"})
        == 0;
}

} // namespace

PrivatePulse::PrivatePulse()
{
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + runtime_.filePath("pulse/native")).toLocal8Bit());
    started_ = StartDaemon();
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
    started_ = StartDaemon();
    return gone && started_;
}

namespace {
PrivatePulse *shared = nullptr;
}

PrivatePulse &PrivatePulse::Shared()
{
    if (!shared) {
        shared = new PrivatePulse;
        std::atexit(&PrivatePulse::KillAtExit);
    }
    return *shared;
}

// After main has returned: the application object is gone.
void PrivatePulse::KillAtExit()
{
    if (shared->started_)
        (void)std::system("pulseaudio --kill");
    delete shared;
    shared = nullptr;
}

void UseNoSoundServer()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/tonewright/native");
}

MonitorRecording::MonitorRecording(const QString &path, int latencyMs) : path_(path)
{
    QStringList arguments{"-d", "null.monitor", "--raw", "--format=s16le",
                          QStringLiteral("--channels=%1").arg(kChannels), QStringLiteral("--rate=%1").arg(kRate)};
    if (latencyMs > 0)
        arguments << QStringLiteral("--latency-msec=%1").arg(latencyMs);
    recorder_.start(QStringLiteral("parec"), arguments << path);
    started_ = recorder_.waitForStarted();
}

MonitorRecording::~MonitorRecording()
{
    Stop();
}

void MonitorRecording::Stop()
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
    Stop();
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
