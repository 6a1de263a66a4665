/*
 * Plays a WAV file for previews. open reads the file into a WavStream, picks a device format,
 * wraps both in a WavSink and adopts it onto the player's SoundThread. play, pause and stop only
 * post calls to that sink and set mode_ at once, so mode_ runs ahead of the device. The sink's
 * ended and failed signals come back queued and are filtered by session_ and mode_.
 */
#include "decode/sound/WavPlayer.h"

#include "decode/sound/SinkReason.h"
#include "decode/sound/WavSink.h"
#include "decode/sound/WavStream.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>
#include <QThread>

namespace {

// The file's own layout as 16-bit samples when the device takes it, else the
// device's rate with the file's channels, else whatever the device prefers.
QAudioFormat FormatFor(const QAudioDevice &device, int channels, int rate)
{
    // E.g. a 44100 Hz stereo file on a device that takes only 48000 Hz gets 48000 Hz, two channels
    // and Int16, which is then handed to the stream through setOutputFormat.
    QAudioFormat wanted;
    wanted.setSampleFormat(QAudioFormat::Int16);
    wanted.setChannelCount(channels);
    wanted.setSampleRate(rate);
    if (device.isFormatSupported(wanted))
        return wanted;
    const QAudioFormat preferred = device.preferredFormat();
    wanted.setSampleRate(preferred.sampleRate());
    if (device.isFormatSupported(wanted))
        return wanted;
    // The preferred format may also differ in channels and sample format, and it may be invalid,
    // which open reports as an error.
    return preferred;
}

} // namespace

WavPlayer::WavPlayer(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("wavplayer"));
}

WavPlayer::~WavPlayer()
{
    close();
    // thread_ goes now: the sink is destroyed on it, then it ends.
}

QString WavPlayer::notOpenText()
{
    return QStringLiteral("No WAV file is open in the player");
}

QString WavPlayer::open()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Closing first bumps session_ and releases the old sink, so a running preview stops before
    // this file is read, and a failed open leaves the mode NotOpen.
    close();
    auto stream = std::make_unique<WavStream>();
    const QString reason = stream->openFile(fileName_);
    if (!reason.isEmpty())
        return reason;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return NoSoundDeviceReason();
    const QAudioFormat format = FormatFor(device, stream->channels(), stream->sampleRate());
    if (!format.isValid())
        return QStringLiteral("the audio output device takes no format this file can be turned into");
    stream->setOutputFormat(format);
    // An atomic shared with the stream, so framesPlayed reads it here without posting to the sound
    // thread.
    progress_ = stream->progress();

    sink_ = new WavSink(std::move(stream), device, format);
    // Each sink's handlers capture the session current at its open. Once close bumps session_,
    // signals still queued from that sink are dropped.
    const quint64 session = ++session_;
    connect(sink_, &WavSink::ended, this, [this, session] {
        // An end counts only while Playing, so one that arrives after a pause or stop leaves the
        // mode as it was set.
        if (session != session_ || mode_ != Mode::Playing)
            return;
        mode_ = Mode::Stopped;
        emit ended();
    });
    connect(sink_, &WavSink::failed, this, [this, session](const QString &reason) {
        // A failure counts in every mode but NotOpen and turns Open, Paused or Stopped into
        // Stopped as well.
        if (session != session_ || mode_ == Mode::NotOpen)
            return;
        mode_ = Mode::Stopped;
        emit failed(reason);
    });
    // Connected before adopt, while the sink is still on this thread; from then on its signals
    // arrive queued across threads.
    thread_.adopt(sink_);
    mode_ = Mode::Open;
    return {};
}

QString WavPlayer::play()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (mode_ == Mode::NotOpen)
        return notOpenText();
    if (mode_ == Mode::Playing)
        return {};
    WavSink *sink = sink_;
    // From Open or Stopped the sink is told to play from the start; only Paused resumes.
    if (mode_ == Mode::Paused)
        thread_.post([sink] { sink->resume(); });
    else
        thread_.post([sink] { sink->play(); });
    mode_ = Mode::Playing;
    return {};
}

QString WavPlayer::pause()
{
    Q_ASSERT(QThread::currentThread() == thread());
    WavSink *sink = sink_;
    switch (mode_) {
    case Mode::NotOpen:
        return notOpenText();
    case Mode::Playing:
        thread_.post([sink] { sink->suspend(); });
        mode_ = Mode::Paused;
        break;
    case Mode::Paused:
        thread_.post([sink] { sink->resume(); });
        mode_ = Mode::Playing;
        break;
    // Before a play or after a stop, pause does nothing and still returns success.
    case Mode::Open:
    case Mode::Stopped:
        break;
    }
    return {};
}

QString WavPlayer::stop()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (mode_ == Mode::NotOpen)
        return notOpenText();
    WavSink *sink = sink_;
    thread_.post([sink] { sink->stop(); });
    mode_ = Mode::Stopped;
    return {};
}

void WavPlayer::close()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (mode_ == Mode::NotOpen)
        return;
    ++session_;
    // The sink is destroyed on the sound thread after the work already posted to it; this side
    // never touches it again.
    thread_.release(sink_);
    sink_ = nullptr;
    progress_.reset();
    mode_ = Mode::NotOpen;
}

qint64 WavPlayer::framesPlayed() const
{
    // Zero when no file is open.
    return progress_ ? progress_->load() : 0;
}
