#include "convert/core/ConvertRun.h"

#include "batch/core/RunQuestions.h"
#include "convert/core/ConvertWorkspace.h"
#include "decode/core/DecodeRun.h"
#include "encode/core/EncodeRun.h"

#include <QTimer>

#include <algorithm>

ConvertRun::ConvertRun(ConvertJob job, RunQuestions &questions, QObject *parent)
    : FileRun(parent)
    , job_(std::move(job))
    , questions_(questions)
{
    job_.encoder.deleteSource = true;
    job_.encodeOptions.shownSource = job_.source;
}

ConvertRun::~ConvertRun()
{
    if (!ended_)
        questions_.withdraw(this);
    // The stages end before the working directory they use goes.
    encode_.reset();
    decode_.reset();
}

void ConvertRun::start()
{
    QTimer::singleShot(0, this, &ConvertRun::begin);
}

void ConvertRun::cancel()
{
    if (ended_ || cancelled_)
        return;
    cancelled_ = true;
    if (encode_)
        encode_->cancel();
    else if (decode_)
        decode_->cancel();
    else
        QTimer::singleShot(0, this, [this] { finish({RunOutcome::Cancelled, {}}); });
}

void ConvertRun::begin()
{
    if (cancelled_ || ended_)
        return;
    // A fresh directory of this file's own, gone with all it holds when the
    // run ends, whatever its outcome.
    workspace_ = std::make_unique<ConvertWorkspace>();
    if (const QString why = workspace_->make(job_.temporaryDir); !why.isEmpty()) {
        questions_.tell(this,
                        QStringLiteral("Error while decoding\r") + job_.source + QStringLiteral(": ") + why,
                        [this, why] {
                            finish({RunOutcome::Failed, why});
                        });
        return;
    }
    // Always a WAV file, whatever the decoder output format says; the
    // working directory is the run's own, so nothing there is asked about.
    decode_ = std::make_unique<DecodeRun>(job_.source, workspace_->temporaryWavFor(job_.source),
                                          QStringLiteral("wav"), job_.decoderPriority, true, questions_);
    connect(decode_.get(), &FileRun::progressed, this,
            [this](qint64 done, qint64 total) { reportStage(0, done, total); });
    connect(decode_.get(), &FileRun::finished, this, &ConvertRun::decoded);
    emit decodeStarting(decode_.get());
    decode_->start();
}

void ConvertRun::decoded(const RunResult &result)
{
    if (cancelled_ || !result.goOn())
        return finish(cancelled_ && result.goOn() ? RunResult{RunOutcome::Cancelled, {}} : result);
    encode_ = std::make_unique<EncodeRun>(workspace_->temporaryWavFor(job_.source), job_.outputDir,
                                          job_.encoder, job_.startDir, questions_, job_.encodeOptions);
    connect(encode_.get(), &FileRun::progressed, this,
            [this](qint64 done, qint64 total) { reportStage(1, done, total); });
    connect(encode_.get(), &FileRun::finished, this, &ConvertRun::finish);
    emit encodeStarting(encode_.get());
    encode_->start();
}

void ConvertRun::reportStage(int stage, qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    const qint64 part = std::clamp<qint64>(done, 0, total) * kStageUnits / total;
    emit progressed(stage * kStageUnits + part, 2 * kStageUnits);
}

void ConvertRun::finish(const RunResult &result)
{
    if (ended_)
        return;
    ended_ = true;
    // Both stages are over: the working directory and what is left in it go now.
    workspace_.reset();
    emit finished(result);
}
