#include "PulseFixtures.h"

#include <QFile>
#include <QtEndian>

#include <cstdlib>

namespace fixtures {

PrivatePulse::PrivatePulse()
{
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + runtime_.filePath("pulse/native")).toLocal8Bit());
    started_ = QProcess::execute(QStringLiteral("pulseaudio"),
                                 {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--load=module-null-sink",
                                  "--load=module-native-protocol-unix"})
               == 0;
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

MonitorRecording::MonitorRecording(const QString &path) : path_(path)
{
    recorder_.start(QStringLiteral("parec"), {"-d", "null.monitor", "--raw", "--format=s16le", "--channels=2",
                                               "--rate=44100", path});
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
    Stop();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    int peak = 0;
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + at))));
    return peak;
}

} // namespace fixtures
