#pragma once

#include <QLabel>

// A one-line label that shows a path (a directory, a file name). A path wider
// than the label is elided in the middle, so that both its start and its name
// stay visible; the tool tip shows the path whole.
//
// text() is always the whole path: the code that reads the label gets the
// value, and a screen reader reads it as the label's name. What the value is
// ("Encoder output directory") is the label's accessible description.
//
// The label asks for no more width than a line of kPreferredCharacters
// average characters, so that a long path never widens its window.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kPreferredCharacters = 48;

    explicit PathLabel(const QString &role, QWidget *parent = nullptr);

    // The text as painted in the label's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};

// A path label of fixed width for a progress window's source and target
// lines; its tool tip follows the pointer.
PathLabel *MakeFixedPathLabel(const QString &role, QWidget *parent, int width = 260);
