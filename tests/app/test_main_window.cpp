/*
 * Tests the main window of an audio converter through its widgets, driving it with synthetic drag,
 * drop, mouse, key and context-menu events. A parameterized table first pins which dropped paths
 * each page accepts and the short name each is queued under. Fixture tests then call start() for a
 * window and touch() for empty files in a scratch directory, and they check the texts recorded by
 * the fixture's scripted message boxes. Helpers in the anonymous namespaces build drops, select
 * list rows, flatten the menu bar and catch desktop "open" requests.
 */
#include "MainWindowFixture.h"
#include "QtPrinting.h"

#include "app/AboutPage.h"
#include "app/ConfigurePage.h"
#include "app/core/DropRouting.h"
#include "queues/DirectoryList.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/TagEditor.h"
#include "ui/core/ApplicationTitle.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Sends a drag-enter and then a drop carrying the same local-file URLs straight to target, in the
// order a real drag delivers them, with no event loop and no real drag.
void dropFiles(QWidget &target, const QStringList &paths)
{
    // Both events keep a pointer to this stack object, so it has to outlive both sendEvent calls,
    // which it does inside this function.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // Any point inside the widget serves; the drop uses the same point so it lands where the enter
    // was offered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
}

// The widget a drop over w goes to: the first of w and its parents that takes
// drops, or none.
QWidget *dropTarget(QWidget *w)
{
    // Qt hands a drop to the nearest ancestor that accepts drops and never past a top-level
    // window. For example, a label in a page climbs to the window and returns it if the window
    // accepts drops.
    while (w && !w->acceptDrops() && !w->isWindow())
        w = w->parentWidget();
    // The loop can also stop at a window that refuses drops, so acceptance is tested again; that
    // case yields nullptr.
    return w && w->acceptDrops() ? w : nullptr;
}

// Replaces the selection with exactly the named items, matched case-sensitively. A name with zero
// or several matches fails the test, and ASSERT returns from this helper only, leaving the later
// names unselected.
void selectFiles(FileList &list, const QStringList &names)
{
    list.clearSelection();
    for (const QString &name : names) {
        const auto found = list.findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.first()->setSelected(true);
    }
}

// Selects whole rows through the selection model without moving the current index; the tests that
// need a current row set it separately.
void selectQueueRows(QListView &view, const QList<int> &rows)
{
    view.clearSelection();
    for (int row : rows)
        view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
}

} // namespace

// One row of the routing table: the page index, the dropped path, and the short name it should be
// queued under.
struct DropCase {
    int page;
    const char *path;
    const char *shortName; // nullptr: refused
    // Lets gtest name a failing parameter by page and path rather than dumping its bytes.
    friend void PrintTo(const DropCase &c, std::ostream *out) { *out << c.page << ' ' << c.path; }
};

class DropRoutingTest : public ::testing::TestWithParam<DropCase> {};

// Besides the short name, the route has to keep the very page it was asked about.
TEST_P(DropRoutingTest, AcceptsByPageAndTheSuffixOfTheName)
{
    const DropCase &c = GetParam();
    const auto route = RouteDroppedFile(c.page, QString::fromUtf8(c.path));
    if (!c.shortName) {
        EXPECT_FALSE(route.has_value());
        return;
    }
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->page, c.page);
    EXPECT_EQ(route->shortName, QString::fromUtf8(c.shortName));
}

