/*
 * Provides one process-wide RunQuestions that answers at once through the application's prompter.
 */
#include "queues/core/RunQuestions.h"

#include "ui/core/Prompter.h"

namespace {

class PrompterQuestions : public RunQuestions {
public:
    void ask(const void *, const QString &text, std::function<void(bool)> answer) override
    {
        answer(prompter().confirm(text));
    }
    void tell(const void *, const QString &text, std::function<void()> shown) override
    {
        prompter().error(text);
        // shown runs only after the error box closes. The owner pointer is ignored, and withdraw
        // has nothing to cancel because every question is answered before ask returns.
        shown();
    }
    void withdraw(const void *) override {}
};

} // namespace

RunQuestions &ImmediateQuestions()
{
    static PrompterQuestions questions;
    return questions;
}
