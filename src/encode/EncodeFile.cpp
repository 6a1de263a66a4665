#include "encode/EncodeFile.h"

#include "encode/core/EncodeFailure.h"

#include "encode/RunEncoder.h"
#include "encode/core/EncoderCommandLine.h"
#include "encode/core/EncoderProgram.h"
#include "encode/core/ExistingFile.h"
#include "encode/core/Mf98EncRunCopy.h"
#include "queues/core/InputFile.h"
#include "queues/core/PathHelpers.h"
#include "ui/core/ApplicationTitle.h"
#include "ui/core/Prompter.h"

#include <QFile>
#include <QGuiApplication>

namespace {

// The codec list's item that the codec text equals exactly, or none.
std::optional<EncoderKind> ChosenEncoder(const EncoderSettings &settings)
{
    static constexpr EncoderKind kinds[] = {EncoderKind::Mf98Enc, EncoderKind::BladeEnc,
                                            EncoderKind::Plugger};
    for (int i = 0; i < 3 && i < settings.codecItems.size(); ++i) {
        if (settings.codec == settings.codecItems.at(i))
            return kinds[i];
    }
    return std::nullopt;
}

} // namespace

QString EncodeOutputDir(const QString &source, const EncoderSettings &settings)
{
    if (settings.leaveInSource)
        return DirectoryPart(source);
    return settings.outputDir;
}

bool CheckEncodeSettings(const EncoderSettings &settings)
{
    QString message;
    if (settings.mode == QLatin1String("Output mode"))
        message += QStringLiteral("No mode selected\r");
    if (settings.bitrate == QLatin1String("Output bitrate"))
        message += QStringLiteral("No bitrate selected\r");
    if (settings.layer == QLatin1String("MPEG Layer"))
        message += QStringLiteral("No layer selected\r");
    if (message.isEmpty())
        return true;
    message += QStringLiteral("\rGo to the Config -tab and change it");
    prompter().error(message);
    return false;
}

RunResult RunEncode(EncoderKind kind, const QString &program, const QString &source, const QString &outputDir,
                    const EncoderSettings &settings, QWidget *mainWindow, const EncodeRunOptions &options)
{
    const RunResult result =
        RunEncoder(kind, program, source, settings.mode, settings.bitrate, settings.layer, outputDir,
                   settings.alwaysOverwrite, settings.priorityIndex, mainWindow, options);
    // Only a run whose output is published deletes its source: a kept output
    // was not made from it, and a cancelled or failed run has published none.
    if (result.outcome == RunOutcome::Done && settings.deleteSource)
        QFile::remove(source);
    return result;
}

RunResult EncodeFile(const QString &source, const QString &outputDir, const EncoderSettings &settings,
                     const QString &startDir, QWidget *mainWindow, const EncodeRunOptions &options)
{
    SetApplicationTitle(QStringLiteral("Encoding"));

    const std::optional<EncoderKind> kind = ChosenEncoder(settings);
    if (!kind) {
        prompter().error(QStringLiteral("No codec selected"));
        return {RunOutcome::Failed, QStringLiteral("no codec is chosen")};
    }
    if (!CheckEncodeSettings(settings))
        return {RunOutcome::Failed, QStringLiteral("an encoder setting is not chosen")};
    // A named pipe or a device queued as the WAV file would hold the encoder
    // waiting for a writer: it is refused before anything runs.
    if (const QString problem = InputFileProblem(source); !problem.isEmpty()) {
        ReportEncodeFailure(source, problem);
        return {RunOutcome::Failed, problem};
    }

    switch (*kind) {
    case EncoderKind::Mf98Enc: {
        const QString stored = EncoderProgramPath(QStringLiteral("mp3.dll"), startDir);
        if (!IsExistingFile(stored)) {
            prompter().error(QStringLiteral("File ") + UpperAscii(startDir)
                             + QStringLiteral("MP3.DLL not found"));
            return {RunOutcome::Failed, stored + QStringLiteral(" is missing")};
        }
        // Each run has its own copy, in a directory of its own that goes with it.
        QString copyFailure;
        const std::unique_ptr<Mf98EncRunCopy> runCopy =
            Mf98EncRunCopy::Make(stored, Mf98EncRunCopy::CandidateBases(), &copyFailure);
        if (!runCopy) {
            const QString reason = EncoderNotRunReason(stored, copyFailure);
            ReportEncodeFailure(options.shown(source), reason);
            return {RunOutcome::Failed, reason};
        }
        return RunEncode(*kind, runCopy->program(), source, outputDir, settings, mainWindow, options);
    }
    case EncoderKind::BladeEnc:
    case EncoderKind::Plugger: {
        const QString program =
            EncoderProgramPath(*kind == EncoderKind::BladeEnc ? QStringLiteral("bladeenc/bladeenc.exe")
                                                              : QStringLiteral("encoder/plugger.exe"),
                               startDir);
        if (!IsExistingFile(program)) {
            prompter().error(QStringLiteral("File ") + UpperAscii(program) + QStringLiteral(" not found"));
            return {RunOutcome::Failed, program + QStringLiteral(" is missing")};
        }
        return RunEncode(*kind, program, source, outputDir, settings, mainWindow, options);
    }
    }
    return {RunOutcome::Failed, QStringLiteral("no codec is chosen")};
}
