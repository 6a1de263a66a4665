#pragma once

#include "ui/core/Prompter.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A prompter for tests: records every box exactly as asked and answers
// confirmations and input boxes from a script. Installed for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Error, Information, Confirm, Input };
    struct Box {
        Kind kind;
        QString text;    // the box text (the prompt of an input box)
        QString caption; // input boxes only
        bool operator==(const Box &) const = default;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers for the next confirmations (true = Yes) and input boxes
    // (no value = Cancel), used in order. Without a scripted answer a
    // confirmation says No and an input box is cancelled.
    void answerConfirm(bool yes) { confirmAnswers_.append(yes); }
    void answerInput(std::optional<QString> value) { inputAnswers_.append(value); }
    // Runs on every box, after it was recorded (for example to press Cancel
    // in a window while its error box shows). The box counts as open while
    // the hook runs: a hook that waits for events keeps it open meanwhile.
    void onBox(std::function<void(const Box &)> hook) { hook_ = std::move(hook); }

    const QList<Box> &boxes() const { return boxes_; }
    // The boxes closed by dismiss() while open, in order.
    const QList<Box> &dismissed() const { return dismissed_; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    void clear()
    {
        boxes_.clear();
        dismissed_.clear();
    }

    void error(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
    // Closes the innermost box open (one whose hook is running): a
    // confirmation then answers No and an input box is cancelled, whatever
    // the script says.
    void dismiss() override;

private:
    // Records the box and runs the hook; false when the box was dismissed
    // meanwhile.
    bool record(Box box);

    QList<Box> boxes_;
    QList<Box> dismissed_;
    QList<bool> openDismissed_; // one per box open, innermost last
    QList<bool> confirmAnswers_;
    QList<std::optional<QString>> inputAnswers_;
    std::function<void(const Box &)> hook_;
};
