#include "app/Application.h"

#include "app/MainForm.h"

#include <QApplication>

int RunTonewright(int argc, char **argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tonewright"));

    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