// Page 0 takes .wav, page 1 takes mp1, mp2, mp3, mpa and mpga, and page 2 takes only mp3; pages 3,
// 4 and -1 refuse everything. Only the suffix is lower-cased: "/A/B.WAV" on page 0 gives "B.wav",
// while the stem keeps its case, blanks, quotes and non-ASCII letters. A bare ".wav", a directory
// named "a.wav", and near-misses such as mp4, mpeg and wave are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DropRoutingTest,
    ::testing::Values(DropCase{0, "/A/B.WAV", "B.wav"}, DropCase{1, "/A/B.WAV", nullptr},
                      DropCase{2, "/A/B.WAV", nullptr}, DropCase{2, "/m/Song.Mp3", "Song.mp3"},
                      DropCase{0, "/m/Song.mp3", nullptr}, DropCase{3, "/A/B.wav", nullptr},
                      DropCase{4, "/A/B.mp3", nullptr}, DropCase{-1, "/A/B.wav", nullptr},
                      DropCase{0, "/with blank/ü \"q\".wav", "ü \"q\".wav"},
                      // the Decode page takes each suffix of MPEG audio, in any letter case
                      DropCase{1, "/m/a.MP1", "a.mp1"}, DropCase{1, "/m/a.b.mp2", "a.b.mp2"},
                      DropCase{1, "/m/Song.Mp3", "Song.mp3"}, DropCase{1, "/m/a.MPA", "a.mpa"},
                      DropCase{1, "/m/b.Mpga", "b.mpga"}, DropCase{2, "/m/b.mpga", nullptr},
                      // the suffix counts, not the last letters of the path
                      DropCase{1, "/X/tunemp3", nullptr}, DropCase{1, "/m/c.mp4", nullptr},
                      DropCase{1, "/m/clip.mpeg", nullptr}, DropCase{0, "/a.wav/tune", nullptr},
                      DropCase{0, "/m/.wav", nullptr}, DropCase{0, "/m/x.wave", nullptr}));

