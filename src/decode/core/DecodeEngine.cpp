#include "decode/core/DecodeEngine.h"

#include "decode/core/DecodeLoop.h"
#include "decode/core/SoundBuffer.h"
#include "decode/core/SoundOutputs.h"
#include "decode/core/ThreadNice.h"

#include <QTimer>

#include <mpg123.h>

namespace {

// Room of a sound buffer; each play uses half a second of it at most.
constexpr std::size_t kSoundBufferBytes = 256 * 1024;

} // namespace

std::unique_ptr<DecodeEngine> DecodeEngine::Create(QString *reason, std::unique_ptr<SoundOutputs> sound)
{
    const auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return std::unique_ptr<DecodeEngine>();
    };
    int error = mpg123_init();
    if (error != MPG123_OK)
        return fail(QString::fromLatin1(mpg123_plain_strerror(error)));
    mpg123_handle *probe = mpg123_new(nullptr, &error);
    if (!probe)
        return fail(QString::fromLatin1(mpg123_plain_strerror(error)));
    mpg123_delete(probe);
    std::unique_ptr<DecodeEngine> engine(new DecodeEngine(std::move(sound)));
    if (!engine->StartThread())
        return fail(QStringLiteral("The decoding thread cannot be started"));
    return engine;
}

DecodeEngine::DecodeEngine(std::unique_ptr<SoundOutputs> sound)
    : channel_(
        std::make_shared<OrderedChannel<DecodeEvent>>(this, [this](DecodeEvent &event) { Deliver(event); }))
    , normalNice_(threadnice::NiceOf(threadnice::CurrentThreadId()))
    , soundOutputs_(std::move(sound))
{
    DecodeWorker::Hooks hooks;
    hooks.post = [channel = channel_](DecodeEvent event) { channel->post(std::move(event)); };
    hooks.startSound = [this](std::shared_ptr<SoundBuffer> buffer, long rate, int channels) {
        // Dropped by Qt when the engine is gone before it runs.
        QMetaObject::invokeMethod(
            this, [this, buffer, rate, channels] { StartSound(buffer, rate, channels); },
            Qt::QueuedConnection);
    };
    loop_ = std::make_shared<DecodeLoop>(std::move(hooks));
}

DecodeEngine::~DecodeEngine()
{
    channel_->close();
    StopSound();
    retiredSound_.reset();
    soundOutputs_.reset(); // every sink stopped and destroyed first
    EndThread();
    loop_.reset(); // closes input and output
}

bool DecodeEngine::StartThread()
{
    loop_->Retire(false);
    thread_ = std::make_unique<DecodeThread>(loop_);
    thread_->start();
    if (!thread_->isRunning()) {
        thread_.reset();
        return false;
    }
    threadId_ = thread_->WaitForThreadId();
    return true;
}

void DecodeEngine::EndThread()
{
    if (!thread_)
        return;
    loop_->Retire(true);
    thread_->wait();
    thread_.reset();
}

quint64 DecodeEngine::Send(DecodeCommand::Kind kind, const QString &text, std::shared_ptr<SoundBuffer> sound)
{
    Q_ASSERT(QThread::currentThread() == thread());
    DecodeCommand command;
    command.kind = kind;
    command.text = text;
    command.sound = std::move(sound);
    return loop_->Send(std::move(command));
}

void DecodeEngine::Priority(int priority)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!thread_)
        return;
    if (threadnice::SetNice(threadId_, threadnice::NiceForPriority(priority, normalNice_)))
        return;
    if (threadnice::SetNice(threadId_, normalNice_))
        return;
    // Back down from a lowered priority needs the same privilege as going up:
    // a fresh thread starts at normal and carries on where this one stopped.
    EndThread();
    StartThread();
}

void DecodeEngine::InputOpen(const QString &path)
{
    StopSound();
    latestInput_ = Send(DecodeCommand::InputOpen, path);
}

void DecodeEngine::OutputOpen(const QString &target)
{
    StopSound();
    fileOutputNamed_ = true;
    Send(DecodeCommand::OutputOpen, target);
}

