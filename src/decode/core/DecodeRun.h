#pragma once

#include "batch/core/FileRun.h"
#include "batch/core/RunResult.h"
#include "decode/core/DecodeEngine.h"

#include <QString>

#include <functional>
#include <memory>

class RunQuestions;

// One decode of one MPEG audio file into a WAV or raw file, over a decoding
// engine of its own (made when the decode begins, gone when it ends), so that
// several decodes can run at once. No window: the run asks and tells through
// its RunQuestions, and a view follows it through its signals.
//
// In order: the checks that need no engine (a format chosen and known, an
// output that is not the source, a source that is a regular file); the
// question about an existing output unless alwaysOverwrite (No keeps it:
// KeptExisting); the engine at the priority given (0..4) opens the source and
// reads its frames; damage is asked about before anything is made (No ends
// the run as Cancelled with nothing made or replaced); then the decode into a
// part file that takes the output's name only when whole. An existing output
// stays, byte for byte, until then. A failure is told in one box naming the
// source and the reason ("Error while decoding\r<source>: <reason>"), its
// partial output removed, and ends the run as Failed. Cancel works at every
// stage, a waiting question included; a cancelled decode keeps an existing
// output, and where there was none leaves the part decoded as a valid shorter
// file under the output's name.
class DecodeRun : public FileRun {
    Q_OBJECT
public:
    // `format` is "wav" or "raw" (anything else fails, with its reason).
    DecodeRun(const QString &input, const QString &output, const QString &format, int priority,
              bool alwaysOverwrite, RunQuestions &questions, QObject *parent = nullptr);
    // A decode still running is stopped as by Cancel, without a signal.
    ~DecodeRun() override;

    void start() override;
    void cancel() override;
    QString shownSource() const override { return input_; }
    QString output() const override { return output_; }

    // Whether an existing output is asked about even with alwaysOverwrite (a
    // batch's own output, a queued source); asked when the run starts.
    void setGuard(std::function<bool(const QString &output)> guarded) { guarded_ = std::move(guarded); }

    // The engine of the decode in hand; null before the source is opened and
    // once the decode has ended.
    DecodeEngine *engine() const { return engine_.get(); }

signals:
    // The engine has the source: the decode is under way (progress follows).
    void decodingBegan();
    // The engine is done with this decode and the output dealt with; what
    // remains is the failure's box, if any, and finished().
    void decodingEnded();

private:
    enum class Stage { NotStarted, Checking, Decoding, Telling, Ended };

    void begin();
    void overwriteAnswered(bool yes);
    void open();
    void inputOpened(double lostSeconds, double damageAt);
    void damageAnswered(bool yes);
    void startOutput();
    void PlayerState(int state);
    void engineFailed(DecodeEngine::Failure failure, const QString &reason);
    // Ends the engine's part: the output is named, kept or removed as the
    // engine's rules say (see DecodeEngine::OutputClose).
    void closeEngine(bool stop);
    void fail(const QString &reason);
    void finish(RunOutcome outcome, const QString &reason = {});

    const QString input_;
    const QString output_;
    const QString format_;
    const int priority_;
    const bool alwaysOverwrite_;
    RunQuestions &questions_;
    std::function<bool(const QString &output)> guarded_;

    Stage stage_ = Stage::NotStarted;
    bool asking_ = false;    // a question of this run waits for its answer
    bool cancelled_ = false; // Cancel came; answers count as No
    bool outputOpened_ = false;
    RunResult result_;
    std::unique_ptr<DecodeEngine> engine_;
};
