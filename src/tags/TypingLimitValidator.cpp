#include "tags/TypingLimitValidator.h"

#include <QLineEdit>

TypingLimitValidator::TypingLimitValidator(QLineEdit *edit, int limit)
    : QValidator(edit)
    , edit_(edit)
    , limit_(limit)
{
    // The edit's own length limit stops typing at the limit and cuts a paste
    // or a drop to what still fits.
    edit->setMaxLength(limit);
    // Once an edit has brought a longer text down to the limit, the limit
    // binds again. The edit puts a text that validate cut in place as if set
    // by the program, which clears its modified flag: the user did edit it.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (edit_->maxLength() > limit_ && text.size() <= limit_)
            edit_->setMaxLength(limit_);
        edit_->setModified(true);
    });
}

QValidator::State TypingLimitValidator::validate(QString &input, int &pos) const
{
    // Only a text longer than the limit that the program shows gets here
    // longer than the limit: an edit of it keeps the first characters.
    if (!showing_ && input.size() > limit_) {
        input.truncate(limit_);
        pos = qMin(pos, limit_);
    }
    return Acceptable;
}

void TypingLimitValidator::setShownText(const QString &text)
{
    // The edit would cut a longer text to its own limit, so that is lifted
    // while such a text is shown; every edit of it then reaches validate,
    // which leaves the limit.
    constexpr int kNoLimit = 32767; // the edit's own default
    showing_ = true;
    edit_->setMaxLength(text.size() > limit_ ? kNoLimit : limit_);
    edit_->setText(text);
    showing_ = false;
}
