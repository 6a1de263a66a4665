#include "encode/RunEncoder.h"

#include "encode/EncForm.h"
#include "encode/core/ConsoleRunner.h"
#include "encode/core/EncodeFailure.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderPriority.h"
#include "encode/core/ExistingFile.h"
#include "encode/core/OutputCheck.h"
#include "queues/core/InputFile.h"
#include "queues/core/Leftovers.h"
#include "queues/core/PublishFile.h"
#include "queues/core/StagingDirectory.h"
#include "ui/core/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace {

// The run cannot be carried out: its box, and the value that says so.
RunResult Refuse(const QString &shownSource, const QString &reason)
{
    ReportEncodeFailure(shownSource, reason);
    return {RunOutcome::Failed, reason};
}

} // namespace

RunResult RunEncoder(EncoderKind kind, const QString &program, const QString &source, const QString &mode,
                     const QString &bitrate, const QString &layer, const QString &outputDir,
                     bool alwaysOverwrite, int priorityIndex, QWidget *mainWindow,
                     const EncodeRunOptions &options)
{
    const QString shownSource = options.shown(source);
    const QString out = Mp3NameFor(source, outputDir);
    if (IsExistingFile(out) && QFileInfo(out) == QFileInfo(source)) {
        // A source whose name already ends in "mp3", written next to itself:
        // overwriting the output would destroy the source.
        return Refuse(shownSource, QStringLiteral("the output file would replace the source"));
    }
    const bool replacing = IsExistingFile(out);
    if (replacing && !alwaysOverwrite
        && !prompter().confirm(QStringLiteral("The file ") + out
                               + QStringLiteral(" exists\rDo you want to overwrite ?")))
        return {RunOutcome::KeptExisting, {}};

    qint64 sourceSizeKB = 0;
    if (kind == EncoderKind::Mf98Enc) {
        QString why;
        QFile file;
        const int fd = OpenInputFile(source, &why); // a named pipe is refused, never waited for
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return Refuse(shownSource,
                          QStringLiteral("the file cannot be read (") + (fd < 0 ? why : file.errorString())
                              + QLatin1Char(')'));
        sourceSizeKB = file.size() / 1024;
    }

    // What killed runs left in the output directory goes first (a directory
    // the application was not told of at start-up, nor a browser lists);
    // then the encoder writes into the run's own directory, under the final
    // name.
    TidyLeftovers(outputDir.isEmpty() ? QStringLiteral("./") : outputDir);
    QString why;
    const std::unique_ptr<StagingDirectory> staging = StagingDirectory::Make(outputDir, &why);
    if (!staging)
        return Refuse(shownSource,
                      QStringLiteral("no private directory for the new file could be made in ")
                          + (outputDir.isEmpty() ? QStringLiteral("./") : outputDir) + QStringLiteral(" (")
                          + why + QLatin1Char(')'));
    const QString staged = Mp3NameFor(source, staging->path());

    const OutputExpectation expected = ExpectedOutput(kind, mode, bitrate, layer);
    const std::optional<EncoderCommandLine> line =
        BuildEncoderCommandLine({kind, program, source, staging->path(), mode, bitrate, layer});
    if (!line)
        return Refuse(shownSource,
                      QStringLiteral("the bitrate \"") + bitrate + QStringLiteral("\" is not a number"));

    QThread::Priority priority = QThread::NormalPriority;
    if (const std::optional<QThread::Priority> chosen = EncoderPriorityFor(priorityIndex))
        priority = *chosen;
    else
        prompter().error(QStringLiteral("No priority choosen, using Normal"));

    auto form = std::make_unique<TEncForm>(mainWindow);
    form->RunKind = kind;
    form->SourceSizeKB = sourceSizeKB;
    form->SourceFile = source;
    form->ShownSource = shownSource;
    form->OutputFile = staged;
    form->encinfile->setText(source);
    form->encoutfile->setText(out);
    form->adjustSize();
    form->PlaceOver(mainWindow);
    form->EncStart->Application = line->application;
    form->EncStart->Command = line->command;
    form->EncStart->Arguments = line->arguments;
    form->EncStart->Priority = priority;
    form->Expected = expected;
    form->StartAndWait();
    const RunResult result = form->outcome();
    form.reset();

    // A run that is not done leaves the old file as it was; the staging
    // directory and whatever the encoder left in it go with `staging`.
    if (result.outcome != RunOutcome::Done)
        return result;
    if (options.beforePublish)
        options.beforePublish(staged, out);
    if (const QString failure = PublishFile(staged, out); !failure.isEmpty())
        return Refuse(shownSource,
                      QStringLiteral("the new file could not be given its name ") + out + QStringLiteral(" (")
                          + failure + QLatin1Char(')'));
    return result;
}
