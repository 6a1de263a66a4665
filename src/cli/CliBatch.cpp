/*
 * Runs one command's files through a BatchRunner and reports each outcome to CliOutput. The
 * constructor fills the JobList with the plan's files. It gathers each file's pending ID3v1 tag
 * into tags_, keyed by source, and builds the runner with makeRun as its factory. fileFinished
 * turns each RunResult into a line and the failed_ flag. stop() records a status and cancels, and
 * batchFinished picks the exit status for ended().
 */
#include "cli/CliBatch.h"

#include "batch/core/BatchRunner.h"
#include "batch/core/FileRun.h"
#include "cli/CliOutput.h"
#include "files/core/PathHelpers.h"
#include "tags/core/PendingTags.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

void Override(PendingTagEntry &entry, const TagOverrides &tags)
{
    if (tags.artist)
        entry.artist = *tags.artist;
    if (tags.title)
        entry.title = *tags.title;
    if (tags.album)
        entry.album = *tags.album;
    if (tags.year)
        entry.year = *tags.year;
    if (tags.comment)
        entry.comment = *tags.comment;
    if (tags.genre)
        entry.genre = *tags.genre;
}

} // namespace

// runs_ is built from plan_ and startDir_ after they were moved in. This holds only because both
// are declared before runs_ in the class.
CliBatch::CliBatch(CliPlan plan, QString startDir, CliOutput &output, QObject *parent)
    : QObject(parent)
    , plan_(std::move(plan))
    , startDir_(std::move(startDir))
    , output_(output)
    , runs_(plan_.command, plan_.settings, startDir_, plan_.jobs, [this] { return plan_.files; },
            {[this](const QString &source, const QString &file, const QString &shownAs) {
                 const auto it = tags_.constFind(source);
                 // A source with no entry, as in every decode, gets an empty string here instead
                 // of a tag write.
                 return it == tags_.cend() ? QString() : tagWriter_.write(*it, file, shownAs);
             },
             // A kept file gets no tag: the pending fields leave with the file.
             [this](const QString &source) { tags_.remove(source); }})
{
    for (const QString &file : plan_.files)
        queue_.addFile(file, QFileInfo(file).fileName());
    // Tags are gathered before the runner is made, so every file's entry is in place before any
    // run can ask for it.
    gatherTags();
    runner_ = std::make_unique<BatchRunner>(
        queue_, [this](const QString &source, RunQuestions &questions) { return makeRun(source, questions); },
        plan_.jobs, FailureRule::GoOn);
    // Drops the pending entry as the runner removes a source, so tags_ holds only files still in
    // the batch.
    runner_->setBeforeRemoval([this](const QString &source, const RunResult &) { tags_.remove(source); });
    connect(runner_.get(), &BatchRunner::fileStarted, this,
            [this](int number, const QString &source) { output_.fileStarted(number, source); });
    connect(runner_.get(), &BatchRunner::fileProgressed, this,
            [this](int number, qint64 done, qint64 total) { output_.fileProgressed(number, done, total); });
    connect(runner_.get(), &BatchRunner::fileFinished, this,
            [this](int number, const QString &source, const RunResult &result) {
                fileFinished(source, result, number);
            });
    connect(runner_.get(), &BatchRunner::batchFinished, this, &CliBatch::batchFinished);
}

CliBatch::~CliBatch() = default;

void CliBatch::gatherTags()
{
    if (plan_.command == CliCommand::Decode)
        return;
    for (const QString &file : plan_.files) {
        PendingTagSet set;
        if (plan_.command == CliCommand::Encode)
            AddEncodePendingTags(set, file);
        else
            AddConvertPendingTags(set, tag_, file);
        // The set is fresh for each file, so its one entry sits at index 0. The command line's
        // fields then replace the gathered ones.
        PendingTagEntry entry = set.at(0);
        Override(entry, plan_.tags);
        tags_.insert(file, entry);
    }
}

void CliBatch::start()
{
    output_.begin(int(plan_.files.size()));
    runner_->start();
}

void CliBatch::stop(int status)
{
    // Only the first status counts: a second stop() still cancels but keeps the status already
    // set.
    if (signalStatus_ == 0)
        signalStatus_ = status;
    if (runner_->isRunning())
        runner_->cancel();
}

std::unique_ptr<FileRun> CliBatch::makeRun(const QString &source, RunQuestions &questions)
{
    if (plan_.command == CliCommand::Decode) {
        const QString out = runs_.outputOf(source);
        // Checked before the run creates the output. A dangling symlink counts as existing,
        // because exists() follows links and isSymLink() does not.
        if (!QFileInfo::exists(out) && !QFileInfo(out).isSymLink())
            freshOutputs_.insert(out);
    }
    return runs_.make(source, questions);
}

void CliBatch::fileFinished(const QString &source, const RunResult &result, int number)
{
    const QString out = runs_.outputOf(source);
    const QString shown = ShownPath(source);
    switch (result.outcome) {
    case RunOutcome::Done:
        output_.written(out);
        output_.fileFinished(number, QStringLiteral("done: %1 -> %2").arg(shown, ShownPath(out)), false);
        break;
    case RunOutcome::KeptExisting:
        output_.fileFinished(number, QStringLiteral("kept: %1 exists, left as it was").arg(ShownPath(out)),
                             true);
        break;
    case RunOutcome::Failed:
        failed_ = true;
        output_.fileFinished(number, QStringLiteral("failed: %1: %2").arg(shown, result.reason), true);
        break;
    case RunOutcome::Cancelled:
        // A cancel without stop() came from a question answered no, so it counts as a failure.
        if (signalStatus_ != 0) {
            // A decode stopped midway leaves its part as a shorter file:
            // not where the output was not there before.
            if (plan_.command == CliCommand::Decode && freshOutputs_.contains(out))
                QFile::remove(out);
            output_.fileFinished(number, QStringLiteral("stopped: %1").arg(shown), true);
        } else {
            failed_ = true;
            output_.fileFinished(number, QStringLiteral("not done: %1 (answered no)").arg(shown), true);
        }
        break;
    }
}

void CliBatch::batchFinished()
{
    output_.end();
    // The stop status wins over failures: stop(130) ends with 130 even if a file failed. Otherwise
    // any failed or declined file gives 1.
    emit ended(signalStatus_ != 0 ? signalStatus_ : failed_ ? 1 : 0);
}
