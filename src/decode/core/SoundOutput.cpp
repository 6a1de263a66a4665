/*
 * Plays the bytes of a SoundBuffer on Qt's default audio output. Start makes a QAudioSink in Int16
 * format that pulls from the buffer. Sink state changes report a stop with an error as `failed`,
 * and an idle sink leads to a check for `played`. CheckPlayed also runs when the buffer reports it
 * drained, and only the later of the two conditions emits. told_ lets at most one of `failed` and
 * `played` be emitted, once. The destructor stops the sink and closes the buffer.
 */
#include "decode/core/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

// An underrun is not an error because the sink then goes idle, and that is how the end of play
// shows.
QString SinkReason(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("The sound output device cannot be opened");
    case QAudio::IOError: return QStringLiteral("The sound output device failed while playing");
    case QAudio::FatalError: return QStringLiteral("The sound output device is not usable");
    case QAudio::NoError:
    case QAudio::UnderrunError: break;
    }
    return {};
}

} // namespace

SoundOutput::SoundOutput(std::shared_ptr<SoundBuffer> buffer, QObject *parent)
    : QObject(parent), buffer_(std::move(buffer))
{
    // Emitted on the thread that read or finished the buffer.
    connect(buffer_.get(), &SoundBuffer::drainedOut, this, &SoundOutput::CheckPlayed, Qt::QueuedConnection);
}

SoundOutput::~SoundOutput()
{
    if (sink_) {
        // Disconnecting first keeps the stop's state change from reaching StateChanged during
        // destruction.
        sink_->disconnect(this);
        sink_->stop();
        sink_.reset();
    }
    // Closing lets a writer that waits for room see that nothing more will be taken.
    buffer_->closeBuffer();
}

QString SoundOutput::Start(long sampleRate, int channels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return QStringLiteral("No sound output device is available");
    QAudioFormat format;
    format.setSampleRate(int(sampleRate));
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(device, format);
    connect(sink_.get(), &QAudioSink::stateChanged, this, &SoundOutput::StateChanged);
    sink_->start(buffer_.get());
    const QString reason = SinkReason(sink_->error());
    // A sink that stopped at once without an error code still gets the words of a device that
    // cannot be opened.
    if (!reason.isEmpty() || sink_->state() == QAudio::StoppedState)
        return reason.isEmpty() ? QStringLiteral("The sound output device cannot be opened") : reason;
    return {};
}

void SoundOutput::Suspend()
{
    if (sink_)
        sink_->suspend();
}

void SoundOutput::Resume()
{
    // Resume acts only on a suspended sink, so it does not restart a stopped or idle one.
    if (sink_ && sink_->state() == QAudio::SuspendedState)
        sink_->resume();
}

void SoundOutput::StateChanged(QAudio::State state)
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
        CheckPlayed();
}

// The sink has taken the last sample once the finished buffer is empty and
// the sink has run dry.
void SoundOutput::CheckPlayed()
{
    // `played` needs the buffer finished and fully read and the sink idle; both the drain and the
    // idle state call this, so whichever comes last emits.
    if (told_ || !sink_ || !buffer_->drained())
        return;
    if (sink_->state() != QAudio::IdleState)
        return;   // it reports Idle when it asks for more and gets none
    told_ = true;
    emit played();
}
