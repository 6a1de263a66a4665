#include "tags/TypingLimitValidator.h"

#include <QLineEdit>

TypingLimitValidator::TypingLimitValidator(QLineEdit *edit, int limit)
    : QValidator(edit), edit_(edit), limit_(limit), current_(edit->text().size())
{
    // The edit asks with its text already changed, so the length before the
    // change is kept here; it follows every change that stands, typed or set.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { current_ = text.size(); });
    // The edit's own length limit cuts a paste or a drop to what still fits,
    // as typing stops at the limit.
    edit->setMaxLength(limit);
}

QValidator::State TypingLimitValidator::validate(QString &input, int &) const
{
    if (input.size() > limit_ && input.size() > current_)
        return Invalid;
    return Acceptable;
}

void TypingLimitValidator::setShownText(const QString &text)
{
    // The edit validates set texts as well; a longer one must stand.
    // The edit's own limit would cut it, so it is raised to the text's length
    // first; typing can then not make the text longer than it is shown.
    current_ = qMax(current_, text.size());
    edit_->setMaxLength(int(qMax<qsizetype>(limit_, text.size())));
    edit_->setText(text);
}
