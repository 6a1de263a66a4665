#pragma once

#include <QString>

#include <functional>

// Where a file's run puts its questions and its error boxes. A batch owns one
// (batch/core/QuestionQueue.h) and shows them one at a time, in the order
// asked.
//
// Each call returns at once or after answering; the answer (or, for tell,
// the acknowledgement) is called exactly once, on the run's thread, possibly
// before the call returns. withdraw() takes back what `owner` still has
// waiting (the run was cancelled): a question waiting or open is answered No,
// an open box is closed.
class RunQuestions {
public:
    virtual ~RunQuestions() = default;

    // A Yes/No question; answer(true) for Yes.
    virtual void ask(const void *owner, const QString &text, std::function<void(bool yes)> answer) = 0;
    // An error box; shown() once the user has closed it.
    virtual void tell(const void *owner, const QString &text, std::function<void()> shown) = 0;
    virtual void withdraw(const void *owner) = 0;
};
