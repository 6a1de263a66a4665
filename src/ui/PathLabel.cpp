/*
 * Paints a QLabel's text elided in the middle to the width left inside frame, margin and indent,
 * while text() keeps the whole path. The size hints cap the width at kPreferredCharacters average
 * characters, and the tool tip is refreshed from text() on pointer events.
 */
#include "ui/PathLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

PathLabel::PathLabel(const QString &role, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAccessibleDescription(role);
}

QRect PathLabel::textRect() const
{
    // A negative indent, Qt's automatic value, counts as zero here.
    const int inset = margin() + qMax(indent(), 0);
    return contentsRect().adjusted(inset, margin(), -inset, -margin());
}

QString PathLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

QSize PathLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    // The widget width less the contents width is the frame on both sides, and margin and indent
    // are added for both sides.
    const int frame = width() - contentsRect().width() + 2 * (margin() + qMax(indent(), 0));
    const int cap = fontMetrics().averageCharWidth() * kPreferredCharacters + frame;
    // The hint never grows past QLabel's own width or shrinks below the minimum hint. For example,
    // an average character width of 7 and a frame of 10 cap it at 7 * 48 + 10 = 346.
    hint.setWidth(qMin(hint.width(), qMax(cap, minimumSizeHint().width())));
    return hint;
}

QSize PathLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // Room for the ellipsis and a few characters either side of it.
    const int frame = width() - contentsRect().width() + 2 * (margin() + qMax(indent(), 0));
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("/ab…yz/")) + frame;
    hint.setWidth(qMin(hint.width(), least));
    return hint;
}

bool PathLabel::event(QEvent *event)
{
    // The tool tip is taken from the text at the moment it is asked for, or
    // the pointer comes over the label.
    const QEvent::Type type = event->type();
    if (type == QEvent::ToolTip || type == QEvent::Enter || type == QEvent::MouseMove)
        setToolTip(text());
    return QLabel::event(event);
}

void PathLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    // The elided text is painted here in place of QLabel's own painting, so the stored text is
    // never shortened.
    style()->drawItemText(&painter, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

PathLabel *MakeFixedPathLabel(const QString &role, QWidget *parent, int width)
{
    auto *label = new PathLabel(role, parent);
    label->setFixedWidth(width);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Mouse tracking delivers MouseMove without a button held, so event() refreshes the tool tip
    // while the pointer moves.
    label->setMouseTracking(true);
    return label;
}
