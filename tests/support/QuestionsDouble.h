#pragma once

#include "batch/core/RunQuestions.h"

#include <QString>
#include <QStringList>

#include <functional>

// A RunQuestions for tests: notes every question and box text, answers each
// question as told (or holds it until withdrawn or answered by the test) and
// closes each box at once.
class QuestionsDouble : public RunQuestions {
public:
    enum class Reply { Yes, No, Hold };
    Reply reply = Reply::No;
    // Runs once a held question is noted (the test acts while it waits).
    std::function<void()> onHeld;

    QStringList asked;
    QStringList told;
    int withdrawals = 0;

    void ask(const void *owner, const QString &text, std::function<void(bool)> answer) override
    {
        asked << text;
        if (reply != Reply::Hold) {
            answer(reply == Reply::Yes);
            return;
        }
        heldOwner_ = owner;
        held_ = std::move(answer);
        if (onHeld)
            onHeld();
    }
    void tell(const void *, const QString &text, std::function<void()> shown) override
    {
        told << text;
        shown();
    }
    void withdraw(const void *owner) override
    {
        ++withdrawals;
        if (held_ && owner == heldOwner_)
            answerHeld(false);
    }

    bool holding() const { return bool(held_); }
    void answerHeld(bool yes)
    {
        auto answer = std::move(held_);
        held_ = nullptr;
        answer(yes);
    }

private:
    const void *heldOwner_ = nullptr;
    std::function<void(bool)> held_;
};
