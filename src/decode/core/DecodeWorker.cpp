#include "decode/core/DecodeWorker.h"

#include <algorithm>

namespace {

// Samples decoded per turn: a few MPEG frames, so commands are seen at once.
constexpr std::size_t kChunkBytes = 32 * 1024;
// The sound buffer holds about this share of a second ahead of the sink.
constexpr int kSoundAheadDivisor = 2;

} // namespace

DecodeWorker::DecodeWorker(Hooks hooks)
    : hooks_(std::move(hooks))
    , chunk_(kChunkBytes)
{}

void DecodeWorker::handle(const DecodeCommand &command)
{
    switch (command.kind) {
    case DecodeCommand::InputOpen: {
        endPlay();
        inputSerial_ = command.serial;
        const QString reason = input_.open(command.text);
        if (!reason.isEmpty()) {
            postError(InputFailed, reason);
            break;
        }
        DecodeEvent opened;
        opened.kind = DecodeEvent::Opened;
        if (input_.damaged()) {
            opened.lostSeconds = input_.lostSeconds();
            opened.damageAt = input_.damageAt();
        }
        post(std::move(opened));
        break;
    }
    case DecodeCommand::OutputOpen:
        endPlay();
        closeOutput();
        outputName_ = command.text;
        outputFailed_ = false;
        openNamedOutput();
        break;
    case DecodeCommand::Play:
        play(command);
        break;
    case DecodeCommand::Pause:
        if (state_ == Playing)
            setState(Paused);
        break;
    case DecodeCommand::Stop:
        endPlay();
        // A stopped decode counts as cut short, even when its input had just ended.
        if (output_.ending() == PcmFileOutput::Ending::Replace)
            output_.setEnding(PcmFileOutput::Ending::KeepIfFree);
        break;
    case DecodeCommand::InputClose:
        endPlay();
        input_.close();
        break;
    case DecodeCommand::OutputClose:
        if (toFile_)
            endPlay();
        closeOutput();
        break;
    case DecodeCommand::SetOutputName:
        if (command.text.isEmpty()) {
            if (toFile_)
                endPlay();
            closeOutput();
        }
        outputName_ = command.text;
        outputFailed_ = false;
        break;
    case DecodeCommand::SoundLost:
        if (!toFile_ && sound_ && sound_ == command.sound)
            endPlay();
        break;
    }
}

void DecodeWorker::play(const DecodeCommand &command)
{
    if (state_ == Playing || !input_.isOpen())
        return;
    const bool toFile = !outputName_.isEmpty();
    if (toFile) {
        // A named output that failed stays failed: never the sound instead.
        if (!output_.isOpen() && !outputFailed_)
            openNamedOutput();
        if (!output_.isOpen())
            return;
    } else if (!command.sound) {
        return;
    }
    if (state_ != Paused && !input_.atStart()) {
        const QString reason = input_.rewind();
        if (!reason.isEmpty()) {
            postError(InputFailed, reason);
            return;
        }
    }
    if (state_ != Paused || toFile != toFile_)
        inputEnded_ = false;
    toFile_ = toFile;
    if (toFile_) {
        sound_.reset();
        if (!output_.hasFormat()) {
            const QString reason = output_.setFormat(input_.sampleRate(), input_.channels());
            if (!reason.isEmpty()) {
                outputFailed_ = true;
                postError(OutputFailed, reason);
                return;
            }
        }
    } else if (command.sound != sound_) {
        sound_ = command.sound;
        soundRequested_ = false;
        pending_.clear();
        pendingStart_ = 0;
    }
    setState(Playing);
    if (toFile_)
        output_.setEnding(PcmFileOutput::Ending::KeepIfFree); // until the input ends
    if (!toFile_ && !soundRequested_) {
        const long bytesPerSecond = input_.sampleRate() * input_.channels() * long(sizeof(qint16));
        sound_->setLimit(std::size_t(std::max(bytesPerSecond / kSoundAheadDivisor, 4096L)));
        hooks_.startSound(sound_, input_.sampleRate(), input_.channels());
        soundRequested_ = true;
    }
    postPosition(false);
}

void DecodeWorker::openNamedOutput()
{
    const OutputTarget target = OutputTarget::parse(outputName_);
    QString reason = target.error;
    if (reason.isEmpty())
        reason = output_.create(target.format, target.path);
    if (reason.isEmpty() && input_.isOpen())
        reason = output_.setFormat(input_.sampleRate(), input_.channels());
    if (!reason.isEmpty()) {
        outputFailed_ = true;
        postError(OutputFailed, reason);
    }
}

// False when the output failed on its last bytes (reported once).
bool DecodeWorker::closeOutput()
{
    if (!output_.isOpen())
        return true;
    const QString reason = output_.close();
    if (!reason.isEmpty() && !outputFailed_) {
        outputFailed_ = true;
        postError(OutputFailed, reason);
    }
    return reason.isEmpty();
}

