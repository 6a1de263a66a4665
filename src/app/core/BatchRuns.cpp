/*
 * Builds each queued file's run for a batch and keeps track of what the batch produced. make picks
 * the encode, decode or convert builder by the batch's kind. Each builder names its output with
 * the shared name rules and wires in the guard that asks BatchOutputs whether an output must be
 * asked about. It also connects the run's finished signal so the output is noted. beforeRemoval
 * later uses the guard answer recorded during the run to decide whether a kept output gets its
 * tags, and then drops the pending tags.
 */
#include "app/core/BatchRuns.h"

#include "batch/core/RunQuestions.h"
#include "convert/core/ConvertRun.h"
#include "decode/core/DecodeRun.h"
#include "decode/core/DecoderPriority.h"
#include "encode/core/EncodeOutputDir.h"
#include "encode/core/EncodeRun.h"
#include "encode/core/EncoderCommandLine.h"
#include "files/core/PathHelpers.h"

QString EncodeOutputPath(const QString &source, const EncoderSettings &settings)
{
    // The encoder's output directory depends on the source as well as the settings; Mp3NameFor
    // gives the file name within it.
    return Mp3NameFor(source, EncodeOutputDir(source, settings));
}

QString DecodeOutputPath(const QString &source, const DecoderSettings &settings)
{
    // The directory and name are joined as plain text, so the name lands inside the directory only
    // when outputDir ends with a separator.
    return settings.outputDir + OutputFileName(source, settings.format);
}

QString ConvertOutputPath(const QString &source, const ConverterSettings &settings)
{
    // A conversion always names an MP3 output, whatever the decoder format.
    return settings.outputDir + OutputFileName(source, QStringLiteral("mp3"));
}

BatchRuns::BatchRuns(WorkingPage kind, Settings settings, QString startDir, int filesAtOnce,
                     std::function<QStringList()> queuedSources, QueuedPendingTags tags)
    : kind_(kind)
    , settings_(std::move(settings))
    , startDir_(std::move(startDir))
    // Every core already has a file of its own when several run at once.
    , checkThreads_(filesAtOnce > 1 ? 1 : EncodeRunOptions{}.checkThreads)
    , tags_(std::move(tags))
    , made_(std::move(queuedSources))
{}

BatchRuns::~BatchRuns() = default;

QString BatchRuns::outputOf(const QString &source) const
{
    switch (kind_) {
    case WorkingPage::Encode:
        return EncodeOutputPath(source, settings_.encoder);
    case WorkingPage::Decode:
        return DecodeOutputPath(source, settings_.decoder);
    case WorkingPage::Convert:
        return ConvertOutputPath(source, settings_.converter);
    }
    // Reached only for a kind outside the enum.
    return {};
}

std::unique_ptr<FileRun> BatchRuns::make(const QString &source, RunQuestions &questions)
{
    switch (kind_) {
    case WorkingPage::Encode:
        return makeEncode(source, questions);
    case WorkingPage::Decode:
        return makeDecode(source, questions);
    case WorkingPage::Convert:
        return makeConvert(source, questions);
    }
    return nullptr;
}

void BatchRuns::noteOutput(FileRun &run, const QString &out)
{
    // The run is the connection's context, so no note is made if the run is destroyed before it
    // finishes. The lambda captures this, so the BatchRuns must outlive the run.
    QObject::connect(&run, &FileRun::finished, &run,
                     [this, out](const RunResult &result) { made_.note(out, result); });
}

EncodeRunOptions BatchRuns::encodeOptions(const QString &source, RunQuestions &questions)
{
    // Starting at false means beforeRemoval finds false for a run whose guard was never asked.
    guardedAtStart_.insert(source, false);
    EncodeRunOptions options;
    options.checkThreads = checkThreads_;
    // The guard is asked with the final path once the run knows it, and the answer is kept for
    // beforeRemoval.
    options.guarded = [this, source](const QString &finalPath) {
        const bool guarded = made_.isGuarded(finalPath, source);
        guardedAtStart_[source] = guarded;
        return guarded;
    };
    if (tags_.write) {
        // questions is captured by reference, so that RunQuestions must outlive the run. A failed
        // tag write only tells the user, because the hook cannot stop the publish.
        options.beforePublish = [this, source, &questions](const QString &staged, const QString &finalPath) {
            if (const QString failure = tags_.write(source, staged, finalPath); !failure.isEmpty())
                questions.tell(nullptr, failure, [] {});
        };
    }
    return options;
}

std::unique_ptr<FileRun> BatchRuns::makeEncode(const QString &source, RunQuestions &questions)
{
    // This path is the one noted among the batch's outputs when the run finishes.
    const QString out = EncodeOutputPath(source, settings_.encoder);
    auto run =
        std::make_unique<EncodeRun>(source, EncodeOutputDir(source, settings_.encoder), settings_.encoder,
                                    startDir_, questions, encodeOptions(source, questions));
    noteOutput(*run, out);
    return run;
}

std::unique_ptr<FileRun> BatchRuns::makeDecode(const QString &source, RunQuestions &questions)
{
    const DecoderSettings &settings = settings_.decoder;
    const QString out = DecodeOutputPath(source, settings);
    auto run =
        std::make_unique<DecodeRun>(source, out, settings.format, DecoderPriority(settings.priorityIndex),
                                    settings.alwaysOverwrite, questions);
    // Whether the output is one the batch guards is asked as the run starts.
    run->setGuard([this](const QString &output) { return made_.isGuarded(output); });
    noteOutput(*run, out);
    return run;
}

std::unique_ptr<FileRun> BatchRuns::makeConvert(const QString &source, RunQuestions &questions)
{
    const QString out = ConvertOutputPath(source, settings_.converter);
    ConvertJob job;
    job.source = source;
    job.temporaryDir = settings_.converter.temporaryDir;
    job.outputDir = settings_.converter.outputDir;
    job.output = out;
    // The decode stage takes its priority from the decoder settings, and the encode stage takes
    // the whole encoder settings.
    job.decoderPriority = DecoderPriority(settings_.decoder.priorityIndex);
    job.encoder = settings_.encoder;
    job.startDir = startDir_;
    // The conversion's encode stage gets the same guard and tag hooks as a plain encode of this
    // source.
    job.encodeOptions = encodeOptions(source, questions);
    auto run = std::make_unique<ConvertRun>(std::move(job), questions);
    noteOutput(*run, out);
    return run;
}

void BatchRuns::beforeRemoval(const QString &source, const RunResult &result, RunQuestions &questions)
{
    // take removes the entry, so a source queued again starts fresh, and a source with no entry
    // gives false.
    const bool guarded = guardedAtStart_.take(source);
    // A kept output gets the file's tags, unless it is a file the batch guards.
    if (tags_.write && result.outcome == RunOutcome::KeptExisting && !guarded) {
        const QString out = outputOf(source);
        // For a kept output, the file written and the name shown are the same path.
        if (const QString failure = tags_.write(source, out, out); !failure.isEmpty())
            questions.tell(nullptr, failure, [] {});
    }
    // Pending tags are dropped for every leaving source, whether it was done or kept.
    if (tags_.drop)
        tags_.drop(source);
}