// On a first run, with no settings file, the window opens on Configure and takes drops only once
// an encoding page shows.
TEST_F(MainWindowTest, FirstRunOpensConfigureAndRefusesDrops)
{
    const QString wav = touch(QStringLiteral("first.wav"));
    MainWindow &form = start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Marrowfield's Tonewright 1.5"));
    EXPECT_EQ(form.MainBoard->currentIndex(), int(MainWindow::ConfigurePageIndex));
    // The encoder's boxes show their prompts; the decoder's lists what a
    // settings file without their keys gives, so that a decode works.
    const ConfigurePage &page = *form.configure;
    // Index -1 expects no item to be chosen while the box's text is still its prompt; the two
    // decoder boxes instead expect real items at the indices given.
    const struct {
        const QComboBox *box;
        QString text;
        int index;
    } shown[] = {{page.Codec, "Choose your codec", -1},
                 {page.Mode, "Output mode", -1},
                 {page.Bitrate, "Output bitrate", -1},
                 {page.Layer, "MPEG Layer", -1},
                 {page.EncPrio, "Choose Priority", -1},
                 {page.DecPrio, "Normal", 2},
                 {page.DecOpF, "wav", 0}};
    for (const auto &box : shown) {
        EXPECT_EQ(box.box->currentText(), box.text) << box.box->objectName().toStdString();
        EXPECT_EQ(box.box->currentIndex(), box.index) << box.box->objectName().toStdString();
    }
    // Refusal is checked twice: acceptDrops is off, and a drop sent directly anyway queues
    // nothing.
    EXPECT_FALSE(form.acceptDrops());
    dropFiles(form, {wav});
    EXPECT_EQ(form.encodeQueue.count(), 0);

    form.MainBoard->setCurrentIndex(MainWindow::EncodePage);
    EXPECT_TRUE(form.acceptDrops());
    dropFiles(form, {wav});
    EXPECT_EQ(form.encodeQueue.count(), 1);
    // Neither drop, the refused one or the taken one, may raise a message box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

namespace {

// Catches what the application hands to the desktop's "open" action.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // With a handler registered for the "file" scheme, QDesktopServices::openUrl calls open() with
    // the URL instead of the system viewer. The destructor removes the handler so later tests see
    // the default again.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    // The handler is found by its name "open" through the meta-object, so it must stay a slot;
    // this is why the class has Q_OBJECT and the file ends by including its moc output.
    void open(const QUrl &url) { urls.append(url); }
};

// The menu bar's menus as "menu|item|shortcut" lines, in order.
QStringList MenuLines(QMainWindow &window)
{
    // Top-level actions without a submenu are skipped. Shortcuts use PortableText so the lines
    // read the same on every platform, and an item without a shortcut ends in an empty field, as
    // in "Help|About|".
    QStringList lines;
    for (QAction *menuAction : window.menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        if (!menu)
            continue;
        for (QAction *item : menu->actions())
            lines << menuAction->text() + QLatin1Char('|') + item->text() + QLatin1Char('|')
                    + item->shortcut().toString(QKeySequence::PortableText);
    }
    return lines;
}

// Returns the first item in any menu whose text matches exactly, & mnemonic included, or nullptr
// when none does.
QAction *MenuItem(QMainWindow &window, const QString &text)
{
    for (QAction *menuAction : window.menuBar()->actions())
        if (QMenu *menu = menuAction->menu())
            for (QAction *item : menu->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

} // namespace

TEST_F(MainWindowTest, PagesMenusAndAboutTexts)
{
    MainWindow &form = start();
    QStringList captions;
    for (int i = 0; i < form.MainBoard->count(); ++i)
        captions.append(form.MainBoard->tabText(i));
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Encode (wav 2 mp3)"), QStringLiteral("Decode (mp3 2 wav)"),
                           QStringLiteral("Convert (mp3 2 mp3)"), QStringLiteral("Configure"),
                           QStringLiteral("About")}));
    // The About page repeats the window title, and ApplicationTitle() has to produce that same
    // string.
    EXPECT_EQ(form.about->verlabel->text(), QStringLiteral("Release 1.5.5"));
    EXPECT_EQ(form.about->Label5->text(), form.windowTitle());
    EXPECT_EQ(ApplicationTitle(), form.windowTitle());
    // The tool buttons are looked up by object name, so renaming one breaks this check.
    for (const char *name : {"encstart", "decstart", "Convert", "encplay2", "decpause1", "ConvStop2"})
        EXPECT_NE(form.findChild<QToolButton *>(QString::fromLatin1(name)), nullptr) << name;

    EXPECT_EQ(MenuLines(form),
              (QStringList{QStringLiteral("File|E&xit|Ctrl+X"), QStringLiteral("Help|.nfo file|F1"),
                           QStringLiteral("Help|About|")}));

    // ".nfo file" opens the information file beside the program, wherever
    // the user started it from.
    OpenedUrls opened;
    QAction *nfo = MenuItem(form, QStringLiteral(".nfo file"));
    ASSERT_NE(nfo, nullptr);
    nfo->trigger();
    // The expected file sits in the program's own directory, not the working directory.
    const QString programDirectory = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(programDirectory + QStringLiteral("marrow.nfo"))});
    // F1 reaches it from the keyboard.
    form.show();
    // A shortcut reaches its action only in an active window, so the test shows the window and
    // waits for the windowing system to activate it.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    // A second captured URL shows that F1 triggered the same action.
    EXPECT_EQ(opened.urls.size(), 2);

    // "About" shows the About page; a second time changes nothing.
    QAction *about = MenuItem(form, QStringLiteral("About"));
    ASSERT_NE(about, nullptr);
    about->trigger();
    // Triggering About again while its page already shows must leave the page unchanged.
    EXPECT_EQ(form.MainBoard->currentIndex(), int(MainWindow::AboutPageIndex));
    about->trigger();
    EXPECT_EQ(form.MainBoard->currentIndex(), int(MainWindow::AboutPageIndex));

    // Double-clicking this widget must raise exactly one message box with exactly the text given.
    QTest::mouseDClick(form.about->eegg, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Mess with the best\rDie like the rest")});
}

