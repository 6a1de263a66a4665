#pragma once

#include <QWidget>

class QLabel;

// The "About" page: the window's caption in large type, the release text, the
// credits and links, the greetings, and a hidden double-click hot spot.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);

    QLabel *Label5;
    QLabel *verlabel;
    QWidget *eegg;

    void setCaption(const QString &caption);
    void setRelease(const QString &release);

signals:
    void eeggDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
