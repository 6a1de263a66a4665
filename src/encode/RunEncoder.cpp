#include "encode/RunEncoder.h"

#include "encode/core/EncodeFailure.h"

#include "encode/core/ConsoleRunner.h"
#include "encode/EncForm.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderPriority.h"
#include "encode/core/ExistingFile.h"
#include "encode/core/RunFlags.h"
#include "ui/core/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

#include <memory>

EncoderRunOutcome RunEncoder(const QString &program, const QString &source, const QString &mode,
                             const QString &bitrate, const QString &layer,
                             const QString &outputDir, bool alwaysOverwrite, int priorityIndex,
                             const QString &startDir, QWidget *mainWindow)
{
    EncodeRun::EncodeCanceled = false;

    const QString out = Mp3NameFor(source, outputDir);
    if (IsExistingFile(out) && QFileInfo(out) == QFileInfo(source)) {
        // A source whose name already ends in "mp3", written next to itself:
        // overwriting the output would destroy the source.
        ReportEncodeFailure(source, QStringLiteral("the output file would replace the source"));
        return EncoderRunOutcome::NotPrepared;
    }
    if (IsExistingFile(out)) {
        if (!alwaysOverwrite
            && !prompter().confirm(QStringLiteral("The file ") + out
                                   + QStringLiteral(" exists\rDo you want to overwrite ?")))
            return EncoderRunOutcome::Declined;
        QFile::remove(out);
    }

    const std::optional<EncoderKind> kind = RecognizeEncoder(program, startDir);
    if (kind)
        EncodeRun::EncoderKind = *kind;

    EncoderCommandLine line;
    if (kind) {
        if (*kind == EncoderKind::Mf98Enc) {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly)) {
                ReportEncodeFailure(source, QStringLiteral("the file cannot be read (")
                                                     + file.errorString() + QLatin1Char(')'));
                return EncoderRunOutcome::NotPrepared;
            }
            EncodeRun::SourceSizeKB = file.size() / 1024;
            file.close();
        }
        const std::optional<EncoderCommandLine> built = BuildEncoderCommandLine(
            {*kind, program, source, outputDir, mode, bitrate, layer});
        if (!built) {
            ReportEncodeFailure(source, QStringLiteral("the bitrate \"") + bitrate
                                                 + QStringLiteral("\" is not a number"));
            return EncoderRunOutcome::NotPrepared;
        }
        line = *built;
    } else {
        // An unknown program gets the source alone.
        line.application = program + QLatin1Char(' ');
        line.command = QLatin1Char('"') + source + QStringLiteral("\" ");
        line.arguments = {source};
    }

    QThread::Priority priority = QThread::NormalPriority;
    if (const std::optional<QThread::Priority> chosen = EncoderPriorityFor(priorityIndex))
        priority = *chosen;
    else
        prompter().error(QStringLiteral("No priority choosen, using Normal"));

    auto form = std::make_unique<TEncForm>(mainWindow);
    form->encinfile->setText(source);
    form->encoutfile->setText(out);
    form->adjustSize();
    form->PlaceOver(mainWindow);
    form->EncStart->Application = line.application;
    form->EncStart->Command = line.command;
    form->EncStart->Arguments = line.arguments;
    form->EncStart->Priority = priority;
    form->StartAndWait();
    return EncoderRunOutcome::Ran;
}
