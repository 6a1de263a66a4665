#pragma once

#include "decode/core/SoundBuffer.h"

#include <QObject>
#include <QString>

#include <memory>

// The engine's side of one sound play: a sink that pulls 16-bit samples from
// a SoundBuffer filled by the decoding thread. Every call returns at once,
// without waiting for the sound device. `played` comes once the buffer is
// finished and the sink has taken its last sample; `failed` when there is no
// sound output device, or the sink cannot start or stops with an error.
// Destroying it closes the buffer and ends the sink.
class SoundPlay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SoundPlay() override = default;

    // Empty when the sink is on its way, else the reason (no device).
    virtual QString start(long sampleRate, int channels) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;

signals:
    void played();
    void failed(const QString &reason);
};

// Where an engine's sound plays come from. The decoding core knows only this
// interface; the sound library implements it, so that an engine that decodes
// to files only (made without one) links and touches no sound output.
class SoundOutputs {
public:
    virtual ~SoundOutputs() = default;
    virtual std::unique_ptr<SoundPlay> make(std::shared_ptr<SoundBuffer> buffer) = 0;
};
