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
    // in a window while its error box shows).
    void onBox(std::function<void(const Box &)> hook) { hook_ = std::move(hook); }

    const QList<Box> &boxes() const { return boxes_; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    void clear() { boxes_.clear(); }

    void error(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;

private:
    void record(Box box);

    QList<Box> boxes_;
    QList<bool> confirmAnswers_;
    QList<std::optional<QString>> inputAnswers_;
    std::function<void(const Box &)> hook_;
};
