/*
 * Builds the tag dialog's controls once and then binds them to one PendingTagSet at a time.
 * beginEdit binds the set and shows an entry; showEntry copies an entry into the controls and
 * storeEntry copies edited fields back, and the step and OK buttons always store before they move
 * or close. Every close passes through done, which clears the binding and the controls. Each text
 * field carries a TypingLimitValidator as a child, which SetShown relies on to show texts longer
 * than the typing limit.
 */
#include "tags/TagEditor.h"

#include "tags/TypingLimitValidator.h"
#include "tags/core/GenreNames.h"
#include "tags/core/TagText.h"
#include "ui/PathLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The limits passed to each field's validator; they bind typing, not the stored bytes.
constexpr int kTextLimit = 30;
constexpr int kYearLimit = 4;

// A tag text as shown: up to its first NUL byte, as Latin-1.
QString Shown(const QByteArray &bytes)
{
    // Bytes after the first NUL are not shown but stay in the entry: "Abc\0xyz" shows "Abc".
    const qsizetype nul = bytes.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

// Shows a text in an edit field: a longer text than the typing limit stands.
void SetShown(QLineEdit *edit, const QByteArray &bytes)
{
    // Only fields built by MakeEdit have this child validator; for any other edit findChild
    // returns null.
    edit->findChild<TypingLimitValidator *>()->setShownText(Shown(bytes));
}

// The bytes to store from an edit field: the old bytes when the user left the
// field alone, else its text as Latin-1.
QByteArray Stored(const QLineEdit *edit, const QByteArray &old)
{
    // The validator marks the field modified on each user edit, and setText clears that mark, so
    // this tells untouched fields from changed ones.
    return edit->isModified() ? Latin1TagBytes(edit->text()) : old;
}

QLineEdit *MakeEdit(const char *name, const QString &accessibleName, int limit, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessibleName);
    // The validator is a child of the edit, so it is deleted with it and SetShown can find it.
    edit->setValidator(new TypingLimitValidator(edit, limit));
    return edit;
}

QLabel *MakeLabel(const char *name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QPushButton *MakeButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // No default button: Enter presses only the button that has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
} // namespace

