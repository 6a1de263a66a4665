/*
 * These tests drive the TagEditor dialog through its child widgets, found by object name, on a
 * PendingTagSet. They check the captions, the tab order, moving between entries, what OK, Next,
 * Cancel and the close box store, and the length limits of the fields. The TagForm fixture owns
 * one dialog and offers two ways to use it. open() binds a set with beginEdit and shows the dialog
 * without a modal loop, so a test can act on it and check the result straight away. editModally()
 * calls editPendingTags and runs a script from a zero-delay timer inside that call's loop. Entry
 * texts are byte arrays that the dialog shows and stores as Latin-1.
 */
#include "tags/TagEditor.h"

#include "tags/core/GenreNames.h"

#include "QtPrinting.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds an entry with fixed texts, so a test changes only the field it checks; the genre is 12
// unless given.
PendingTagEntry Entry(const QString &path, const QByteArray &title, int genre = 12)
{
    PendingTagEntry entry;
    entry.sourcePath = path;
    entry.album = "Album";
    entry.artist = "Artist";
    entry.title = title;
    entry.comment = "Encoded with MF's Tonewright";
    entry.genre = genre;
    entry.year = "2026";
    return entry;
}

// The entries have genres 12, 17 and 200, and 200 lies past the last of the 115 combo items.
PendingTagSet ThreeEntries()
{
    PendingTagSet set;
    set.append(Entry(QStringLiteral("/m/a.wav"), "A"));
    set.append(Entry(QStringLiteral("/m/b.wav"), "B", 17));
    set.append(Entry(QStringLiteral("/m/c.wav"), "C", 200));
    return set;
}

class TagForm : public ::testing::Test {
protected:
    // EXPECT_NE records the missing name as a failure but lets the test go on with the null
    // result.
    template<typename T> T *child(const char *name)
    {
        T *widget = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(name); }
    QPushButton *button(const char *name) { return child<QPushButton>(name); }
    QComboBox *genres() { return child<QComboBox>("MP3Genres"); }
    QString fileName() { return child<QLabel>("MP3Filename")->text(); }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Opens the dialog modally on the set and runs `script` while it is open;
    // a dialog still open after the script is closed as a failure.
    void editModally(PendingTagSet &set, int start, std::function<void()> script)
    {
        bool ran = false;
        // A zero-delay single shot fires only once an event loop runs, which here is the loop that
        // editPendingTags enters. The flag shows that the dialog really was opened.
        QTimer::singleShot(0, &form, [&] {
            ran = true;
            EXPECT_TRUE(form.isVisible());
            script();
            if (form.isVisible()) {
                ADD_FAILURE() << "dialog still open";
                form.reject();
            }
        });
        // Returns only after the dialog has been closed, by the script or by the failure path
        // above.
        form.editPendingTags(set, start);
        // If editPendingTags returns without entering its loop, the timer never fires and this
        // check fails.
        EXPECT_TRUE(ran);
    }

    // Binds the set without a modal loop and shows the dialog.
    void open(PendingTagSet &set, int start)
    {
        // A failed ASSERT here returns from open() only; the calling test goes on.
        ASSERT_TRUE(form.beginEdit(set, start));
        form.show();
        form.activateWindow();
        // Waits until the form is active, so the key clicks and focus checks that follow reach its
        // widgets.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // One dialog serves the whole test and is opened again and again in the loops below.
    TagEditor form;
};

} // namespace

