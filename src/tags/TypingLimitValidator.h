#pragma once

#include <QValidator>

class QLineEdit;

// A length limit on what the user makes of a text: typing stops at the limit,
// a paste or a drop is cut to what still fits, and any edit of a longer text
// that the program set (a paste, a deletion, typing over a selection) leaves
// at most the limit, its first characters. A longer text set by the program is
// shown whole until the user edits it. Any characters.
class TypingLimitValidator : public QValidator {
    Q_OBJECT
public:
    TypingLimitValidator(QLineEdit *edit, int limit);

    State validate(QString &input, int &pos) const override;

    // Shows a text set by the program, whatever its length.
    void setShownText(const QString &text);

private:
    QLineEdit *edit_;
    int limit_;
    bool showing_ = false; // the program is setting the text
};
