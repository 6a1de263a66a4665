#pragma once

#include <QValidator>

class QLineEdit;

// A length limit for typing only: an edit that would make the text longer than
// the limit and longer than it already is gets refused, while a longer text set
// by the program is shown whole and may still be shortened. A paste or a drop
// that would pass the limit is cut to what still fits. Any characters.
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
    qsizetype current_ = 0;   // length of the edit's text as last shown
};