void DecodeEngine::Play()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (fileOutputNamed_) {
        StopSound();
        Send(DecodeCommand::Play);
        return;
    }
    if (soundPaused_ && soundBuffer_ && !soundBuffer_->isClosed()) {
        if (sound_)
            sound_->Resume();
    } else {
        StopSound();
        const std::weak_ptr<DecodeLoop> loop = loop_;
        soundBuffer_ = std::make_shared<SoundBuffer>(kSoundBufferBytes, [loop] {
            if (const auto alive = loop.lock())
                alive->Wake();
        });
    }
    soundPaused_ = false;
    Send(DecodeCommand::Play, {}, soundBuffer_);
}

void DecodeEngine::Pause()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (sound_)
        sound_->Suspend();
    if (soundBuffer_)
        soundPaused_ = true;
    Send(DecodeCommand::Pause);
}

void DecodeEngine::Stop()
{
    StopSound();
    Send(DecodeCommand::Stop);
}

void DecodeEngine::InputClose()
{
    StopSound();
    Send(DecodeCommand::InputClose);
}

void DecodeEngine::OutputClose()
{
    loop_->WaitUntilDone(Send(DecodeCommand::OutputClose));
}

void DecodeEngine::SetOutputName(const QString &name)
{
    fileOutputNamed_ = !name.isEmpty();
    Send(DecodeCommand::SetOutputName, name);
}

bool DecodeEngine::soundActive() const
{
    return sound_ != nullptr;
}

void DecodeEngine::Deliver(DecodeEvent &event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (event.kind == DecodeEvent::Position)
        --loop_->positionsInFlight;
    if (event.input < latestInput_)
        return; // about an input that has been replaced since
    switch (event.kind) {
    case DecodeEvent::State:
        emit OnNotifyPlayerState(event.state);
        break;
    case DecodeEvent::Position:
        emit OnNotifyInputPosition(event.offset, event.range);
        break;
    case DecodeEvent::Error:
        emit OnNotifyError(Failure(event.failure), event.reason);
        break;
    case DecodeEvent::Opened:
        emit OnNotifyInputOpened(event.lostSeconds, event.damageAt);
        break;
    }
}

// The decoding thread has the format of a sound play: a sink for it, unless
// the play has been stopped or replaced meanwhile.
void DecodeEngine::StartSound(const std::shared_ptr<SoundBuffer> &buffer, long sampleRate, int channels)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (buffer != soundBuffer_ || buffer->isClosed() || sound_)
        return;
    if (!soundOutputs_) {
        SoundFailed(QStringLiteral("This decoder has no sound output"));
        return;
    }
    sound_ = soundOutputs_->Make(buffer);
    connect(sound_.get(), &SoundPlay::played, this, &DecodeEngine::SoundPlayed);
    connect(sound_.get(), &SoundPlay::failed, this, &DecodeEngine::SoundFailed);
    const QString reason = sound_->Start(sampleRate, channels);
    if (!reason.isEmpty()) {
        SoundFailed(reason);
        return;
    }
    if (soundPaused_)
        sound_->Suspend();
}

void DecodeEngine::SoundPlayed()
{
    DecodeEvent event;
    event.kind = DecodeEvent::State;
    event.state = StateEndOfInput;
    event.input = latestInput_;
    channel_->post(std::move(event));
    // The input stays open until InputClose; the sink goes now.
    retiredSound_ = std::move(sound_);
    soundBuffer_.reset();
    soundPaused_ = false;
    QTimer::singleShot(0, this, &DecodeEngine::DropRetiredSound);
}

void DecodeEngine::SoundFailed(const QString &reason)
{
    DecodeEvent event;
    event.kind = DecodeEvent::Error;
    event.failure = int(Failure::Sound);
    event.reason = reason;
    event.input = latestInput_;
    channel_->post(std::move(event));
    const std::shared_ptr<SoundBuffer> lost = soundBuffer_;
    if (lost)
        lost->closeBuffer();
    retiredSound_ = std::move(sound_);
    soundBuffer_.reset();
    soundPaused_ = false;
    QTimer::singleShot(0, this, &DecodeEngine::DropRetiredSound);
    Send(DecodeCommand::SoundLost, {}, lost);
}

void DecodeEngine::StopSound()
{
    Q_ASSERT(QThread::currentThread() == thread());
    sound_.reset();
    if (soundBuffer_)
        soundBuffer_->closeBuffer();
    soundBuffer_.reset();
    soundPaused_ = false;
}

void DecodeEngine::DropRetiredSound()
{
    retiredSound_.reset();
}