TEST_F(MainWindowTest, ExitClosesTheWindowAsItsCloseBoxDoes)
{
    MainWindow &form = start();
    form.show();
    // The settings are saved on the way.
    QAction *exit = MenuItem(form, QStringLiteral("E&xit"));
    ASSERT_NE(exit, nullptr);
    // Exit has to hide the window the way its close box does, write the settings file, and raise
    // no message box.
    exit->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(QFile::exists(settingsPath()));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(MainWindowTest, StartDirHoldsTheProgramAndTheBrowsersStartWhereTheUserStarted)
{
    // The test requires each browser's directory() to equal the canonical form of the scratch
    // path, with links resolved.
    const QString current = QFileInfo(scratch.path()).canonicalFilePath();
    MainWindow &form = start();
    // startDir holds the program's directory with a trailing slash.
    EXPECT_EQ(form.startDir, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // A first run: no settings file, the browsers show the current directory.
    for (QueuePage *page : {form.encPage, form.decPage, form.convPage})
        EXPECT_EQ(page->dirList->directory(), current);
}

TEST_F(MainWindowTest, DroppedFilesJoinTheShowingPagesQueueOnce)
{
    // Only the .MPGA file suits the Decode page; the .WAV file and the suffixless name are dropped
    // without effect.
    const QString wav = touch(QStringLiteral("Drop/SONG.WAV"));
    const QString mpga = touch(QStringLiteral("Drop/tune.MPGA"));
    const QString noSuffix = touch(QStringLiteral("Drop/tunemp3"));
    MainWindow &form = start();
    form.MainBoard->setCurrentIndex(MainWindow::DecodePage);
    dropFiles(form, {wav, mpga, noSuffix});
    EXPECT_EQ(form.decodeQueue.shortNames(), QStringList{QStringLiteral("tune.mpga")});

    form.MainBoard->setCurrentIndex(MainWindow::EncodePage);
    // The whole lower-cased path, scratch directory included, is a second path. Three drops still
    // leave one entry, and it keeps the first path as dropped.
    dropFiles(form, {wav, wav.toLower(), wav});
    // The lower-cased path names another file here, but the duplicate test
    // ignores the letter case of a to z.
    EXPECT_EQ(form.encodeQueue.shortNames(), QStringList{QStringLiteral("SONG.wav")});
    EXPECT_EQ(form.encodeQueue.fullPath(0), wav);
    // Each queued file gets one pending tag entry, and the page counter shows the queue length.
    EXPECT_EQ(form.encodeTags.count(), 1);
    EXPECT_EQ(form.encPage->counter->text(), QStringLiteral("1"));
}

// Each page's browser lists exactly the files its page takes, whatever the
// letter case of their suffixes, and a drop on the page queues the same files.
TEST_F(MainWindowTest, BrowsersListAndDropsQueueWhatThePageTakes)
{
    // The names mix letter cases and near-miss suffixes; c.mp4, i.MPG, clip.mpeg, tunemp3 and
    // x.wave must suit no page.
    const QStringList names = {"A.MP3", "b.Mpga", "c.mp4", "d.wav",     "E.WAV",   "f.mp1",
                               "g.MP2", "h.mpa",  "i.MPG", "clip.mpeg", "tunemp3", "x.wave"};
    QStringList paths;
    for (const QString &name : names)
        paths << touch(QStringLiteral("mix/") + name);
    const QString dir = scratch.filePath(QStringLiteral("mix"));
    MainWindow &form = start();

    struct Case {
        MainWindow::Page page;
        QueuePage *browser;
        JobList &queue;
        QStringList taken;
    };
    // The expected names appear in the browser's own order, sorted without regard to case, so the
    // listed order must match exactly.
    const Case cases[] = {
        {MainWindow::EncodePage, form.encPage, form.encodeQueue, {"d.wav", "E.WAV"}},
        {MainWindow::DecodePage,
         form.decPage,
         form.decodeQueue,
         {"A.MP3", "b.Mpga", "f.mp1", "g.MP2", "h.mpa"}},
        {MainWindow::ConvertPage, form.convPage, form.convertQueue, {"A.MP3"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.browser->dirList->setDirectory(dir));
        QStringList listed;
        for (int row = 0; row < c.browser->fileList->count(); ++row)
            listed << c.browser->fileList->item(row)->text();
        EXPECT_EQ(listed, c.taken) << c.page;

        form.MainBoard->setCurrentIndex(c.page);
        // Every file is dropped on each page in turn; each page fills only its own queue, and that
        // queue must end up with the files its browser listed.
        dropFiles(form, paths);
        QStringList queued;
        for (const QString &path : c.queue.fullPaths())
            queued << QFileInfo(path).fileName();
        // Queue order follows the drop order, so it is sorted the same way as the expected list
        // before comparing.
        queued.sort(Qt::CaseInsensitive);
        EXPECT_EQ(queued, c.taken) << c.page;
    }
}

TEST_F(MainWindowTest, AddAndRemoveKeepQueueCounterAndPendingTagsAligned)
{
    for (const char *name : {"a.wav", "b.wav", "c.WAV", "d.wav", "e.wav", "skip.mp3"})
        touch(QStringLiteral("music/") + QLatin1String(name));
    MainWindow &form = start();
    QueuePage &page = *form.encPage;
    ASSERT_TRUE(page.dirList->setDirectory(scratch.filePath(QStringLiteral("music"))));
    // The encode browser matches .wav in any case, so c.WAV counts among the five.
    EXPECT_EQ(page.fileList->count(), 5); // the mask leaves out skip.mp3

    // One of three selected files is already queued (in another letter case).
    form.addFile(MainWindow::Queue::Encode, scratch.filePath(QStringLiteral("MUSIC/B.WAV")),
                 QStringLiteral("B.WAV"));
    selectFiles(*page.fileList, {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.WAV")});
    page.addButton->click();
    EXPECT_EQ(form.encodeQueue.shortNames(),
              (QStringList{QStringLiteral("B.WAV"), QStringLiteral("a.wav"), QStringLiteral("c.WAV")}));
    EXPECT_EQ(form.encodeQueue.fullPath(1), scratch.filePath(QStringLiteral("music/a.wav")));
    EXPECT_EQ(page.counter->text(), QStringLiteral("3"));
    // A successful add clears the file-list selection.
    EXPECT_TRUE(page.fileList->selectedItems().isEmpty());

    // A double-click in the file list adds the double-clicked file.
    selectFiles(*page.fileList, {QStringLiteral("d.wav")});
    // The signal is emitted directly, standing in for a real double-click; it adds d.wav just as
    // the button adds e.wav, giving B, a, c, d, e.
    emit page.fileList->itemDoubleClicked(page.fileList->selectedItems().first());
    selectFiles(*page.fileList, {QStringLiteral("e.wav")});
    page.addButton->click();
    ASSERT_EQ(form.encodeQueue.count(), 5);
    ASSERT_EQ(form.encodeTags.count(), 5);

    // Rows 1 and 3 are a.wav and d.wav, and d.wav is also made current, so the removal below also
    // drops the current entry.
    selectQueueRows(*page.queueList, {1, 3});
    page.queueList->selectionModel()->setCurrentIndex(page.queueList->model()->index(3, 0),
                                                      QItemSelectionModel::NoUpdate);
    page.removeButton->click();
    EXPECT_EQ(form.encodeQueue.shortNames(),
              (QStringList{QStringLiteral("B.WAV"), QStringLiteral("c.WAV"), QStringLiteral("e.wav")}));
    // The current entry was removed: the one after it becomes current, unselected.
    EXPECT_EQ(page.currentQueueRow(), 2);
    EXPECT_TRUE(page.selectedQueueRows().isEmpty());
    ASSERT_EQ(form.encodeTags.count(), 3);
    // The tag list must stay in step with the queue, entry for entry, by source path.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.encodeTags.at(i).sourcePath, form.encodeQueue.fullPath(i));
    EXPECT_EQ(page.counter->text(), QStringLiteral("3"));

    // A double-click in the queue removes the selected entry.
    selectQueueRows(*page.queueList, {0});
    // A double-click on the queue removes the selected row 0, which is B.WAV, leaving c.WAV and
    // e.wav.
    emit page.queueList->doubleClicked(page.queueList->model()->index(0, 0));
    EXPECT_EQ(form.encodeQueue.count(), 2);
    EXPECT_EQ(form.encodeTags.count(), 2);
    EXPECT_EQ(page.counter->text(), QStringLiteral("2"));

    // Nothing selected: nothing changes, the counter is still set.
    page.queueList->clearSelection();
    page.removeButton->click();
    EXPECT_EQ(form.encodeQueue.count(), 2);
}

// The decode queue has no tag list, so removing from it must leave the encode and convert tags
// alone.
TEST_F(MainWindowTest, RemovingFromTheDecodeQueueTouchesNoTagSet)
{
    touch(QStringLiteral("x/one.mp3"));
    touch(QStringLiteral("x/two.mp2"));
    MainWindow &form = start();
    QueuePage &page = *form.decPage;
    ASSERT_TRUE(page.dirList->setDirectory(scratch.filePath(QStringLiteral("x"))));
    // Both files are listed because mp3 and mp2 both suit the Decode page.
    page.fileList->selectAll();
    page.addButton->click();
    EXPECT_EQ(form.decodeQueue.count(), 2);
    selectQueueRows(*page.queueList, {0});
    page.removeButton->click();
    EXPECT_EQ(form.decodeQueue.shortNames(), QStringList{QStringLiteral("two.mp2")});
    EXPECT_EQ(form.encodeTags.count(), 0);
    EXPECT_EQ(form.convertTags.count(), 0);
}

// tagMenuSource starts at 0. A pointer move over the convert queue sets 2 and one over the encode
// queue sets 1, while one over the decode queue leaves the last value.
TEST_F(MainWindowTest, PointerOverAQueueChoosesTheTagPopupsQueue)
{
    MainWindow &form = start();
    EXPECT_EQ(form.tagMenuSource, 0);
    // The event goes to each viewport because list views receive their mouse events there.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form.convPage->queueList->viewport(), &move);
    EXPECT_EQ(form.tagMenuSource, 2);
    QCoreApplication::sendEvent(form.encPage->queueList->viewport(), &move);
    EXPECT_EQ(form.tagMenuSource, 1);
    QCoreApplication::sendEvent(form.decPage->queueList->viewport(), &move);
    EXPECT_EQ(form.tagMenuSource, 1);
}

TEST_F(MainWindowTest, CloseWaitsWhileABatchRuns)
{
    MainWindow &form = start();
    form.show();
    form.beginBatch();
    // While a batch runs, close() is refused and returns false.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // Ending the batch completes the deferred close without a second close() call.
    form.endBatch();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, TagPopupEditsTheFocusedEntryOfTheQueueUnderThePointer)
{
    touch(QStringLiteral("t/(Band) One.wav"));
    touch(QStringLiteral("t/(Band) Two.wav"));
    MainWindow &form = start();
    // The editor is parented to the window so the window's popup can use it as its tag form.
    TagEditor editor(&form);
    form.setTagForm(&editor);
    ASSERT_TRUE(form.encPage->dirList->setDirectory(scratch.filePath(QStringLiteral("t"))));
    form.encPage->fileList->selectAll();
    form.encPage->addButton->click();
    ASSERT_EQ(form.encodeQueue.count(), 2);
    // The entry at row 1 is made current; this is the focused entry the popup should edit.
    form.encPage->queueList->setCurrentIndex(form.encodeQueue.index(1));

    QString shown;
    // The tag form runs a modal loop inside onEditTags, and this zero-delay timer fires within
    // that loop. It reads the file shown, types a new artist and clicks OK; with no modal dialog
    // open it does nothing.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<TagEditor *>(QApplication::activeModalWidget())) {
            shown = dialog->findChild<QLabel *>(QStringLiteral("MP3Filename"))->text();
            auto *artist = dialog->findChild<QLineEdit *>(QStringLiteral("MP3Artist"));
            artist->selectAll();
            QTest::keyClicks(artist, QStringLiteral("Other"));
            dialog->findChild<QPushButton *>(QStringLiteral("MP3Ok"))->click();
        }
    });
    // Set directly, standing in for a pointer move over the encode queue.
    form.tagMenuSource = 1;
    form.onEditTags();
    EXPECT_EQ(shown, form.encodeQueue.fullPath(1));
    EXPECT_EQ(form.encodeTags.at(1).artist, QByteArray("Other"));
    // The untouched entry keeps the artist "Band", the bracketed prefix of its file name.
    EXPECT_EQ(form.encodeTags.at(0).artist, QByteArray("Band"));

    // The convert queue is empty: it has no focused entry and nothing opens.
    form.tagMenuSource = 2;
    // The timer has fired already, so a dialog opened here would have nothing to close it; the
    // test expects onEditTags to return with none open.
    form.onEditTags();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, OpeningADirectoryThatWentAwayNamesItInAnErrorBox)
{
    ASSERT_TRUE(QDir(scratch.path()).mkdir(QStringLiteral("gone")));
    MainWindow &form = start();
    DirectoryList &list = *form.encPage->dirList;
    ASSERT_TRUE(list.setDirectory(scratch.path()));
    const QString gone = scratch.filePath(QStringLiteral("gone"));
    // The row is looked up by pathOf, because the entry's text need not be the path.
    int row = -1;
    for (int i = 0; i < list.count(); ++i)
        if (list.pathOf(i) == gone)
            row = i;
    ASSERT_GE(row, 0);
    // The directory is removed only after it was listed, so the stale entry is still there to
    // activate.
    ASSERT_TRUE(QDir(scratch.path()).rmdir(QStringLiteral("gone")));
    emit list.itemActivated(list.item(row));
    // Exactly one error box must appear, its text must name the missing path, and the browser must
    // stay where it was.
    ASSERT_EQ(boxes.texts(ScriptedPrompter::Kind::Error).size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(gone));
    EXPECT_EQ(list.directory(), scratch.path());
}

TEST_F(MainWindowTest, RefreshReReadsEveryBrowser)
{
    touch(QStringLiteral("r/old.wav"));
    MainWindow &form = start();
    for (QueuePage *page : {form.encPage, form.decPage, form.convPage})
        ASSERT_TRUE(page->dirList->setDirectory(scratch.filePath(QStringLiteral("r"))));
    touch(QStringLiteral("r/new.wav"));
    touch(QStringLiteral("r/new.mp3"));
    // One new .wav, one new .mp3 and a new subdirectory appear only after the browsers were
    // filled, so nothing but a refresh can show them.
    QDir(scratch.path()).mkdir(QStringLiteral("r/sub"));
    form.onRefresh();
    // Encode now lists two .wav files, while Decode and Convert each list the single .mp3.
    EXPECT_EQ(form.encPage->fileList->count(), 2);
    EXPECT_EQ(form.decPage->fileList->count(), 1);
    EXPECT_EQ(form.convPage->fileList->count(), 1);
    for (QueuePage *page : {form.encPage, form.decPage, form.convPage})
        EXPECT_FALSE(page->dirList->findItems(QStringLiteral("sub"), Qt::MatchEndsWith).isEmpty());
}

TEST_F(MainWindowTest, DropsOverAnyControlArriveOnTheWindowOrNowhere)
{
    MainWindow &form = start();
    for (int page = 0; page < form.MainBoard->count(); ++page) {
        form.MainBoard->setCurrentIndex(page);
        // Pages up to ConvertPage must route a drop over any control to the window, and the later
        // pages to no widget, which relies on the page order.
        QWidget *expected = page <= MainWindow::ConvertPage ? &form : nullptr;
        for (QWidget *child : form.MainBoard->findChildren<QWidget *>()) {
            // Popups owned by controls are top-level windows, so drops never reach the main window
            // through them.
            if (child->window() != &form)
                continue; // the drop-down lists of the boxes are windows of their own
            EXPECT_EQ(dropTarget(child), expected)
                << "page " << page << ": " << child->metaObject()->className() << ' '
                << child->objectName().toStdString() << " in "
                << child->parentWidget()->objectName().toStdString();
        }
    }
}

// Right-clicking pages, the tab bar, Configure or a browser shows the FileBoxPop menu, and
// right-clicking a queue shows TagPopup. Each time exactly one of the two may be visible.
TEST_F(MainWindowTest, RightClickOpensThePopupOfTheControlOrElseOfThePageControl)
{
    MainWindow &form = start();
    form.show();
    const struct {
        QWidget *target;
        QMenu *menu;
    } cases[] = {
        {form.encPage, form.FileBoxPop},
        {form.MainBoard->tabBar(), form.FileBoxPop},
        {form.configure, form.FileBoxPop},
        {form.decPage->dirList->viewport(), form.FileBoxPop},
        {form.convPage->fileList->viewport(), form.FileBoxPop},
        {form.encPage->queueList->viewport(), form.TagPopup},
        {form.convPage->queueList->viewport(), form.TagPopup},
    };
    for (const auto &c : cases) {
        // The position is local to the target, so (2, 2) is inside every target checked.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(c.target, &click);
        EXPECT_TRUE(c.menu->isVisible()) << c.target->metaObject()->className();
        QMenu *other = c.menu == form.FileBoxPop ? form.TagPopup : form.FileBoxPop;
        EXPECT_FALSE(other->isVisible()) << c.target->metaObject()->className();
        // The menu is hidden so the next case starts with both popups closed.
        c.menu->hide();
    }
}

#include "test_main_window.moc"
