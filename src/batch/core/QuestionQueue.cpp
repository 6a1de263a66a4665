/*
 * Collects the boxes of `ask` and `tell` in one waiting list and shows them one at a time through
 * prompter(), each opened by `showNext` from a fresh event-loop turn that `showNextSoon`
 * schedules. `showing_` keeps a second box from opening while one is up, and `scheduled_` keeps a
 * second turn from being scheduled. `withdraw` pulls an owner's boxes out of the list, and out of
 * `open_`, and answers them No. Each closed box is answered before the next one is scheduled.
 */
#include "batch/core/QuestionQueue.h"

#include "ui/core/Prompter.h"

#include <QTimer>

#include <algorithm>

QuestionQueue::QuestionQueue(QObject *parent)
    : QObject(parent)
{}

// Boxes still waiting are dropped unanswered: their runs, which end before
// the queue that serves them, have gone.
QuestionQueue::~QuestionQueue() = default;

void QuestionQueue::ask(const void *owner, const QString &text, std::function<void(bool yes)> answer)
{
    enqueue({owner, text, true, std::move(answer)});
}

void QuestionQueue::tell(const void *owner, const QString &text, std::function<void()> shown)
{
    // An error box is stored like a question whose answer ignores its value, so `showNext` and
    // `withdraw` handle both kinds alike.
    enqueue({owner, text, false, [shown = std::move(shown)](bool) { shown(); }});
}

void QuestionQueue::enqueue(Box box)
{
    waiting_.push_back(std::move(box));
    showNextSoon();
}

void QuestionQueue::showNextSoon()
{
    if (showing_ || scheduled_ || waiting_.empty())
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        showNext();
    });
}

void QuestionQueue::showNext()
{
    if (showing_ || waiting_.empty())
        return;
    open_ = std::move(waiting_.front());
    waiting_.pop_front();
    showing_ = true;
    const QString text = open_.text;
    // An error box always yields false, and the told callback ignores that value.
    const bool yes = open_.question ? prompter().confirm(text) : (prompter().error(text), false);
    showing_ = false;
    // Withdrawn while open: already answered.
    const std::function<void(bool)> answer = std::exchange(open_.answer, nullptr);
    open_ = {};
    if (answer)
        answer(yes);
    // The answer may have asked again, so the next box is scheduled only after it has run.
    showNextSoon();
}

void QuestionQueue::withdraw(const void *owner)
{
    // Taken out first: an answer may ask again or withdraw again.
    std::deque<Box> withdrawn;
    const auto mine = [owner](const Box &box) { return box.owner == owner; };
    const auto kept =
        std::stable_partition(waiting_.begin(), waiting_.end(), [&](const Box &b) { return !mine(b); });
    std::move(kept, waiting_.end(), std::back_inserter(withdrawn));
    waiting_.erase(kept, waiting_.end());

    std::function<void(bool)> openAnswer;
    // The answer is taken before dismiss(), so when the box's prompter call returns in `showNext`
    // it finds no answer and nothing is answered twice.
    if (showing_ && open_.owner == owner && open_.answer) {
        openAnswer = std::exchange(open_.answer, nullptr);
        prompter().dismiss();
    }
    if (openAnswer)
        openAnswer(false);
    for (Box &box : withdrawn)
        box.answer(false);
}
