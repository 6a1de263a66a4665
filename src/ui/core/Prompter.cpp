#include "ui/core/Prompter.h"

namespace {

// Used only before the application has set its default: shows nothing and
// answers No and Cancel, so that nothing is replaced or deleted unasked.
class RefusingPrompter : public Prompter {
public:
    void error(const QString &) override {}
    void information(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

Prompter *installed = nullptr;
Prompter *fallback = nullptr;

} // namespace

Prompter &prompter()
{
    static RefusingPrompter refusing;
    if (installed)
        return *installed;
    return fallback ? *fallback : refusing;
}

void setPrompter(Prompter *replacement)
{
    installed = replacement;
}

void setDefaultPrompter(Prompter *boxes)
{
    fallback = boxes;
}
