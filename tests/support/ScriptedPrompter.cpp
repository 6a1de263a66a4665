/*
 * A test Prompter that installs itself with setPrompter on construction and sets it to null on
 * destruction. Every box goes through record, which pushes a dismissal flag, runs the hook and
 * then pops the flag. Boxes opened from inside a hook therefore form a stack, and dismiss() marks
 * only the innermost one.
 */
#include "ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter()
{
    setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    setPrompter(nullptr);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList all;
    for (const Box &box : boxes_)
        all.append(box.text);
    return all;
}

QStringList ScriptedPrompter::texts(Kind kind) const
{
    QStringList some;
    for (const Box &box : boxes_)
        if (box.kind == kind)
            some.append(box.text);
    return some;
}

bool ScriptedPrompter::record(Box box)
{
    boxes_.append(box);
    openDismissed_.append(false);
    if (hook_)
        hook_(box);
    const bool dismissed = openDismissed_.takeLast();
    if (dismissed)
        dismissed_.append(box);
    return !dismissed;
}

void ScriptedPrompter::dismiss()
{
    if (!openDismissed_.isEmpty())
        openDismissed_.last() = true;
}

void ScriptedPrompter::error(const QString &text)
{
    record({Kind::Error, text, {}});
}

void ScriptedPrompter::information(const QString &text)
{
    record({Kind::Information, text, {}});
}

bool ScriptedPrompter::confirm(const QString &text)
{
    const bool answered = record({Kind::Confirm, text, {}});
    // The scripted answer is used up even when the box was dismissed. With true queued, a
    // dismissed confirmation returns false, and the next confirmation gets No.
    const bool yes = confirmAnswers_.isEmpty() ? false : confirmAnswers_.takeFirst();
    return answered && yes;
}

std::optional<QString> ScriptedPrompter::input(const QString &caption, const QString &prompt, const QString &)
{
    const bool answered = record({Kind::Input, prompt, caption});
    std::optional<QString> value = inputAnswers_.isEmpty() ? std::nullopt : inputAnswers_.takeFirst();
    return answered ? value : std::nullopt;
}
