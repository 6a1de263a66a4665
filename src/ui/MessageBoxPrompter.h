#pragma once

#include "ui/core/Prompter.h"

#include <QList>
#include <QPointer>

class QDialog;

// The prompter the application uses: modal QMessageBox and QInputDialog boxes
// over the active window, titled with the application's display name.
class MessageBoxPrompter : public Prompter {
public:
    void error(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
    void dismiss() override;

    // The carriage returns of a box text turned into line breaks for display.
    static QString displayText(const QString &text);

private:
    // Runs the box modally, known to dismiss() while it is open.
    int exec(QDialog &box);

    QList<QPointer<QDialog>> open_; // innermost last
};
