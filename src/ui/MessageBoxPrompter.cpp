/*
 * Shows each prompt as a modal box over the active window, titled with ApplicationTitle(), after
 * displayText() has turned its line breaks into LF. Every box runs through exec(), which keeps it
 * on open_ while it runs, so dismiss() can close the innermost box from inside a nested event
 * loop.
 */
#include "ui/MessageBoxPrompter.h"
#include "ui/core/ApplicationTitle.h"

#include <QAbstractButton>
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
    // CRLF is replaced first, so a pair becomes one line break rather than two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int MessageBoxPrompter::exec(QDialog &box)
{
    open_.append(&box);
    const int result = box.exec();
    open_.removeAll(&box);
    return result;
}

void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, boxTitle(), displayText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setEscapeButton(QMessageBox::Ok);
    exec(box);
}

void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, boxTitle(), displayText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setEscapeButton(QMessageBox::Ok);
    exec(box);
}

bool MessageBoxPrompter::confirm(const QString &text)
{
    QMessageBox box(QMessageBox::Question, boxTitle(), displayText(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // No is both the default and the escape button, so Enter, Escape and dismiss() all answer No.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    exec(box);
    // Anything but a click on Yes, such as closing the box, counts as No.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

std::optional<QString> MessageBoxPrompter::input(const QString &caption, const QString &prompt,
                                                 const QString &initial)
{
    QInputDialog box(QApplication::activeWindow());
    // The caller's caption, not ApplicationTitle(), titles the input box.
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(initial);
    if (exec(box) != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void MessageBoxPrompter::dismiss()
{
    // A box that was already destroyed reads as null through its QPointer and is dropped from the
    // top.
    while (!open_.isEmpty() && !open_.last())
        open_.removeLast();
    if (open_.isEmpty())
        return;
    QDialog *box = open_.last();
    // A message box is closed by clicking its escape button (OK or No), so confirm() sees No
    // through clickedButton(). Any other dialog, such as the input box, is rejected, and input()
    // then returns no value.
    if (auto *message = qobject_cast<QMessageBox *>(box); message && message->escapeButton())
        message->escapeButton()->click();
    else
        box->reject();
}
