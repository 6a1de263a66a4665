/*
 * Owner-thread side of the decoder: create() initialises libmpg123, checks that a decoder handle
 * can be made, then builds the engine and starts its thread. Each command goes through send() into
 * the DecodeLoop queue, and its serial is returned. Events from the worker come back through the
 * ordered channel to deliver(), which drops those about an earlier input. A sound play owns a
 * SoundBuffer whose drain callback wakes the loop. The worker asks for a sink through a queued
 * startSound, and a sink that signals played or failed is moved to retiredSound_ and destroyed on
 * the next event-loop turn.
 */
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

std::unique_ptr<DecodeEngine> DecodeEngine::create(QString *reason, std::unique_ptr<SoundOutputs> sound)
{
    // Sets the reason only when the caller gave somewhere to put it, and always yields a null
    // engine.
    const auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return std::unique_ptr<DecodeEngine>();
    };
    int error = mpg123_init();
    if (error != MPG123_OK)
        return fail(QString::fromLatin1(mpg123_plain_strerror(error)));
    // A throwaway handle proves a decoder can be made before any thread exists; it is deleted at
    // once.
    mpg123_handle *probe = mpg123_new(nullptr, &error);
    if (!probe)
        return fail(QString::fromLatin1(mpg123_plain_strerror(error)));
    mpg123_delete(probe);
    std::unique_ptr<DecodeEngine> engine(new DecodeEngine(std::move(sound)));
    // The engine dies with this scope; its destructor finds thread_ null, so endThread returns
    // early.
    if (!engine->startThread())
        return fail(QStringLiteral("The decoding thread cannot be started"));
    return engine;
}

DecodeEngine::DecodeEngine(std::unique_ptr<SoundOutputs> sound)
    : channel_(
        std::make_shared<OrderedChannel<DecodeEvent>>(this, [this](DecodeEvent &event) { deliver(event); }))
    , normalNice_(threadnice::NiceOf(threadnice::CurrentThreadId()))
    , soundOutputs_(std::move(sound))
{
    DecodeWorker::Hooks hooks;
    // The hook holds its own reference to the channel, so posting from the decoding thread does
    // not go through the engine object.
    hooks.post = [channel = channel_](DecodeEvent event) { channel->post(std::move(event)); };
    // Called on the decoding thread; the queued call moves startSound onto the owner's thread.
    hooks.startSound = [this](std::shared_ptr<SoundBuffer> buffer, long rate, int channels) {
        // Dropped by Qt when the engine is gone before it runs.
        QMetaObject::invokeMethod(
            this, [this, buffer, rate, channels] { startSound(buffer, rate, channels); },
            Qt::QueuedConnection);
    };
    loop_ = std::make_shared<DecodeLoop>(std::move(hooks));
}

DecodeEngine::~DecodeEngine()
{
    // Closed first so that no event reaches deliver() while the engine is being torn down.
    channel_->close();
    stopSound();
    retiredSound_.reset();
    soundOutputs_.reset(); // every sink stopped and destroyed first
    endThread();
    loop_.reset(); // closes input and output
}

bool DecodeEngine::startThread()
{
    // Clears the flag endThread left set; otherwise a fresh thread would leave Run at once.
    loop_->retire(false);
    thread_ = std::make_unique<DecodeThread>(loop_);
    thread_->start();
    if (!thread_->isRunning()) {
        thread_.reset();
        return false;
    }
    // Blocks until run() has recorded the kernel id that priority() needs.
    threadId_ = thread_->waitForThreadId();
    return true;
}

void DecodeEngine::endThread()
{
    if (!thread_)
        return;
    // Run returns between two steps; the loop's queue and worker state stay in loop_ for a later
    // thread.
    loop_->retire(true);
    thread_->wait();
    thread_.reset();
}

quint64 DecodeEngine::send(DecodeCommand::Kind kind, const QString &text, std::shared_ptr<SoundBuffer> sound)
{
    Q_ASSERT(QThread::currentThread() == thread());
    DecodeCommand command;
    command.kind = kind;
    command.text = text;
    command.sound = std::move(sound);
    // Serials rise from 1; they tag events through latestInput_ and are what waitUntilDone waits
    // for.
    return loop_->send(std::move(command));
}

void DecodeEngine::priority(int priority)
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
    endThread();
    startThread();
}

void DecodeEngine::inputOpen(const QString &path)
{
    stopSound();
    // From now on, events tagged with a smaller serial are dropped in deliver().
    latestInput_ = send(DecodeCommand::InputOpen, path);
}

void DecodeEngine::outputOpen(const QString &target)
{
    stopSound();
    fileOutputNamed_ = true;
    send(DecodeCommand::OutputOpen, target);
}