TEST_F(TagForm, HasItsCaptionControlsAndTexts)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Editing MP3 File Tag (ID3)"));
    const QList<std::pair<const char *, const char *>> labels = {
        {"Label1", "FileName:"}, {"Label2", "Album"}, {"Label4", "Artist"}, {"Label5", "Title"},
        {"Label6", "Comment"},   {"Label3", "Genre"}, {"Label7", "Year"},
    };
    for (const auto &[name, text] : labels)
        EXPECT_EQ(child<QLabel>(name)->text(), QString::fromLatin1(text)) << name;
    EXPECT_EQ(button("MP3Prev")->text(), QStringLiteral("< Prevous"));
    EXPECT_EQ(button("MP3Ok")->text(), QStringLiteral("OK"));
    EXPECT_EQ(button("MP3Cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button("MP3Next")->text(), QStringLiteral("Next >"));
    // Before any set is bound, both navigation buttons are disabled.
    EXPECT_FALSE(button("MP3Prev")->isEnabled());
    EXPECT_FALSE(button("MP3Next")->isEnabled());
    // No button is default or auto-default, so Return in a line edit presses nothing, as a later
    // test relies on.
    for (const char *name : {"MP3Prev", "MP3Ok", "MP3Cancel", "MP3Next"}) {
        EXPECT_FALSE(button(name)->isDefault()) << name;
        EXPECT_FALSE(button(name)->autoDefault()) << name;
    }
    // The combo holds exactly the GenreNames list in order, so an item's index equals its genre
    // number.
    ASSERT_EQ(genres()->count(), 115);
    EXPECT_FALSE(genres()->isEditable());
    for (int i = 0; i < genres()->count(); ++i)
        EXPECT_EQ(genres()->itemText(i), GenreNames().at(i));
    EXPECT_FALSE(genres()->accessibleName().isEmpty());
}

TEST_F(TagForm, TabOrderRunsFromAlbumToGenre)
{
    PendingTagSet set = ThreeEntries();
    open(set, 1);
    QStringList order;
    QWidget *w = edit("MP3Album");
    // Goes once round the whole focus chain from the album field and keeps only the widgets that
    // accept Tab focus.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != edit("MP3Album"));
    EXPECT_EQ(order,
              (QStringList{"MP3Album", "MP3Artist", "MP3Title", "MP3Comment", "MP3Year", "MP3Prev", "MP3Ok",
                           "MP3Cancel", "MP3Next", "MP3Genres"}));
    form.reject();
}

TEST_F(TagForm, ButtonsEnableByPosition)
{
    PendingTagSet single;
    single.append(Entry(QStringLiteral("/m/only.wav"), "Only"));
    open(single, 0);
    EXPECT_FALSE(button("MP3Prev")->isEnabled());
    EXPECT_FALSE(button("MP3Next")->isEnabled());
    form.reject();

    PendingTagSet set = ThreeEntries();
    open(set, 2);
    EXPECT_EQ(fileName(), QStringLiteral("/m/c.wav"));
    EXPECT_TRUE(button("MP3Prev")->isEnabled());
    EXPECT_FALSE(button("MP3Next")->isEnabled());
    click("MP3Prev");
    EXPECT_EQ(form.current(), 1);
    EXPECT_EQ(fileName(), QStringLiteral("/m/b.wav"));
    EXPECT_TRUE(button("MP3Prev")->isEnabled());
    EXPECT_TRUE(button("MP3Next")->isEnabled());
    // After a move, focus returns to the album field.
    EXPECT_EQ(QApplication::focusWidget(), edit("MP3Album"));
    click("MP3Prev");
    EXPECT_FALSE(button("MP3Prev")->isEnabled());
    form.reject();
}

TEST_F(TagForm, ShowsEveryFieldOfTheEntry)
{
    PendingTagSet set = ThreeEntries();
    // The comment shows only up to its first NUL, here "Hi".
    set[1].comment = QByteArray("Hi") + QByteArray(28, '\0');
    // The byte 0xF6 appears as "ö", because the texts are decoded as Latin-1.
    set[1].artist = "Bj\xf6rk";
    open(set, 1);
    EXPECT_EQ(fileName(), QStringLiteral("/m/b.wav"));
    EXPECT_EQ(edit("MP3Album")->text(), QStringLiteral("Album"));
    EXPECT_EQ(edit("MP3Artist")->text(), QStringLiteral("Björk"));
    EXPECT_EQ(edit("MP3Title")->text(), QStringLiteral("B"));
    EXPECT_EQ(edit("MP3Comment")->text(), QStringLiteral("Hi"));
    EXPECT_EQ(edit("MP3Year")->text(), QStringLiteral("2026"));
    EXPECT_EQ(genres()->currentIndex(), 17);
    form.reject();
}

TEST_F(TagForm, NextAndCancelKeepOnlyTheStoredEntries)
{
    PendingTagSet set = ThreeEntries();
    // Next stores the entry on display before it moves on. Cancel then drops the typing on entry
    // 1, so that entry's artist stays "Artist".
    editModally(set, 0, [&] {
        edit("MP3Title")->selectAll();
        QTest::keyClicks(edit("MP3Title"), "New A");
        genres()->setCurrentIndex(3);
        click("MP3Next");
        EXPECT_EQ(form.current(), 1);
        QTest::keyClicks(edit("MP3Artist"), " more");
        click("MP3Cancel");
    });
    EXPECT_TRUE(form.cancelled());
    EXPECT_EQ(set.at(0).title, "New A");
    EXPECT_EQ(set.at(0).genre, 3);
    EXPECT_EQ(set.at(0).artist, "Artist");
    EXPECT_EQ(set.at(1).artist, "Artist");
    EXPECT_EQ(set.count(), 3);
}

TEST_F(TagForm, OkStoresTheEntryOnDisplay)
{
    PendingTagSet set = ThreeEntries();
    editModally(set, 1, [&] {
        edit("MP3Album")->clear();
        QTest::keyClicks(edit("MP3Album"), "Neues Album ");
        // Types a character outside ASCII that Latin-1 still holds; it is stored as the byte 0xE4.
        QTest::sendKeyEvent(QTest::Click, edit("MP3Album"), Qt::Key_Adiaeresis, QStringLiteral("ä"),
                            Qt::NoModifier);
        edit("MP3Year")->clear();
        QTest::keyClicks(edit("MP3Year"), "1999");
        edit("MP3Title")->clear();
        // The emoji is one character but two UTF-16 code units.
        QTest::sendKeyEvent(QTest::Click, edit("MP3Title"), Qt::Key_unknown, QStringLiteral("\U0001F600"),
                            Qt::NoModifier);
        QTest::keyClicks(edit("MP3Title"), "x");
        click("MP3Ok");
    });
    EXPECT_FALSE(form.cancelled());
    EXPECT_EQ(set.at(1).album, "Neues Album \xe4");
    EXPECT_EQ(set.at(1).title, "?x"); // a character outside Latin-1 is one "?"
    EXPECT_EQ(set.at(1).year, "1999");
    // The source path cannot be edited and is kept.
    EXPECT_EQ(set.at(1).sourcePath, QStringLiteral("/m/b.wav"));
    EXPECT_EQ(set.at(0).album, "Album");
}

TEST_F(TagForm, TheCloseBoxClosesWithoutStoring)
{
    PendingTagSet set = ThreeEntries();
    editModally(set, 0, [&] {
        QTest::keyClicks(edit("MP3Title"), "xyz");
        // Closing the window counts as a cancel: cancelled() is true and nothing is stored.
        form.close();
    });
    EXPECT_TRUE(form.cancelled());
    EXPECT_EQ(set.at(0).title, "A");
}

TEST_F(TagForm, EscapePressesNothingAndEnterOnlyTheFocusedButton)
{
    PendingTagSet set = ThreeEntries();
    editModally(set, 0, [&] {
        QTest::keyClicks(edit("MP3Title"), "2");
        // Escape does not close the dialog.
        QTest::keyClick(edit("MP3Title"), Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        // Return in a line edit presses no button, because none is default.
        QTest::keyClick(edit("MP3Title"), Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.current(), 0);
        button("MP3Next")->setFocus();
        QTest::keyClick(button("MP3Next"), Qt::Key_Return);
        EXPECT_EQ(form.current(), 1);
        button("MP3Ok")->setFocus();
        // Enter on the focused OK button closes the dialog and stores entry 1. Entry 0's "A2" had
        // already been stored by Next.
        QTest::keyClick(button("MP3Ok"), Qt::Key_Enter);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_FALSE(form.cancelled());
    EXPECT_EQ(set.at(0).title, "A2");
}

TEST_F(TagForm, AGenreOutsideTheListIsShownAsNoneAndKept)
{
    // Leaves entry 2, whose genre 200 is not listed, in three ways; entry 1 also gets -1, which
    // shows no selection as well.
    for (const char *how : {"MP3Ok", "MP3Prev", "MP3Cancel"}) {
        SCOPED_TRACE(how);
        PendingTagSet set = ThreeEntries(); // entry 2 has genre 200
        set[1].genre = -1;
        open(set, 2);
        EXPECT_EQ(genres()->currentIndex(), -1);
        click(how);
        if (std::string(how) == "MP3Prev") {
            EXPECT_EQ(genres()->currentIndex(), -1); // entry 1: genre -1
            click("MP3Ok");
        }
        // A genre that matches no combo item is kept as stored, not replaced by the combo's -1.
        EXPECT_EQ(set.at(2).genre, 200);
        EXPECT_EQ(set.at(1).genre, -1);
        form.reject();
    }
}

TEST_F(TagForm, LimitsBindTypingOnly)
{
    PendingTagSet set = ThreeEntries();
    set[0].artist = QByteArray(40, 'a');
    set[0].title = QByteArray(28, 't');
    open(set, 0);
    // A stored text longer than the limit is shown in full; the limit is not applied when the text
    // is set.
    EXPECT_EQ(edit("MP3Artist")->text(), QString(40, 'a'));
    // An edit of the longer text leaves the limit, and typing stops there.
    QTest::keyClick(edit("MP3Artist"), Qt::Key_Backspace);
    // Backspace at the end turns the 40 characters into 39, and the edit then cuts that to the
    // limit of 30.
    EXPECT_EQ(edit("MP3Artist")->text(), QString(30, 'a'));
    QTest::keyClicks(edit("MP3Artist"), "bb");
    EXPECT_EQ(edit("MP3Artist")->text(), QString(30, 'a'));
    QTest::keyClicks(edit("MP3Title"), "xyz");
    // The title limit is 30, so of "xyz" after 28 characters only "xy" fits.
    EXPECT_EQ(edit("MP3Title")->text(), QString(28, 't') + "xy");
    edit("MP3Year")->clear();
    QTest::keyClicks(edit("MP3Year"), "ab12z");
    // The year takes at most 4 characters of any kind, not only digits: "ab12z" becomes "ab12".
    EXPECT_EQ(edit("MP3Year")->text(), QStringLiteral("ab12"));
    click("MP3Ok");
    EXPECT_EQ(set.at(0).artist, QByteArray(30, 'a'));
    EXPECT_EQ(set.at(0).title, QByteArray(28, 't') + "xy");
    EXPECT_EQ(set.at(0).year, "ab12");
}

// Whatever the user does to a stored text longer than the limit, the field
// then holds at most the limit: the first characters of the edited text.
TEST_F(TagForm, AnyEditOfALongerTextLeavesTheLimit)
{
    // This is 40 bytes against the comment limit of 30.
    const QByteArray stored = "0123456789abcdefghijABCDEFGHIJ+-*/=<>!?&"; // 40 characters
    struct Case {
        const char *name;
        std::function<void(QLineEdit *)> edit;
        QByteArray result; // what the field holds and OK stores
    };
    auto paste = [](const QString &text) {
        return [text](QLineEdit *field) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        };
    };
    const QList<Case> cases = {
        {"paste at the end", paste(QStringLiteral("xy")), stored.left(30)},
        {"paste at the start",
         [&](QLineEdit *field) {
             field->home(false);
             paste(QStringLiteral("xy"))(field);
         },
         "xy" + stored.left(28)},
        {"paste over a selection",
         [&](QLineEdit *field) {
             // Selecting 2..4 ("234") and pasting "XYZW" gives "01XYZW" plus stored from index 5,
             // which is 41 characters; the first 30 are "01XYZW" plus 24 of the rest.
             field->setSelection(2, 3);
             paste(QStringLiteral("XYZW"))(field);
         },
         "01XYZW" + stored.mid(5, 24)},
        {"typing over a selection",
         [](QLineEdit *field) {
             // "q" replaces the first 10 characters and leaves 31 characters; the first 30 are "q"
             // plus 29 from index 10.
             field->setSelection(0, 10);
             QTest::keyClicks(field, "q");
         },
         "q" + stored.mid(10, 29)},
        {"deleting at the end", [](QLineEdit *field) { QTest::keyClick(field, Qt::Key_Backspace); },
         stored.left(30)},
        {"typing at the end", [](QLineEdit *field) { QTest::keyClicks(field, "z"); }, stored.left(30)},
        {"cutting a selection",
         [](QLineEdit *field) {
             // Cutting 5 characters leaves 35 characters, of which the first 30 are stored from
             // index 5.
             field->setSelection(0, 5);
             QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
         },
         stored.mid(5, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PendingTagSet set = ThreeEntries();
        set[0].comment = stored;
        open(set, 0);
        QLineEdit *field = edit("MP3Comment");
        ASSERT_EQ(field->text(), QString::fromLatin1(stored));
        field->setFocus();
        field->end(false);
        c.edit(field);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.result));
        // Typing stops at the limit once the text is there.
        field->end(false);
        // Once the text is at the limit, one more typed character does not fit.
        QTest::keyClicks(field, "+");
        EXPECT_LE(field->text().size(), 30);
        click("MP3Ok");
        // OK stores the field's text as shown.
        EXPECT_EQ(set.at(0).comment, c.result.left(30));
        EXPECT_LE(set.at(0).comment.size(), 30);
    }
}

TEST_F(TagForm, APasteIsCutToWhatTheLimitLeaves)
{
    struct Case {
        const char *field;
        QByteArray stored;
        QString pasted;
        QByteArray result; // what OK stores
    };
    // Each paste fills only the room the limit leaves. The title at 28 takes "xy" of "xyz", the
    // full comment takes nothing, and the year takes "1999" of "19999". The 40-character artist is
    // first cut to 30, which leaves no room for "b".
    const QList<Case> cases = {
        {"MP3Album", "", QString(40, 'p'), QByteArray(30, 'p')},
        {"MP3Title", QByteArray(28, 't'), QStringLiteral("xyz"), QByteArray(28, 't') + "xy"},
        {"MP3Comment", QByteArray(30, 'c'), QStringLiteral("x"), QByteArray(30, 'c')},
        {"MP3Year", "", QStringLiteral("19999"), "1999"},
        {"MP3Artist", QByteArray(40, 'a'), QStringLiteral("b"), QByteArray(30, 'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        PendingTagSet set = ThreeEntries();
        // Every text field gets the same stored bytes, so each check below can tell the pasted
        // field from the untouched ones.
        set[0].album = set[0].title = set[0].comment = set[0].artist = set[0].year = c.stored;
        open(set, 0);
        QLineEdit *field = edit(c.field);
        field->setFocus();
        field->end(false);
        QApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.result));
        click("MP3Ok");
        // Fields that were not edited keep their stored bytes, even when these run past the
        // field's limit.
        EXPECT_EQ(set.at(0).album, std::string(c.field) == "MP3Album" ? c.result : c.stored);
        EXPECT_EQ(set.at(0).year, std::string(c.field) == "MP3Year" ? c.result : c.stored);
        EXPECT_EQ(set.at(0).title, std::string(c.field) == "MP3Title" ? c.result : c.stored);
    }
}

TEST_F(TagForm, NulBytesAreCutForDisplayAndKeptUnlessEdited)
{
    PendingTagSet set;
    PendingTagEntry entry = Entry(QStringLiteral("/m/in.mp3"), QByteArray("Hello") + QByteArray(25, '\0'));
    // The comment holds a byte after its first NUL, yet the field shows only "c".
    entry.comment = QByteArray("c\0\0\x05", 4) + QByteArray(26, '\0');
    entry.album = QByteArray("Old\0x", 5);
    set.append(entry);
    open(set, 0);
    EXPECT_EQ(edit("MP3Title")->text(), QStringLiteral("Hello"));
    EXPECT_EQ(edit("MP3Comment")->text(), QStringLiteral("c"));
    EXPECT_EQ(edit("MP3Album")->text(), QStringLiteral("Old"));
    edit("MP3Album")->end(false);
    QTest::keyClicks(edit("MP3Album"), "!");
    click("MP3Ok");
    // Unedited fields keep their exact bytes, NUL padding and bytes after a NUL included. The
    // edited album becomes the shown text plus the typed "!", so its "\0x" is gone.
    EXPECT_EQ(set.at(0).title, entry.title);
    EXPECT_EQ(set.at(0).comment, entry.comment);
    EXPECT_EQ(set.at(0).album, "Old!");
}

TEST_F(TagForm, NoEntryShowsNothing)
{
    PendingTagSet empty;
    bool shown = false;
    QTimer guard;
    // The guard checks every 50 ms and closes the dialog if it is ever shown, so a wrong modal
    // open cannot hang the test.
    QObject::connect(&guard, &QTimer::timeout, &form, [&] {
        if (form.isVisible()) {
            shown = true;
            form.reject();
        }
    });
    guard.start(50);
    form.editPendingTags(empty, -1);
    PendingTagSet set = ThreeEntries();
    // Index 3 is one past the last of the three entries, and, like -1 on an empty set, it shows
    // nothing.
    form.editPendingTags(set, 3);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TagForm, ReopeningBindsAnewAndHoldsNothingBetween)
{
    PendingTagSet first = ThreeEntries();
    editModally(first, 2, [&] { click("MP3Ok"); });
    // After OK, the fields are cleared and hold nothing of the last entry.
    EXPECT_TRUE(edit("MP3Title")->text().isEmpty());
    EXPECT_TRUE(fileName().isEmpty());
    PendingTagSet second;
    second.append(Entry(QStringLiteral("/m/z.mp3"), "Z"));
    editModally(second, 0, [&] {
        EXPECT_EQ(edit("MP3Title")->text(), QStringLiteral("Z"));
        // The new set has one entry, so Prev is disabled; the earlier position 2 does not carry
        // over.
        EXPECT_FALSE(button("MP3Prev")->isEnabled());
        click("MP3Cancel");
    });
    EXPECT_TRUE(form.cancelled());
}
