#pragma once

// A private PulseAudio server with a null sink for the tests that need sound,
// and a recording of the sink's monitor that shows what really came out.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace fixtures {

// One PulseAudio daemon for this test process, private to it: its own
// XDG_RUNTIME_DIR, reached through PULSE_SERVER. Ask for it before anything
// in the process reaches for sound. Every test of the process shares it (Qt
// keeps its connection to the first server for the life of the process).
//
// A guard process started with it ends it, and removes its runtime
// directory, only once this process is gone, however it ended (a normal
// exit, an abort, a kill): the guard waits for the end of a pipe whose only
// writer is this process, so Qt's sound service never sees its server vanish
// while it still runs, and nothing is left behind.
class PrivatePulse {
public:
    static PrivatePulse &Shared();
    PrivatePulse(const PrivatePulse &) = delete;
    PrivatePulse &operator=(const PrivatePulse &) = delete;

    bool started() const { return started_; }
    QString path(const QString &name) const { return runtime_.filePath(name); }
    // Ends the daemon, runs `whileAway` once it is gone, and starts it again
    // (a sound server that restarts under the application). True when it
    // went and came back.
    bool Restart(const std::function<void()> &whileAway = {});

private:
    PrivatePulse();

    QTemporaryDir runtime_;
    bool started_ = false;
};

// Points the process at a sound server that does not exist (before anything
// reached for sound).
void UseNoSoundServer();

// Records the null sink's monitor (16-bit stereo at 44.1 kHz) into a file
// while it lives. With `latencyMs`, the recorder asks the server for pieces
// of about that length, so the file grows while the sound comes out (the
// server's default sends about two seconds at a time). The null sink, while
// nobody asks for less, renders two seconds at a time from the daemon's
// start: the short pieces begin at the end of the block under way, up to two
// seconds after the recording started, and nothing is recorded before.
class MonitorRecording {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    explicit MonitorRecording(const QString &path, int latencyMs = 0);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording &) = delete;
    MonitorRecording &operator=(const MonitorRecording &) = delete;

    bool started() const { return started_; }
    // Ends the recording and gives the loudest sample recorded.
    int Peak();
    // Ends the recording and gives its samples, channels interleaved.
    std::vector<qint16> Samples();

private:
    void stop();

    QString path_;
    QProcess recorder_;
    bool started_ = false;
};

} // namespace fixtures
