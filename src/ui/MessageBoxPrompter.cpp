#include "ui/MessageBoxPrompter.h"
#include "ui/core/ApplicationTitle.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QString boxTitle()
{
    return ApplicationTitle();
}

} // namespace

QString MessageBoxPrompter::displayText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox::critical(QApplication::activeWindow(), boxTitle(), displayText(text), QMessageBox::Ok);
}

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), boxTitle(), displayText(text), QMessageBox::Ok);
}

bool MessageBoxPrompter::confirm(const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), boxTitle(), displayText(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

std::optional<QString> MessageBoxPrompter::input(const QString &caption, const QString &prompt,
                                                 const QString &initial)
{
    bool ok = false;
    const QString value =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}
