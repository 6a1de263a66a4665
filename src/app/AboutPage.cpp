/*
 * Builds the About page in its constructor. The left column holds the caption label, the release
 * label, a credits grid, a stretch, the eegg hot spot and the greetings, and the right column
 * holds the link labels. setCaption and setRelease only replace the text of the two labels
 * afterwards. The page filters eegg's events itself and turns a double-click on it into the
 * eeggDoubleClicked signal.
 */
#include "app/AboutPage.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A link label: blue, underlined text that opens its target through the
// desktop when clicked or activated from the keyboard.
QLabel *linkLabel(const QString &text, const QString &target, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Both target and text are HTML-escaped before going into the anchor, so an ampersand, a quote
    // or an angle bracket in either stays literal instead of breaking the markup.
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%2</a>")
                       .arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    // With external links opening, a click hands the target to the desktop; without it the label
    // would only emit linkActivated, which nothing here connects.
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    // The tool tip shows the whole target, which the shown text may not spell out.
    label->setToolTip(target);
    return label;
}

} // namespace

AboutPage::AboutPage(QWidget *parent)
    : QWidget(parent)
{
    Label5 = new QLabel(QStringLiteral("Marrowfield's Tonewright "), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont large = Label5->font();
    // A pixel size keeps the caption the same height in pixels whatever the screen's DPI.
    large.setPixelSize(21);
    Label5->setFont(large);

    verlabel = new QLabel(this);
    verlabel->setObjectName(QStringLiteral("verlabel"));
    QFont release(QStringLiteral("Times New Roman"));
    verlabel->setFont(release);

    auto *info = new QGroupBox(QStringLiteral("Info : "), this);
    auto *infoGrid = new QGridLayout(info);
    infoGrid->addWidget(new QLabel(QStringLiteral("Code:"), info), 0, 0);
    infoGrid->addWidget(new QLabel(QStringLiteral("Tonewright developers"), info), 0, 1);
    infoGrid->addWidget(linkLabel(QStringLiteral("code@tonewright.example"),
                                  QStringLiteral("mailto:code@tonewright.example"), info),
                        0, 2);
    infoGrid->addWidget(new QLabel(QStringLiteral("Look:"), info), 1, 0);
    infoGrid->addWidget(new QLabel(QStringLiteral("Tonewright developers"), info), 1, 1);
    infoGrid->addWidget(linkLabel(QStringLiteral("look@tonewright.example"),
                                  QStringLiteral("mailto:look@tonewright.example"), info),
                        1, 2);

    auto *links = new QGroupBox(QStringLiteral("Links : "), this);
    auto *linkColumn = new QVBoxLayout(links);
    const QList<QPair<QString, QString>> pages = {
        {QStringLiteral("Tonewright home"), QStringLiteral("https://tonewright.example/")},
        {QStringLiteral("Downloads"), QStringLiteral("https://tonewright.example/download")},
        {QStringLiteral("Encoders"), QStringLiteral("https://tonewright.example/encoders")},
        {QStringLiteral("ID3 tags"), QStringLiteral("https://tonewright.example/tags")},
        {QStringLiteral("Questions"), QStringLiteral("https://tonewright.example/faq")},
    };
    // Each pair gives the shown text and the target, and they are stacked top to bottom in list
    // order.
    for (const auto &[text, target] : pages)
        linkColumn->addWidget(linkLabel(text, target, links));
    // The stretch keeps the links packed at the top of their box.
    linkColumn->addStretch(1);

    eegg = new QWidget(this);
    eegg->setObjectName(QStringLiteral("eegg"));
    // A plain widget has no content to size it, so these 46 by 13 pixels are the whole area that
    // can take the double-click.
    eegg->setFixedSize(46, 13);
    // Events for eegg reach this page's eventFilter before eegg handles them.
    eegg->installEventFilter(this);

    auto *greetings = new QGroupBox(QStringLiteral("Greetings : "), this);
    auto *greetingText = new QVBoxLayout(greetings);
    greetingText->addWidget(new QLabel(QStringLiteral("Thanks to the makers of the decoding engine\n"
                                                      "and of the freeware encoder\n"
                                                      "for the work this tool stands on."),
                                       greetings));

    auto *left = new QVBoxLayout;
    left->addWidget(Label5);
    left->addWidget(verlabel);
    left->addWidget(info);
    // The stretch pushes eegg and the greetings to the bottom of the left column.
    left->addStretch(1);
    left->addWidget(eegg);
    left->addWidget(greetings);

    auto *page = new QHBoxLayout(this);
    // Stretch factors 3 and 2 give the left column three fifths of any spare width and the links
    // two fifths.
    page->addLayout(left, 3);
    page->addWidget(links, 2);
}

void AboutPage::setCaption(const QString &caption)
{
    Label5->setText(caption);
}

void AboutPage::setRelease(const QString &release)
{
    verlabel->setText(release);
}

bool AboutPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eegg && event->type() == QEvent::MouseButtonDblClick) {
        emit eeggDoubleClicked();
        // Returning true consumes the double-click, so eegg never sees it; other events, and
        // events of other watched objects, go on to the base handler.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
