#pragma once

#include "decode/core/SoundBuffer.h"

#include <QAudio>
#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;

// One QAudioSink on the owner's thread that pulls 16-bit samples from a
// SoundBuffer filled by the decoding thread. `played` comes once the buffer is
// finished and the sink has taken its last sample; `failed` when the sink
// cannot start or stops with an error. Destroying it stops and destroys the
// sink (a PulseAudio sink must be gone before the application object is).
class SoundOutput : public QObject {
    Q_OBJECT
public:
    explicit SoundOutput(std::shared_ptr<SoundBuffer> buffer, QObject *parent = nullptr);
    ~SoundOutput() override;

    // Empty when the sink plays (or waits for samples), else the reason.
    QString Start(long sampleRate, int channels);
    void Suspend();
    void Resume();
    const std::shared_ptr<SoundBuffer> &buffer() const { return buffer_; }

signals:
    void played();
    void failed(const QString &reason);

private:
    void StateChanged(QAudio::State state);
    void CheckPlayed();

    std::shared_ptr<SoundBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
    bool told_ = false;
};