// Ends the current play, keeping input and output; the next Play starts at
// the beginning of the input.
void DecodeWorker::endPlay()
{
    if (!toFile_) {
        sound_.reset();
        pending_.clear();
        pendingStart_ = 0;
    }
    inputEnded_ = false;
    setState(Stopped);
}

bool DecodeWorker::canWork() const
{
    if (state_ != Playing)
        return false;
    if (toFile_)
        return true;
    if (!sound_ || sound_->isClosed())
        return false; // the owner's command about it follows
    return (pendingStart_ == pending_.size() && !inputEnded_) || sound_->hasRoom();
}

void DecodeWorker::work()
{
    if (toFile_)
        workToFile();
    else
        workToSound();
}

void DecodeWorker::workToFile()
{
    std::size_t got = 0;
    QString reason;
    const MpegInput::Read read = input_.readSamples(chunk_.data(), chunk_.size(), got, &reason);
    if (got > 0) {
        const QString failed =
            output_.Write(reinterpret_cast<const qint16 *>(chunk_.data()), got / sizeof(qint16));
        if (!failed.isEmpty()) {
            outputFailed_ = true;
            postError(OutputFailed, failed);
            endPlay();
            return;
        }
    }
    if (read == MpegInput::Read::Failed) {
        postError(InputFailed, reason);
        endPlay();
        return;
    }
    if (read == MpegInput::Read::End) {
        // Everything on disk and the header up to date before the end is told.
        const QString failed = output_.finish();
        if (!failed.isEmpty()) {
            outputFailed_ = true;
            postError(OutputFailed, failed);
            endPlay();
            return;
        }
        output_.setEnding(PcmFileOutput::Ending::Replace);
        postPosition(true);
        setState(EndOfInput);
        return;
    }
    postPosition(false);
}

void DecodeWorker::workToSound()
{
    if (pendingStart_ < pending_.size()) {
        pendingStart_ += sound_->put(pending_.data() + pendingStart_, pending_.size() - pendingStart_);
        return;
    }
    if (inputEnded_) {
        sound_->finish();
        state_ = EndOfInput; // told by the owner once the sink has played it
        return;
    }
    std::size_t got = 0;
    QString reason;
    const MpegInput::Read read = input_.readSamples(chunk_.data(), chunk_.size(), got, &reason);
    if (read == MpegInput::Read::Failed) {
        postError(InputFailed, reason);
        endPlay();
        return;
    }
    const char *bytes = reinterpret_cast<const char *>(chunk_.data());
    const std::size_t taken = sound_->put(bytes, got);
    pending_.assign(bytes + taken, bytes + got);
    pendingStart_ = 0;
    if (read == MpegInput::Read::End) {
        inputEnded_ = true;
        postPosition(true);
    } else {
        postPosition(false);
    }
}

void DecodeWorker::setState(State state)
{
    if (state == state_)
        return;
    state_ = state;
    DecodeEvent event;
    event.kind = DecodeEvent::State;
    event.state = int(state);
    post(std::move(event));
}

void DecodeWorker::post(DecodeEvent event)
{
    event.input = inputSerial_;
    hooks_.post(std::move(event));
}

void DecodeWorker::postError(Failure failure, const QString &reason)
{
    // The file of a decode whose input failed is not kept, not even a shorter one.
    if (failure == InputFailed)
        output_.setEnding(PcmFileOutput::Ending::Drop);
    DecodeEvent event;
    event.kind = DecodeEvent::Error;
    event.failure = int(failure);
    event.reason = reason;
    post(std::move(event));
}

// Offset and range in bytes of the input, halved together until the range
// fits 32 bits.
void DecodeWorker::postPosition(bool final)
{
    quint64 range = input_.size();
    quint64 offset = final ? range : std::min(input_.consumed(), range);
    if (!final) {
        // The first position past 0 goes at once: the bar moves as soon as
        // sound is out, however short the input.
        const bool firstOut = offset > 0 && !positionOut_;
        if (!firstOut && sincePosition_.isValid() && sincePosition_.elapsed() < PositionIntervalMs)
            return;
        if (hooks_.positionsInFlight && hooks_.positionsInFlight->load() >= MaxPositionsInFlight)
            return;
    }
    positionOut_ = offset > 0;
    while (range > 0xFFFFFFFFull) {
        range >>= 1;
        offset >>= 1;
    }
    if (hooks_.positionsInFlight)
        ++*hooks_.positionsInFlight;
    DecodeEvent event;
    event.kind = DecodeEvent::Position;
    event.offset = quint32(offset);
    event.range = quint32(range);
    post(std::move(event));
    sincePosition_.start();
}
