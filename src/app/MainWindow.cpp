/*
 * Builds and runs the main window: a tab control with the Encode, Decode and Convert queue pages
 * plus Configure and About, the menus and popups, and the handlers that move browser selections
 * and dropped files into the three job lists. One Queue value picks the page, list and pending
 * tags together through pageOf, queueOf and tagsOf. While batchRunning_ is set, adds, removals,
 * drops and tag edits are refused and a close is deferred.
 */
#include "app/MainWindow.h"

#include "app/AboutPage.h"
#include "app/AppIdentity.h"
#include "app/ConfigurePage.h"
#include "app/core/DropRouting.h"
#include "app/core/SourceKinds.h"
#include "app/core/StartDirectory.h"
#include "convert/core/ConvertWorkspace.h"
#include "encode/core/Mf98EncRunCopy.h"
#include "files/core/Leftovers.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryList.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/TagEditor.h"
#include "tags/core/QueueTags.h"
#include "ui/core/ApplicationTitle.h"
#include "ui/core/Prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace {

// The fourteen names the Encode page is built with, in the order of QueuePage::Names' fields.
QueuePage::Names encodeNames()
{
    return {QStringLiteral("encdrive"),   QStringLiteral("encdirlist"), QStringLiteral("encflist"),
            QStringLiteral("encodelist"), QStringLiteral("EncAdded"),   QStringLiteral("encFileadd"),
            QStringLiteral("EncFileRem"), QStringLiteral("encstart"),   QStringLiteral("encplay"),
            QStringLiteral("encpause"),   QStringLiteral("encstop"),    QStringLiteral("encplay2"),
            QStringLiteral("encpause2"),  QStringLiteral("encstop2")};
}

QueuePage::Names decodeNames()
{
    return {QStringLiteral("decDrive"),   QStringLiteral("decdirlist"), QStringLiteral("decflist"),
            QStringLiteral("decodelist"), QStringLiteral("DecAdded"),   QStringLiteral("decFileadd"),
            QStringLiteral("DecFileRem"), QStringLiteral("decstart"),   QStringLiteral("decplay"),
            QStringLiteral("decpause"),   QStringLiteral("decstop"),    QStringLiteral("decplay1"),
            QStringLiteral("decpause1"),  QStringLiteral("decstop1")};
}