void DecodeEngine::play()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (fileOutputNamed_) {
        stopSound();
        send(DecodeCommand::Play);
        return;
    }
    // Resumes only a paused play whose buffer is still open; otherwise the old play is closed and
    // a new buffer is made.
    if (soundPaused_ && soundBuffer_ && !soundBuffer_->isClosed()) {
        if (sound_)
            sound_->resume();
    } else {
        stopSound();
        const std::weak_ptr<DecodeLoop> loop = loop_;
        // The weak pointer keeps the buffer's callback from holding the loop alive, and it does
        // nothing once the loop is gone.
        soundBuffer_ = std::make_shared<SoundBuffer>(kSoundBufferBytes, [loop] {
            if (const auto alive = loop.lock())
                alive->wake();
        });
    }
    soundPaused_ = false;
    send(DecodeCommand::Play, {}, soundBuffer_);
}

void DecodeEngine::pause()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (sound_)
        sound_->suspend();
    // Marked only while a sound play exists, so a paused file decode never makes a later Play
    // resume a sink.
    if (soundBuffer_)
        soundPaused_ = true;
    send(DecodeCommand::Pause);
}

void DecodeEngine::stop()
{
    stopSound();
    send(DecodeCommand::Stop);
}

void DecodeEngine::inputClose()
{
    stopSound();
    send(DecodeCommand::InputClose);
}

void DecodeEngine::outputClose()
{
    // Blocks the owner until the decoding thread has handled OutputClose and every command queued
    // before it.
    loop_->waitUntilDone(send(DecodeCommand::OutputClose));
}

void DecodeEngine::setOutputName(const QString &name)
{
    fileOutputNamed_ = !name.isEmpty();
    send(DecodeCommand::SetOutputName, name);
}

bool DecodeEngine::soundActive() const
{
    return sound_ != nullptr;
}

void DecodeEngine::deliver(DecodeEvent &event)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Counts Position events posted but not yet delivered; it is decremented before the staleness
    // check, so dropped ones count too.
    if (event.kind == DecodeEvent::Position)
        --loop_->positionsInFlight;
    if (event.input < latestInput_)
        return; // about an input that has been replaced since
    switch (event.kind) {
    case DecodeEvent::State:
        emit notifyPlayerState(event.state);
        break;
    case DecodeEvent::Position:
        emit notifyInputPosition(event.offset, event.range);
        break;
    case DecodeEvent::Error:
        emit notifyError(Failure(event.failure), event.reason);
        break;
    case DecodeEvent::Opened:
        emit notifyInputOpened(event.lostSeconds, event.damageAt);
        break;
    }
}

// The decoding thread has the format of a sound play: a sink for it, unless
// the play has been stopped or replaced meanwhile.
void DecodeEngine::startSound(const std::shared_ptr<SoundBuffer> &buffer, long sampleRate, int channels)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Ignores a format for a replaced or closed buffer, or one arriving when a sink already
    // exists.
    if (buffer != soundBuffer_ || buffer->isClosed() || sound_)
        return;
    if (!soundOutputs_) {
        soundFailed(QStringLiteral("This decoder has no sound output"));
        return;
    }
    sound_ = soundOutputs_->make(buffer);
    connect(sound_.get(), &SoundPlay::played, this, &DecodeEngine::soundPlayed);
    connect(sound_.get(), &SoundPlay::failed, this, &DecodeEngine::soundFailed);
    // An empty reason means the sink started.
    const QString reason = sound_->start(sampleRate, channels);
    if (!reason.isEmpty()) {
        soundFailed(reason);
        return;
    }
    // A Pause that came before the format reached the owner still holds: the new sink starts
    // suspended.
    if (soundPaused_)
        sound_->suspend();
}

void DecodeEngine::soundPlayed()
{
    DecodeEvent event;
    event.kind = DecodeEvent::State;
    event.state = StateEndOfInput;
    event.input = latestInput_;
    // Tagged with the current input, so deliver() passes it on as state 3.
    channel_->post(std::move(event));
    // The input stays open until InputClose; the sink goes now.
    retiredSound_ = std::move(sound_);
    soundBuffer_.reset();
    soundPaused_ = false;
    QTimer::singleShot(0, this, &DecodeEngine::dropRetiredSound);
}

void DecodeEngine::soundFailed(const QString &reason)
{
    DecodeEvent event;
    event.kind = DecodeEvent::Error;
    event.failure = int(Failure::Sound);
    event.reason = reason;
    event.input = latestInput_;
    channel_->post(std::move(event));
    // A local copy outlives the reset below, so the same buffer is closed and named in SoundLost.
    const std::shared_ptr<SoundBuffer> lost = soundBuffer_;
    if (lost)
        lost->closeBuffer();
    retiredSound_ = std::move(sound_);
    soundBuffer_.reset();
    soundPaused_ = false;
    QTimer::singleShot(0, this, &DecodeEngine::dropRetiredSound);
    send(DecodeCommand::SoundLost, {}, lost);
}

void DecodeEngine::stopSound()
{
    Q_ASSERT(QThread::currentThread() == thread());
    sound_.reset();
    // Closing the buffer makes the worker stop filling it and makes later isClosed checks in
    // play() and startSound() refuse it.
    if (soundBuffer_)
        soundBuffer_->closeBuffer();
    soundBuffer_.reset();
    soundPaused_ = false;
}

void DecodeEngine::dropRetiredSound()
{
    retiredSound_.reset();
}
