#pragma once

#include <QString>
#include <optional>

// Every message box, confirmation and input box of the application goes
// through this interface, so that tests can answer them from a script.
// Texts use a single carriage return as the line break.
class Prompter {
public:
    virtual ~Prompter() = default;

    // Error box with an OK button.
    virtual void error(const QString &text) = 0;
    // Information box with an OK button.
    virtual void information(const QString &text) = 0;
    // Confirmation box with Yes and No buttons; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // Input box with OK and Cancel; no value when cancelled.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt,
                                         const QString &initial) = 0;
    // Closes the box that is open now, if any, as its No, Cancel or OK button
    // would (a confirmation then gives No): a batch whose run is cancelled
    // takes back the question that run asked. With nested boxes, the innermost.
    // A prompter whose boxes return at once has nothing to close.
    virtual void dismiss() {}
};

// The prompter in use: the installed one, else the default.
Prompter &prompter();
// Installs a prompter (not owned); nullptr restores the default.
void setPrompter(Prompter *replacement);
// The default (not owned): the application sets its message-box prompter at
// start-up. Without one, nothing is shown and every question is answered No.
void setDefaultPrompter(Prompter *boxes);
