#include "decode/sound/SoundSink.h"

#include "decode/sound/SinkReason.h"

#include <QAudioSink>

SoundSink::SoundSink(std::shared_ptr<SoundBuffer> buffer)
    : buffer_(std::move(buffer))
{
    // Emitted on the thread that read or finished the buffer.
    connect(buffer_.get(), &SoundBuffer::drainedOut, this, &SoundSink::checkPlayed, Qt::QueuedConnection);
}

SoundSink::~SoundSink()
{
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        sink_.reset();
    }
    buffer_->closeBuffer();
}

void SoundSink::start(const QAudioDevice &device, const QAudioFormat &format, bool suspended)
{
    if (buffer_->isClosed())
        return; // stopped before the sound thread came to it
    sink_ = std::make_unique<QAudioSink>(device, format);
    connect(sink_.get(), &QAudioSink::stateChanged, this, &SoundSink::stateChanged);
    sink_->start(buffer_.get());
    if (told_)
        return; // a start that failed at once has told so through StateChanged
    QString reason = SinkReason(sink_->error());
    if (reason.isEmpty() && sink_->state() == QAudio::StoppedState)
        reason = SinkReason(QAudio::OpenError);
    if (!reason.isEmpty()) {
        told_ = true;
        emit failed(reason);
        return;
    }
    if (suspended)
        sink_->suspend();
}

void SoundSink::suspend()
{
    if (sink_ && sink_->state() != QAudio::StoppedState && sink_->state() != QAudio::SuspendedState)
        sink_->suspend();
}

void SoundSink::resume()
{
    if (sink_ && sink_->state() == QAudio::SuspendedState)
        sink_->resume();
}

void SoundSink::stateChanged(QAudio::State state)
{
    if (state == QAudio::StoppedState) {
        const QString reason = SinkReason(sink_->error());
        if (!reason.isEmpty() && !told_) {
            told_ = true;
            emit failed(reason);
        }
        return;
    }
    if (state == QAudio::IdleState)
        checkPlayed();
}

// The sink has taken the last sample once the finished buffer is empty and
// the sink has run dry.
void SoundSink::checkPlayed()
{
    if (told_ || !sink_ || !buffer_->drained())
        return;
    if (sink_->state() != QAudio::IdleState)
        return; // it reports Idle when it asks for more and gets none
    told_ = true;
    emit played();
}
