/*
 * Encodes one file synchronously. It sets the application title, builds an EncodeRun whose
 * questions open at once, and shows a progress form over the main window. A local event loop then
 * spins until the run's finished signal quits it, and the run's result is returned.
 */
#include "encode/EncodeFile.h"

#include "encode/EncForm.h"
#include "encode/core/EncodeRun.h"
#include "queues/core/PathHelpers.h"
#include "queues/core/RunQuestions.h"
#include "ui/core/ApplicationTitle.h"

#include <QEventLoop>

RunResult EncodeFile(const QString &source, const QString &outputDir, const EncoderSettings &settings,
                     const QString &startDir, QWidget *mainWindow, const EncodeRunOptions &options)
{
    SetApplicationTitle(QStringLiteral("Encoding"));

    EncodeRun run(source, outputDir, settings, startDir, ImmediateQuestions(), options);
    TEncForm form(mainWindow);
    form.PlaceOver(mainWindow);
    form.Show(&run);
    QEventLoop loop;
    QObject::connect(&run, &FileRun::finished, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    return run.result();
}
