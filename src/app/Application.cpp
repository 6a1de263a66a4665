#include "app/Application.h"

#include "app/AppIdentity.h"
#include "app/MainWindow.h"
#include "decode/DecodeProgressWindow.h"
#include "tags/TagEditor.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/core/ApplicationTitle.h"

#include <QApplication>

#include <csignal>

int RunTonewright(int argc, char **argv)
{
    // A write past the file-size limit then fails with its reason ("File too
    // large"), which is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Tonewright"));
    QGuiApplication::setApplicationVersion(AppVersion());
    // Docks and task bars find the desktop entry, and with it the icon, by this.
    QGuiApplication::setDesktopFileName(AppDesktopId());
    QApplication::setWindowIcon(AppIcon());
    MessageBoxPrompter boxes;
    setDefaultPrompter(&boxes);

    // The windows live until the end; only the main window is shown. The
    // encoding progress window and the directory chooser are made anew for
    // each use.
    MainWindow mainForm;
    DecodeProgressWindow decForm(&mainForm); // starts the decoding engine
    mainForm.setDecForm(&decForm);
    TagEditor tagForm(&mainForm);
    mainForm.setTagForm(&tagForm);

    mainForm.show();
    return app.exec();
}
