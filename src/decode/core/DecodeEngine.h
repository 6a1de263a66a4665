#pragma once

#include "common/OrderedChannel.h"
#include "decode/core/DecodeMessages.h"
#include "decode/core/SoundOutputs.h"

#include <QObject>
#include <QString>

#include <memory>

class DecodeLoop;
class DecodeThread;

// The decoding engine: MPEG audio files (Layers I, II, III; MPEG 1, 2, 2.5)
// decoded by libmpg123 on a thread of its own into a file ("wav:" + path, a
// 16-bit PCM WAV file; "raw:" + path, the same samples as 16-bit signed
// little-endian interleaved values without a header) or, with no output name
// set, to the sound output that the engine was made with (see SoundOutputs;
// an engine made without one plays to no sound and says so as a sound
// failure). The samples
// are those the mpg123 program writes with -w, for a file that keeps one
// format and has no damage (see MpegInput for damage and joined files). Input
// is read as a stream: memory stays flat whatever the file's length.
//
// Commands are called on the thread that owns the engine. Each returns at once
// and is handled on the decoding thread in the order given, except OutputClose,
// which returns once the output file is complete and closed, and Priority,
// which takes effect at once. The decoding thread never waits for another
// process: an input is opened without waiting and read only when it is a
// regular file, so OutputClose, a Cancel's clean-up and the engine's end at
// exit wait only for the command in hand (a chunk of a regular file).
//
// Notifications reach the owner's thread through an ordered channel: in order,
// one at a time, never re-entrantly, also while a handler runs a modal box.
// - notifyInputOpened once InputOpen has opened its input and read its frame
//   headers (a failure is an error instead): the seconds of sound that damage
//   in the file costs (0 when none) and where the first damage lies, in
//   seconds of sound. A Play decodes through the damage and leaves that out.
// - notifyPlayerState on every change of state: 1 when a play starts, 2 on
//   Pause, 0 when a play ends early (Stop, InputClose, a new input or output,
//   a failure), 3 when the whole input has been consumed: in the file, with
//   the file's header telling its length; to the sound output, when the sink
//   has taken the last sample.
// - notifyInputPosition while playing, at most every 20 ms: the input bytes
//   whose samples have been handed out (Offset; to a file, written into it)
//   of the file's size (Range), both halved together until the size fits 32
//   bits; 0 until the first samples are out; Offset equals Range just before
//   state 3.
// - notifyError for every failure, with the side that failed and the reason
//   in plain words (the system's reason where the system gave one). A failure
//   during a play ends it (state 0, no state 3 for that play). An output name
//   stays set after its output failed: Play then does nothing until another
//   OutputOpen or setOutputName("") rather than play to the sound output. A
//   Play without an open input does nothing (its failure was already told).
//   The sound output fails quietly: one error, nothing more.
class DecodeEngine : public QObject {
    Q_OBJECT
public:
    enum PlayerState { StateStopped = 0, StatePlaying = 1, StatePaused = 2, StateEndOfInput = 3 };
    Q_ENUM(PlayerState)
    enum class Failure { Input, Output, Sound }; // which side failed
    Q_ENUM(Failure)

    // Makes the engine (initialises libmpg123, starts its thread); null and a
    // reason when it cannot. `sound` gives its sound plays (previews); an
    // engine for file outputs needs none.
    static std::unique_ptr<DecodeEngine> create(QString *reason, std::unique_ptr<SoundOutputs> sound = {});
    // Stops decoding, closes input and output (a WAV file gets its header),
    // stops and destroys any sound play and its outputs and ends the threads.
    ~DecodeEngine() override;

    // 0 lowest .. 2 normal .. 4 highest: the decoding thread's nice value five
    // steps apart around the owner's. Where the system refuses a value (raising
    // needs a privilege, and so does going back down after lowering), the
    // thread runs at normal, on a fresh thread where that is the only way.
    void priority(int priority);
    // Replaces any open input and reads its frame headers; the next Play
    // starts at its beginning. Only a regular file is opened (a named pipe or
    // a device is refused with an input error), so the decoding thread never
    // waits for a writer.
    void inputOpen(const QString &path);
    void outputOpen(const QString &target); // "wav:" + path or "raw:" + path; creates its part file
    void
    play(); // into the open output, else the sound output when no output name is set; resumes after Pause
    void pause();
    void stop();
    void inputClose();
    // Returns once the file is closed and dealt with: the file of a decode that
    // reached the end of its input takes the name, replacing whatever had it;
    // that of a decode stopped early (Stop, Pause, the engine's end) takes it
    // only when nothing has it; that of a failed decode, or of one that never
    // played, is removed. Until then it lives under its partial name.
    void outputClose();
    void setOutputName(const QString &name); // "" forgets the file output

    // The kernel's id of the decoding thread (for a look at its nice value).
    int decodingThreadId() const { return threadId_; }
    // A sink is playing or paused.
    bool soundActive() const;

signals:
    void notifyInputOpened(double lostSeconds, double damageAtSeconds);
    void notifyPlayerState(int state);
    void notifyInputPosition(quint32 offset, quint32 range);
    void notifyError(DecodeEngine::Failure failure, const QString &reason);

private:
    explicit DecodeEngine(std::unique_ptr<SoundOutputs> sound);
    bool startThread();
    void endThread();
    quint64 send(DecodeCommand::Kind kind, const QString &text = {}, std::shared_ptr<SoundBuffer> sound = {});
    void deliver(DecodeEvent &event);

    void startSound(const std::shared_ptr<SoundBuffer> &buffer, long sampleRate, int channels);
    void soundPlayed();
    void soundFailed(const QString &reason);
    void stopSound();
    void dropRetiredSound();

    std::shared_ptr<OrderedChannel<DecodeEvent>> channel_;
    std::shared_ptr<DecodeLoop> loop_;
    std::unique_ptr<DecodeThread> thread_;
    int threadId_ = 0;
    int normalNice_ = 0;
    // The latest InputOpen: what was posted about an earlier input and not yet
    // delivered is dropped, so that a preview's end never ends a decode.
    quint64 latestInput_ = 0;

    bool fileOutputNamed_ = false;               // mirrors the output name: a Play goes to a file
    std::unique_ptr<SoundOutputs> soundOutputs_; // null: no sound output
    std::shared_ptr<SoundBuffer> soundBuffer_;   // of the current sound play
    std::unique_ptr<SoundPlay> sound_;
    std::unique_ptr<SoundPlay> retiredSound_; // ended from within its own signal; destroyed next turn
    bool soundPaused_ = false;
};