TagEditor::TagEditor(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MP3TagForm"));
    setWindowTitle(QStringLiteral("Editing MP3 File Tag (ID3)"));
    setModal(true);

    // A long path is elided in the middle (whole in the tool tip): the dialog
    // never grows wider than the screen.
    MP3Filename = new PathLabel(QStringLiteral("File name"), this);
    MP3Filename->setObjectName(QStringLiteral("MP3Filename"));
    MP3Album = MakeEdit("MP3Album", QStringLiteral("Album"), kTextLimit, this);
    MP3Artist = MakeEdit("MP3Artist", QStringLiteral("Artist"), kTextLimit, this);
    MP3Title = MakeEdit("MP3Title", QStringLiteral("Title"), kTextLimit, this);
    MP3Comment = MakeEdit("MP3Comment", QStringLiteral("Comment"), kTextLimit, this);
    MP3Year = MakeEdit("MP3Year", QStringLiteral("Year"), kYearLimit, this);
    // Wide enough for five digits plus a margin of 16 pixels for the frame.
    MP3Year->setMaximumWidth(MP3Year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);

    MP3Genres = new QComboBox(this);
    MP3Genres->setObjectName(QStringLiteral("MP3Genres"));
    MP3Genres->setAccessibleName(QStringLiteral("Genre"));
    MP3Genres->setEditable(false);
    MP3Genres->addItems(GenreNames());
    // No genre is selected until an entry is shown.
    MP3Genres->setCurrentIndex(-1);

    Label1 = MakeLabel("Label1", QStringLiteral("FileName:"), nullptr, this);
    Label2 = MakeLabel("Label2", QStringLiteral("Album"), MP3Album, this);
    Label4 = MakeLabel("Label4", QStringLiteral("Artist"), MP3Artist, this);
    Label5 = MakeLabel("Label5", QStringLiteral("Title"), MP3Title, this);
    Label6 = MakeLabel("Label6", QStringLiteral("Comment"), MP3Comment, this);
    Label3 = MakeLabel("Label3", QStringLiteral("Genre"), MP3Genres, this);
    Label7 = MakeLabel("Label7", QStringLiteral("Year"), MP3Year, this);

    MP3Prev = MakeButton("MP3Prev", QStringLiteral("< Prevous"), this);
    MP3Ok = MakeButton("MP3Ok", QStringLiteral("OK"), this);
    MP3Cancel = MakeButton("MP3Cancel", QStringLiteral("Cancel"), this);
    MP3Next = MakeButton("MP3Next", QStringLiteral("Next >"), this);
    // Both stay disabled until showEntry enables them by the entry's place in the set.
    MP3Prev->setEnabled(false);
    MP3Next->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(MP3Filename, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(MP3Album, 1, 1, 1, 3);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(MP3Artist, 2, 1, 1, 3);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(MP3Title, 3, 1, 1, 3);
    grid->addWidget(Label6, 4, 0);
    grid->addWidget(MP3Comment, 4, 1, 1, 3);
    grid->addWidget(Label3, 5, 0);
    grid->addWidget(MP3Genres, 5, 1);
    grid->addWidget(Label7, 5, 2);
    grid->addWidget(MP3Year, 5, 3);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(MP3Prev);
    buttons->addWidget(MP3Ok);
    buttons->addWidget(MP3Cancel);
    buttons->addWidget(MP3Next);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The layout fixes the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    setMinimumWidth(310);

    setTabOrder(MP3Album, MP3Artist);
    setTabOrder(MP3Artist, MP3Title);
    setTabOrder(MP3Title, MP3Comment);
    setTabOrder(MP3Comment, MP3Year);
    setTabOrder(MP3Year, MP3Prev);
    setTabOrder(MP3Prev, MP3Ok);
    setTabOrder(MP3Ok, MP3Cancel);
    setTabOrder(MP3Cancel, MP3Next);
    // The genre box comes last in the chain, after Next.
    setTabOrder(MP3Next, MP3Genres);

    connect(MP3Prev, &QPushButton::clicked, this, &TagEditor::onPrevious);
    connect(MP3Next, &QPushButton::clicked, this, &TagEditor::onNext);
    connect(MP3Ok, &QPushButton::clicked, this, &TagEditor::onOk);
    connect(MP3Cancel, &QPushButton::clicked, this, &TagEditor::onCancel);
}

bool TagEditor::beginEdit(PendingTagSet &set, int start)
{
    // Cancelled until OK is pressed; current_ keeps start even when the start is refused.
    cancelled_ = true;
    set_ = &set;
    current_ = start;
    if (start < 0 || start >= set.count()) {
        unbind();
        return false;
    }
    showEntry();
    MP3Album->setFocus();
    return true;
}

void TagEditor::editPendingTags(PendingTagSet &set, int start)
{
    if (!beginEdit(set, start))
        return;
    // exec returns after done has unbound the set.
    exec();
}

void TagEditor::showEntry()
{
    // Needs a bound set and a valid current_, which beginEdit and the step guards ensure.
    const PendingTagEntry &entry = set_->at(current_);
    MP3Filename->setText(entry.sourcePath);
    // setText also clears each field's modified flag.
    SetShown(MP3Album, entry.album);
    SetShown(MP3Artist, entry.artist);
    SetShown(MP3Title, entry.title);
    SetShown(MP3Comment, entry.comment);
    SetShown(MP3Year, entry.year);
    // A genre number outside the list selects nothing instead of a wrong name.
    MP3Genres->setCurrentIndex(entry.genre >= 0 && entry.genre < GenreCount ? entry.genre : -1);
    // Example: with 3 entries and current_ 2, Next is disabled and Previous enabled; with one
    // entry both are disabled.
    MP3Next->setEnabled(current_ != set_->count() - 1);
    MP3Prev->setEnabled(current_ != 0);
}

void TagEditor::storeEntry()
{
    PendingTagEntry &entry = (*set_)[current_];
    entry.album = Stored(MP3Album, entry.album);
    entry.artist = Stored(MP3Artist, entry.artist);
    entry.title = Stored(MP3Title, entry.title);
    entry.comment = Stored(MP3Comment, entry.comment);
    // With no genre chosen the entry keeps its number (one outside the list
    // taken from a source tag stays as it was).
    if (MP3Genres->currentIndex() >= 0)
        entry.genre = MP3Genres->currentIndex();
    entry.year = Stored(MP3Year, entry.year);
}

void TagEditor::onPrevious()
{
    if (!set_ || current_ <= 0)
        return;
    // Storing before stepping keeps the edits when the user comes back to this entry.
    storeEntry();
    --current_;
    showEntry();
    MP3Album->setFocus();
}

void TagEditor::onNext()
{
    if (!set_ || current_ >= set_->count() - 1)
        return;
    storeEntry();
    ++current_;
    showEntry();
    MP3Album->setFocus();
}

void TagEditor::onOk()
{
    // Stored before accept, because done then unbinds and clears the fields.
    if (set_)
        storeEntry();
    cancelled_ = false;
    accept();
}

void TagEditor::onCancel()
{
    cancelled_ = true;
    reject();
}

void TagEditor::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape presses no button.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses only the button that has the focus.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TagEditor::done(int result)
{
    QDialog::done(result);
    // After QDialog::done so every way out, the close box included, ends unbound.
    unbind();
}

void TagEditor::unbind()
{
    // Between openings the dialog holds no entry data of its own.
    set_ = nullptr;
    // clear also resets each field's modified flag.
    for (QLineEdit *edit : {MP3Album, MP3Artist, MP3Title, MP3Comment, MP3Year})
        edit->clear();
    MP3Filename->clear();
    MP3Genres->setCurrentIndex(-1);
}
