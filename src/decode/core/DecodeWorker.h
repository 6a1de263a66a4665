#pragma once

#include "decode/core/DecodeMessages.h"
#include "decode/core/MpegInput.h"
#include "decode/core/PcmFileOutput.h"

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What the decoding thread does with the engine's commands: one input, one
// file output or the sound output, and the player state. Only the decoding
// thread touches it. Handle takes one command; while playing, Work decodes one
// chunk (or hands waiting samples to the sound buffer), so that the thread
// looks at its commands between chunks.
//
// Notifications go out through `post`: an opened event for every input opened
// (with what its damage costs), a state event on every change of the player
// state, positions (of the samples handed out, MpegInput::consumed) at most
// every 20 ms and while no more than a few wait for delivery (the first one
// past 0 at once, a final one always, before the end of input), and an error
// event for every failure, after which that play ends (state 0, never 3).
// Playing to the sound output, the end of input is not announced here: the
// owner announces it when the sink has taken the last sample.
class DecodeWorker {
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2, EndOfInput = 3 };
    enum Failure { InputFailed = 0, OutputFailed = 1 };

    struct Hooks {
        std::function<void(DecodeEvent)> post;
        // Asks the owner to start a sink for `buffer` at the given format.
        std::function<void(std::shared_ptr<SoundBuffer>, long, int)> startSound;
        std::atomic<int> *positionsInFlight = nullptr;
    };

    explicit DecodeWorker(Hooks hooks);

    void handle(const DecodeCommand &command);
    bool canWork() const; // something to do without a command
    void work();

    static constexpr int MaxPositionsInFlight = 4;
    static constexpr int PositionIntervalMs = 20;

private:
    void play(const DecodeCommand &command);
    void openNamedOutput();
    bool closeOutput();
    void endPlay();
    void workToFile();
    void workToSound();
    void setState(State state);
    void post(DecodeEvent event); // stamped with the input it is about
    void postError(Failure failure, const QString &reason);
    void postPosition(bool final);

    Hooks hooks_;
    MpegInput input_;
    PcmFileOutput output_;
    QString outputName_;        // as set by OutputOpen or SetOutputName
    bool outputFailed_ = false; // the named output could not be made or written
    quint64 inputSerial_ = 0;   // of the InputOpen that opened the input
    State state_ = Stopped;
    bool toFile_ = false; // the current play goes to the file output
    std::shared_ptr<SoundBuffer> sound_;
    bool soundRequested_ = false; // the owner was asked for a sink for sound_
    std::vector<unsigned char> chunk_;
    std::vector<char> pending_; // decoded samples the sound buffer had no room for
    std::size_t pendingStart_ = 0;
    bool inputEnded_ = false; // the sound play decoded its last samples
    QElapsedTimer sincePosition_;
    bool positionOut_ = false; // the last position posted was past 0
};
