/*
 * Constructs the main window and only sets its fixed title.
 */
#include "app/MainForm.h"

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Marrowfield's Tonewright 1.5"));
}
