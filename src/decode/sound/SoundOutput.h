#pragma once

#include "decode/core/SoundOutputs.h"

#include <QObject>
#include <QString>

#include <memory>

class SoundSink;
class SoundThread;

// The engine's side of one sound play. The QAudioSink itself lives on the
// engine's sound thread (a SoundSink there) and pulls 16-bit samples from a
// SoundBuffer filled by the decoding thread; every call here returns at once
// without waiting for the sound device. `played` comes once the buffer is
// finished and the sink has taken its last sample; `failed` when there is no
// sound output device, or the sink cannot start or stops with an error.
// Destroying it closes the buffer and has the sink stopped and destroyed on
// the sound thread (the thread's end waits for that).
class SoundOutput : public SoundPlay {
    Q_OBJECT
public:
    SoundOutput(std::shared_ptr<SoundBuffer> buffer, SoundThread &thread, QObject *parent = nullptr);
    ~SoundOutput() override;

    QString start(long sampleRate, int channels) override;
    void suspend() override;
    void resume() override;
    const std::shared_ptr<SoundBuffer> &buffer() const { return buffer_; }

private:
    std::shared_ptr<SoundBuffer> buffer_;
    SoundThread &thread_;
    SoundSink *sink_ = nullptr; // lives on the sound thread; only posted to
    bool suspended_ = false;
};