QueuePage::Names convertNames()
{
    return {QStringLiteral("convdrive"),   QStringLiteral("convdirlist"), QStringLiteral("convflist"),
            QStringLiteral("convertlist"), QStringLiteral("ConvAdded"),   QStringLiteral("ConvFileAdd"),
            QStringLiteral("ConvFileRem"), QStringLiteral("Convert"),     QStringLiteral("convplay"),
            QStringLiteral("convpause"),   QStringLiteral("convstop"),    QStringLiteral("ConvPlay2"),
            QStringLiteral("ConvPause3"),  QStringLiteral("ConvStop2")};
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const QString &startDirectory)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Marrowfield's Tonewright ") + AppVersionShort());
    setWindowIcon(AppIcon());
    // An empty argument takes ProgramStartDir(); a given one goes through WithTrailingSeparator,
    // as later code appends file names straight to startDir.
    startDir = startDirectory.isEmpty() ? ProgramStartDir() : WithTrailingSeparator(startDirectory);

    MainBoard = new QTabWidget(this);
    MainBoard->setObjectName(QStringLiteral("MainBoard"));
    encPage = new QueuePage(NameFiltersOf(WorkingPage::Encode), tr("Encode"), encodeNames(), encodeQueue);
    decPage = new QueuePage(NameFiltersOf(WorkingPage::Decode), tr("Decode"), decodeNames(), decodeQueue);
    convPage =
        new QueuePage(NameFiltersOf(WorkingPage::Convert), tr("Convert"), convertNames(), convertQueue);
    configure = new ConfigurePage;
    about = new AboutPage;
    // The tabs go in the order of the Page enum (0 Encode to 4 About); onAboutMenu, onPageChange
    // and the drop routing read tab indexes as those values.
    MainBoard->addTab(encPage, QStringLiteral("Encode (wav 2 mp3)"));
    MainBoard->addTab(decPage, QStringLiteral("Decode (mp3 2 wav)"));
    MainBoard->addTab(convPage, QStringLiteral("Convert (mp3 2 mp3)"));
    MainBoard->addTab(configure, QStringLiteral("Configure"));
    MainBoard->addTab(about, QStringLiteral("About"));
    setCentralWidget(MainBoard);
    // Connected only after the tabs are added, so no page change is reported while they are built;
    // shownPage_ starts at EncodePage, the first tab.
    connect(MainBoard, &QTabWidget::currentChanged, this, &MainWindow::onPageChange);

    buildMenus();

    // A drop anywhere over the window's client area arrives as one drop on the
    // window itself: no control inside takes it (an editable box would take a
    // dropped path as typed text, even on a page that refuses drops).
    for (QWidget *child : MainBoard->findChildren<QWidget *>())
        child->setAcceptDrops(false);

    // The Add buttons and a double-click in a browser's file list both go to addFromBrowser; the
    // Remove buttons and a double-click in a queue both go to removeSelected.
    connect(encPage->addButton, &QToolButton::clicked, this, &MainWindow::onEncodeAdd);
    connect(decPage->addButton, &QToolButton::clicked, this, &MainWindow::onDecodeAdd);
    connect(convPage->addButton, &QToolButton::clicked, this, &MainWindow::onConvertAdd);
    connect(encPage->removeButton, &QToolButton::clicked, this, &MainWindow::onEncodeRemove);
    connect(decPage->removeButton, &QToolButton::clicked, this, &MainWindow::onDecodeRemove);
    connect(convPage->removeButton, &QToolButton::clicked, this, &MainWindow::onConvertRemove);
    connect(encPage->fileList, &QListWidget::itemDoubleClicked, this, &MainWindow::onEncodeAdd);
    connect(decPage->fileList, &QListWidget::itemDoubleClicked, this, &MainWindow::onDecodeAdd);
    connect(convPage->fileList, &QListWidget::itemDoubleClicked, this, &MainWindow::onConvertAdd);
    connect(encPage->queueList, &QListView::doubleClicked, this, &MainWindow::onEncodeRemove);
    connect(decPage->queueList, &QListView::doubleClicked, this, &MainWindow::onDecodeRemove);
    connect(convPage->queueList, &QListView::doubleClicked, this, &MainWindow::onConvertRemove);
    connect(encPage->startButton, &QToolButton::clicked, this, &MainWindow::onEncodeStart);
    connect(decPage->startButton, &QToolButton::clicked, this, &MainWindow::onDecodeStart);
    connect(convPage->startButton, &QToolButton::clicked, this, &MainWindow::onConvertStart);
    connect(about, &AboutPage::eeggDoubleClicked, this, &MainWindow::onEasterEggDoubleClick);
    connectPreviews();

    // The tag popup's queue is the one the pointer last moved over (or whose
    // popup was opened from the keyboard).
    for (QueuePage *page : {encPage, convPage}) {
        // Both the view and its viewport are watched, since pointer moves over the rows reach the
        // viewport while a keyboard menu request can reach the view. The Decode queue has no
        // pending tags and is left out.
        page->queueList->viewport()->installEventFilter(this);
        page->queueList->installEventFilter(this);
    }

    // Called last: it loads the settings into the pages' and Configure's controls, which all exist
    // by now.
    formCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("File"));
    QAction *exitAction = fileMenu->addAction(QStringLiteral("E&xit"));
    // Ctrl+X goes through onExit to close(), so closeEvent's batch and save rules apply.
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitAction, &QAction::triggered, this, &MainWindow::onExit);

    QMenu *helpMenu = menuBar()->addMenu(tr("Help"));
    QAction *nfoAction = helpMenu->addAction(QStringLiteral(".nfo file"));
    nfoAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(nfoAction, &QAction::triggered, this, &MainWindow::onInformationFile);
    QAction *aboutAction = helpMenu->addAction(QStringLiteral("About"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::onAboutMenu);

    // Two popups shared by many controls: FileBoxPop offers Refresh for the browsers, TagPopup the
    // tag editor for a queue row.
    FileBoxPop = new QMenu(this);
    FileBoxPop->setObjectName(QStringLiteral("FileBoxPop"));
    FileBoxPop->addAction(QStringLiteral("Refresh"), this, &MainWindow::onRefresh);
    TagPopup = new QMenu(this);
    TagPopup->setObjectName(QStringLiteral("TagPopup"));
    TagPopup->addAction(QStringLiteral("Edit MP3 Tag (ID3)"), this, &MainWindow::onEditTags);

    // Switches a control to custom context menus and pops the menu at the click, mapped to screen
    // coordinates; the menu is the connection's context.
    auto attach = [](QWidget *widget, QMenu *menu) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                         [widget, menu](const QPoint &at) { menu->popup(widget->mapToGlobal(at)); });
    };
    attach(encPage->dirList, FileBoxPop);
    attach(decPage->dirList, FileBoxPop);
    for (QueuePage *page : {encPage, decPage, convPage})
        attach(page->fileList, FileBoxPop);
    // The page control itself: a right-click on a page where no control has a
    // popup of its own ends here.
    attach(MainBoard, FileBoxPop);
    // Only the Encode and Convert queues carry pending tags, so only they get TagPopup.
    attach(encPage->queueList, TagPopup);
    attach(convPage->queueList, TagPopup);
}

