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

void ScriptedPrompter::record(Box box)
{
    boxes_.append(box);
    if (hook_)
        hook_(box);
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
    record({Kind::Confirm, text, {}});
    return confirmAnswers_.isEmpty() ? false : confirmAnswers_.takeFirst();
}

std::optional<QString> ScriptedPrompter::input(const QString &caption, const QString &prompt, const QString &)
{
    record({Kind::Input, prompt, caption});
    return inputAnswers_.isEmpty() ? std::nullopt : inputAnswers_.takeFirst();
}
