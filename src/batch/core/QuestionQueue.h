#pragma once

#include "batch/core/RunQuestions.h"

#include <QObject>

#include <deque>

// The questions and error boxes of several runs at once, shown one at a time
// in the order asked through prompter(). A box never opens from inside the
// call that asked (that may be a run's signal handler): it opens from a fresh
// turn of the event loop, and the event loop goes on while it is open, so the
// other runs keep working.
//
// withdraw(owner) answers that owner's waiting questions No and acknowledges
// its waiting error boxes at once, without showing them; when the box open now
// is the owner's, it is answered No (acknowledged) at once too and closed
// through prompter().dismiss().
//
// The queue outlives the runs it serves and the box it shows (its owner keeps
// it until the batch has ended).
class QuestionQueue : public QObject, public RunQuestions {
    Q_OBJECT
public:
    explicit QuestionQueue(QObject *parent = nullptr);
    ~QuestionQueue() override;

    void ask(const void *owner, const QString &text, std::function<void(bool yes)> answer) override;
    void tell(const void *owner, const QString &text, std::function<void()> shown) override;
    void withdraw(const void *owner) override;

    // Boxes waiting, not counting the one open.
    int waiting() const { return int(waiting_.size()); }
    bool isShowing() const { return showing_; }

private:
    struct Box {
        const void *owner = nullptr;
        QString text;
        bool question = false;
        std::function<void(bool)> answer; // a box told: called with false
    };
    void enqueue(Box box);
    void showNextSoon();
    void showNext();

    std::deque<Box> waiting_;
    bool showing_ = false;
    bool scheduled_ = false;
    // The box open now; its answer is taken when it is withdrawn.
    Box open_;
};