void MainWindow::formCreate()
{
    // Drops start accepted, matching the Encode page shown first; onPageChange sets them per page
    // from then on.
    setAcceptDrops(true);
    SetApplicationTitle(windowTitle());
    about->setRelease(QStringLiteral("Release ") + AppVersion());
    about->setCaption(windowTitle());
    // onCodecChange runs only after a load that went through (loaded or first run); a load stopped
    // by an error box skips it.
    if (loadSettings())
        configure->onCodecChange();
    // Tidied after the load, so currentSettings() reads the directories as the load left the
    // controls.
    tidyKnownDirectories();
}

QStringList MainWindow::queuedSources() const
{
    // runBatch hands this to BatchRuns as a callback, so each call gives the queues as they stand
    // then.
    return encodeQueue.fullPaths() + decodeQueue.fullPaths() + convertQueue.fullPaths();
}

void MainWindow::tidyKnownDirectories()
{
    const Settings settings = currentSettings();
    QStringList directories = {settings.browsers.encoder,      settings.browsers.decoder,
                               settings.browsers.converter,    settings.encoder.outputDir,
                               settings.decoder.outputDir,     settings.converter.outputDir,
                               settings.converter.temporaryDir};
    // Several settings can name the same directory, so duplicates go first and each directory is
    // tidied once.
    directories.removeDuplicates();
    for (const QString &directory : std::as_const(directories))
        TidyLeftovers(directory);
    // The temporary directory also gets the convert workspace's own clean-up, and Mf98EncRunCopy
    // clears its leftovers with no directory given.
    ConvertWorkspace::removeLeftovers(settings.converter.temporaryDir);
    Mf98EncRunCopy::removeLeftovers();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    setFixedSize(sizeHint());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres on the screen's free area; e.g. an area of 1920×1040 at the origin has centre
        // (959, 519), so an 800×600 window moves to (559, 219).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

QueuePage *MainWindow::pageOf(Queue queue) const
{
    switch (queue) {
    case Queue::Encode:
        return encPage;
    case Queue::Decode:
        return decPage;
    case Queue::Convert:
        return convPage;
    }
    // A value outside the three queues falls back to the Encode page; queueOf does the same with
    // the encode list.
    return encPage;
}

JobList &MainWindow::queueOf(Queue queue)
{
    switch (queue) {
    case Queue::Encode:
        return encodeQueue;
    case Queue::Decode:
        return decodeQueue;
    case Queue::Convert:
        return convertQueue;
    }
    return encodeQueue;
}

// Null for Decode, which keeps no pending tags; RemoveQueueEntries and runBatch take the null as
// it is.
PendingTagSet *MainWindow::tagsOf(Queue queue)
{
    switch (queue) {
    case Queue::Encode:
        return &encodeTags;
    case Queue::Convert:
        return &convertTags;
    case Queue::Decode:
        return nullptr;
    }
    return nullptr;
}

bool MainWindow::addFile(Queue queue, const QString &fullPath, const QString &shortName)
{
    // The Encode and Convert adds also get the page's pending tag set (Convert also id3v1File),
    // keeping tags row for row with the list; Decode adds to the list alone.
    bool added = false;
    switch (queue) {
    case Queue::Encode:
        added = AddToEncodeQueue(encodeQueue, encodeTags, fullPath, shortName);
        break;
    case Queue::Decode:
        added = decodeQueue.addFile(fullPath, shortName);
        break;
    case Queue::Convert:
        added = AddToConvertQueue(convertQueue, convertTags, id3v1File, fullPath, shortName);
        break;
    }
    pageOf(queue)->updateCounter();
    return added;
}

void MainWindow::addFromBrowser(Queue queue)
{
    // Nothing is queued while a batch runs, as the batch works these same lists.
    if (batchRunning_)
        return;
    QueuePage *page = pageOf(queue);
    for (const QString &path : page->selectedSourcePaths())
        addFile(queue, path, path.section(QLatin1Char('/'), -1));
    page->fileList->update();
    page->updateCounter();
}

void MainWindow::removeSelected(Queue queue)
{
    if (batchRunning_)
        return;
    QueuePage *page = pageOf(queue);
    RemoveQueueEntries(queueOf(queue), tagsOf(queue), page->selectedQueueRows());
    page->updateCounter();
}

void MainWindow::onEncodeAdd()
{
    addFromBrowser(Queue::Encode);
}
void MainWindow::onDecodeAdd()
{
    addFromBrowser(Queue::Decode);
}
void MainWindow::onConvertAdd()
{
    addFromBrowser(Queue::Convert);
}
void MainWindow::onEncodeRemove()
{
    removeSelected(Queue::Encode);
}
void MainWindow::onDecodeRemove()
{
    removeSelected(Queue::Decode);
}
void MainWindow::onConvertRemove()
{
    removeSelected(Queue::Convert);
}

void MainWindow::queueDroppedFile(const QString &path)
{
    // The current tab decides the target; RouteDroppedFile gives no route for a path it refuses on
    // that page, and that path is skipped.
    const std::optional<DropRoute> route = RouteDroppedFile(MainBoard->currentIndex(), path);
    if (!route)
        return;
    const Queue queue = route->page == EncodePage ? Queue::Encode
        : route->page == DecodePage               ? Queue::Decode
                                                  : Queue::Convert;
    addFile(queue, path, route->shortName);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag with URLs is accepted while no batch runs; which files are taken is settled at the
    // drop.
    if (!batchRunning_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // onPageChange clears acceptDrops on Configure and About, so a drop there, or during a batch,
    // queues nothing.
    if (batchRunning_ || !acceptDrops())
        return;
    event->acceptProposedAction();
    // Dropped paths are taken whole: a cut path would queue a wrong file.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            queueDroppedFile(url.toLocalFile());
}

// Only records which queue the tag popup acts on; the event always goes on to the base class, so
// the views behave as usual.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::ContextMenu) {
        if (watched == encPage->queueList || watched == encPage->queueList->viewport())
            tagMenuSource = 1;
        else if (watched == convPage->queueList || watched == convPage->queueList->viewport())
            tagMenuSource = 2;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onRefresh()
{
    decPage->dirList->update();
    decPage->fileList->update();
    encPage->fileList->update();
    encPage->dirList->update();
    convPage->dirList->update();
    convPage->fileList->update();
}

void MainWindow::onEditTags()
{
    if (!tagForm_ || batchRunning_)
        return;
    // 1 edits the Encode queue's tags, any other value the Convert queue's, at that page's current
    // queue row.
    if (tagMenuSource == 1)
        tagForm_->editPendingTags(encodeTags, encPage->currentQueueRow());
    else
        tagForm_->editPendingTags(convertTags, convPage->currentQueueRow());
}

void MainWindow::onPageChange(int newPage)
{
    // The queue pages accept dropped files; "Configure" and "About" refuse them.
    const auto working = [](int page) { return page >= EncodePage && page <= ConvertPage; };
    // Pages 0 to 2 take drops, 3 and 4 refuse them.
    setAcceptDrops(working(newPage));
    // The old page is read before shownPage_ is overwritten; Encode to Decode stops the previews,
    // while Decode to Configure, then Configure to Convert, stops none.
    const int left = shownPage_;
    shownPage_ = newPage;
    if (working(left) && working(newPage))
        stopPreviews();
}

void MainWindow::onExit()
{
    close();
}

void MainWindow::onAboutMenu()
{
    MainBoard->setCurrentIndex(AboutPageIndex);
}

void MainWindow::onInformationFile()
{
    // The information file is looked for directly in startDir, which ends in a separator.
    QDesktopServices::openUrl(QUrl::fromLocalFile(startDir + QStringLiteral("marrow.nfo")));
}

void MainWindow::onEasterEggDoubleClick()
{
    prompter().information(QStringLiteral("Mess with the best\rDie like the rest"));
}

void MainWindow::beginBatch()
{
    batchRunning_ = true;
}

void MainWindow::endBatch()
{
    batchRunning_ = false;
    // A close asked for during the batch is replayed now; with both flags already false,
    // closeEvent goes on to save the settings.
    if (closeRequestedDuringBatch_) {
        closeRequestedDuringBatch_ = false;
        close();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (batchRunning_) {
        // The close waits until the batch has ended.
        closeRequestedDuringBatch_ = true;
        event->ignore();
        return;
    }
    // A save that failed (its box has told why) keeps the window open unless
    // the user chooses to leave without the settings; the file stays untouched.
    if (!saveSettings() && !prompter().confirm(QStringLiteral("Close without saving the settings?"))) {
        event->ignore();
        return;
    }
    event->accept();
}
