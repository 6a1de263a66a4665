#include "encode/RunEncoder.h"

#include "common/PartialName.h"

#include "encode/core/EncodeFailure.h"

#include "encode/core/ConsoleRunner.h"
#include "encode/EncForm.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderPriority.h"
#include "encode/core/ExistingFile.h"
#include "encode/core/OutputAside.h"
#include "encode/core/OutputCheck.h"
#include "queues/core/InputFile.h"
#include "ui/core/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace {

// The run cannot be carried out: its box, and the value that says so.
RunResult Refuse(const QString &source, const QString &reason)
{
    ReportEncodeFailure(source, reason);
    return {RunOutcome::Failed, reason};
}

} // namespace

RunResult RunEncoder(const QString &program, const QString &source, const QString &mode,
                     const QString &bitrate, const QString &layer,
                     const QString &outputDir, bool alwaysOverwrite, int priorityIndex,
                     const QString &startDir, QWidget *mainWindow)
{
    const QString out = Mp3NameFor(source, outputDir);
    // An earlier run that never came back left the old output aside.
    if (const QString why = PutBackAside(out); !why.isEmpty())
        return Refuse(source, QStringLiteral("the file ") + AsideNameFor(out)
                                  + QStringLiteral(", kept aside by an earlier run, could not be put back as ")
                                  + out + QStringLiteral(" (") + why + QLatin1Char(')'));
    if (IsExistingFile(out) && QFileInfo(out) == QFileInfo(source)) {
        // A source whose name already ends in "mp3", written next to itself:
        // overwriting the output would destroy the source.
        return Refuse(source, QStringLiteral("the output file would replace the source"));
    }
    const bool replacing = IsExistingFile(out);
    if (replacing && !alwaysOverwrite
        && !prompter().confirm(QStringLiteral("The file ") + out
                               + QStringLiteral(" exists\rDo you want to overwrite ?")))
        return {RunOutcome::KeptExisting, {}};

    const std::optional<EncoderKind> kind = RecognizeEncoder(program, startDir);
    qint64 sourceSizeKB = 0;

    EncoderCommandLine line;
    // An unknown program is asked for nothing in particular: its output is
    // checked for whole, decodable sound of the source's length alone.
    OutputExpectation expected;
    if (kind) {
        expected = ExpectedOutput(*kind, mode, bitrate, layer);
        if (*kind == EncoderKind::Mf98Enc) {
            QString why;
            QFile file;
            const int fd = OpenInputFile(source, &why);   // a named pipe is refused, never waited for
            if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                return Refuse(source, QStringLiteral("the file cannot be read (")
                                          + (fd < 0 ? why : file.errorString()) + QLatin1Char(')'));
            sourceSizeKB = file.size() / 1024;
            file.close();
        }
        const std::optional<EncoderCommandLine> built = BuildEncoderCommandLine(
            {*kind, program, source, outputDir, mode, bitrate, layer});
        if (!built)
            return Refuse(source, QStringLiteral("the bitrate \"") + bitrate
                                      + QStringLiteral("\" is not a number"));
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

    // The old output stays whole, under another name, until the new one is.
    if (replacing) {
        if (const QString why = SetAside(out); !why.isEmpty())
            return Refuse(source, QStringLiteral("the existing file ") + out
                                      + QStringLiteral(" could not be set aside (") + why
                                      + QLatin1Char(')'));
    }

    auto form = std::make_unique<TEncForm>(mainWindow);
    form->RunKind = kind.value_or(EncoderKind::Mf98Enc);
    form->SourceSizeKB = sourceSizeKB;
    form->encinfile->setText(source);
    form->encoutfile->setText(out);
    form->adjustSize();
    form->PlaceOver(mainWindow);
    form->EncStart->Application = line.application;
    form->EncStart->Command = line.command;
    form->EncStart->Arguments = line.arguments;
    form->EncStart->Priority = priority;
    form->Expected = expected;
    form->StartAndWait();
    const RunResult result = form->outcome();
    form.reset();

    if (result.outcome == RunOutcome::Done) {
        if (const QString why = DropAside(out); !why.isEmpty())
            prompter().error(QStringLiteral("The replaced file ") + out + QStringLiteral(" stays as ")
                             + AsideNameFor(out) + QStringLiteral("\r") + why);
        return result;
    }
    // What a cancelled or failed run left behind is at best a part of the
    // file, under its final name or (a stopped stand-in) its partial one.
    QFile::remove(out);
    QFile::remove(PartialNameFor(out));
    if (const QString why = PutBackAside(out); !why.isEmpty())
        prompter().error(QStringLiteral("The file ") + out + QStringLiteral(" could not be put back; it stays as ")
                         + AsideNameFor(out) + QStringLiteral("\r") + why);
    return result;
}
