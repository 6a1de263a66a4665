#pragma once

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>

class QAudioSink;
class WavStream;

// One open WAV preview on the sound thread: a QAudioSink pulling from a
// WavStream. Made on the owner's thread and handed to the sound thread; every
// call after that runs there. `ended` comes when a play has handed out the
// last sample and the sink has run dry; `failed` when the sink cannot start or
// stops with an error. Destroying it stops and destroys the sink.
class WavSink : public QObject {
    Q_OBJECT
public:
    WavSink(std::unique_ptr<WavStream> stream, const QAudioDevice &device, const QAudioFormat &format);
    ~WavSink() override;

    void play(); // from the first sample
    void suspend();
    void resume();
    void stop();

signals:
    void ended();
    void failed(const QString &reason);

private:
    void stateChanged(QAudio::State state);
    QString StartFailure() const;

    std::unique_ptr<WavStream> stream_;
    QAudioDevice device_;
    QAudioFormat format_;
    std::unique_ptr<QAudioSink> sink_;
    bool told_ = false;     // this play's end or failure has been told
    bool starting_ = false; // inside the sink's start
};
