#include "decode/sound/WavSink.h"

#include "decode/sound/SinkReason.h"
#include "decode/sound/WavStream.h"

#include <QAudioSink>

WavSink::WavSink(std::unique_ptr<WavStream> stream, const QAudioDevice &device, const QAudioFormat &format)
    : stream_(std::move(stream))
    , device_(device)
    , format_(format)
{
    // A child, so that it moves to the sound thread with the sink.
    stream_->setParent(this);
}

WavSink::~WavSink()
{
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        sink_.reset();
    }
}

void WavSink::play()
{
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
        sink_.reset();
    }
    stream_->rewind();
    told_ = false;
    sink_ = std::make_unique<QAudioSink>(device_, format_);
    connect(sink_.get(), &QAudioSink::stateChanged, this, &WavSink::stateChanged);
    starting_ = true;
    sink_->start(stream_.get());
    starting_ = false;
    if (told_)
        return; // a start that failed at once has told so through StateChanged
    const QString reason = StartFailure();
    if (!reason.isEmpty()) {
        told_ = true;
        emit failed(reason);
    }
}

void WavSink::suspend()
{
    if (sink_ && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState))
        sink_->suspend();
}

void WavSink::resume()
{
    if (sink_ && sink_->state() == QAudio::SuspendedState)
        sink_->resume();
}

void WavSink::stop()
{
    if (!sink_)
        return;
    sink_->disconnect(this);
    sink_->stop();
    sink_.reset();
}

// Why the sink stopped as it started, or empty while it plays. A sink that
// cannot reach the sound server fails at once with FatalError: no device.
QString WavSink::StartFailure() const
{
    if (sink_->error() == QAudio::FatalError)
        return NoSoundDeviceReason();
    const QString reason = SinkReason(sink_->error());
    if (reason.isEmpty() && sink_->state() == QAudio::StoppedState)
        return SinkReason(QAudio::OpenError);
    return reason;
}

void WavSink::stateChanged(QAudio::State state)
{
    if (told_ || !sink_)
        return;
    if (state == QAudio::StoppedState) {
        const QString reason = starting_ ? StartFailure() : SinkReason(sink_->error());
        if (!reason.isEmpty()) {
            told_ = true;
            emit failed(reason);
        }
        return;
    }
    // The sink reports Idle when it asks for more and gets none.
    if (state == QAudio::IdleState && stream_->atEnd()) {
        told_ = true;
        emit ended();
    }
}
