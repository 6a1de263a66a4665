#pragma once

#include "decode/core/SoundBuffer.h"

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;

// The engine's sound play on the sound thread: a QAudioSink pulling 16-bit
// samples from a SoundBuffer the decoding thread fills. Made on the owner's
// thread and handed to the sound thread; every call after that runs there.
// `played` comes once the buffer is finished and the sink has taken its last
// sample; `failed` when the sink cannot start or stops with an error.
// Destroying it stops and destroys the sink.
class SoundSink : public QObject {
    Q_OBJECT
public:
    explicit SoundSink(std::shared_ptr<SoundBuffer> buffer);
    ~SoundSink() override;

    void start(const QAudioDevice &device, const QAudioFormat &format, bool suspended);
    void suspend();
    void resume();

signals:
    void played();
    void failed(const QString &reason);

private:
    void stateChanged(QAudio::State state);
    void checkPlayed();

    std::shared_ptr<SoundBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
    bool told_ = false;
};
