/*
 * Builds one queue page and links its parts. The drive box, directory list and file list form a
 * browser, and the queue list views the JobList model directly. The page remembers the queue's
 * current row across a bulk removal and restores it afterwards. It also keeps the drive box on the
 * volume of the directory the list shows. The remaining methods read selections and current
 * entries for the code that drives the buttons.
 */
#include "queues/QueuePage.h"

#include "files/core/DriveCheck.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "queues/FileList.h"
#include "queues/core/JobList.h"
#include "ui/core/Prompter.h"

#include <algorithm>

#include <QDir>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every button on the page is a flat, text-only tool button. Its object name and accessible name
// are set here so the rest of the program and the tests can find it.
QToolButton *flatButton(const QString &text, const QString &objectName, const QString &accessibleName,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setAccessibleName(accessibleName);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

QueuePage::QueuePage(const QStringList &nameFilters, const QString &startCaption, const Names &names,
                     JobList &queue, QWidget *parent)
    : QWidget(parent)
    , queue_(queue)
{
    drive = new DriveBox(this);
    drive->setObjectName(names.drive);
    drive->setAccessibleName(tr("Drive"));
    dirList = new DirectoryList(this);
    dirList->setObjectName(names.dirList);
    dirList->setAccessibleName(tr("Directories"));
    fileList = new FileList(nameFilters, this);
    fileList->setObjectName(names.fileList);
    fileList->setAccessibleName(tr("Files"));

    queueList = new QListView(this);
    queueList->setObjectName(names.queueList);
    queueList->setAccessibleName(tr("Queue"));
    // The view reads the queue itself, so every insert, removal or reset in JobList shows up
    // without copying.
    queueList->setModel(&queue_);
    queueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    queueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    queueList->setUniformItemSizes(true);
    queueList->setMouseTracking(true);
    // A removal resets the list: the entry that was current stays current, or
    // the entry that took the place of a removed one.
    connect(&queue_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { currentBeforeRemoval_ = currentQueueRow(); });
    connect(&queue_, &JobList::entriesRemoved, this, [this](const QList<int> &rows) {
        // With no current row before the removal there is nothing to restore, and the list is left
        // without one.
        if (currentBeforeRemoval_ < 0)
            return;
        const int row = JobList::rowAfterRemoval(currentBeforeRemoval_, rows, queue_.count());
        if (row >= 0)
            queueList->selectionModel()->setCurrentIndex(queue_.index(row), QItemSelectionModel::NoUpdate);
    });

    auto *addedCaption = new QLabel(tr("Added"), this);
    counter = new QLabel(QStringLiteral("0"), this);
    counter->setObjectName(names.counter);
    counter->setAlignment(Qt::AlignCenter);
    addedCaption->setAlignment(Qt::AlignCenter);
    addedCaption->setBuddy(queueList);
    addButton = flatButton(QStringLiteral(">>"), names.add, tr("Add to queue"), this);
    removeButton = flatButton(QStringLiteral("<<"), names.remove, tr("Remove from queue"), this);

    playButton = flatButton(tr("Play"), names.play, tr("Play selected file"), this);
    pauseButton = flatButton(tr("Pause"), names.pause, tr("Pause selected file"), this);
    stopButton = flatButton(tr("Stop"), names.stop, tr("Stop selected file"), this);
    // The start button's text and accessible name are both the caption the page was given, for
    // example the page's verb.
    startButton = flatButton(startCaption, names.start, startCaption, this);
    playQueueButton = flatButton(tr("Play"), names.play2, tr("Play queued file"), this);
    pauseQueueButton = flatButton(tr("Pause"), names.pause2, tr("Pause queued file"), this);
    stopQueueButton = flatButton(tr("Stop"), names.stop2, tr("Stop queued file"), this);

    auto *browser = new QVBoxLayout;
    browser->addWidget(drive);
    browser->addWidget(dirList, 1);

    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(addedCaption);
    middle->addWidget(counter);
    middle->addWidget(addButton);
    middle->addWidget(removeButton);
    middle->addStretch(1);

    auto *lists = new QHBoxLayout;
    // Stretch factors 3, 3, 0 and 4 give the browser and the file list equal widths. The queue
    // list gets the most width, and the middle column stays at its natural width.
    lists->addLayout(browser, 3);
    lists->addWidget(fileList, 3);
    lists->addLayout(middle, 0);
    lists->addWidget(queueList, 4);

    auto *bottom = new QHBoxLayout;
    for (QToolButton *button : {playButton, pauseButton, stopButton})
        bottom->addWidget(button);
    bottom->addStretch(1);
    bottom->addWidget(startButton);
    bottom->addStretch(1);
    for (QToolButton *button : {playQueueButton, pauseQueueButton, stopQueueButton})
        bottom->addWidget(button);

    auto *page = new QVBoxLayout(this);
    page->addLayout(lists, 1);
    page->addLayout(bottom);

    // The browser starts on the process's current directory.
    const QString current = QDir::currentPath();
    // The drive box is set before the signals are connected below, so this first driveChanged
    // reaches no handler. The setDirectory calls likewise run no change handlers here.
    drive->setDrive(DriveBox::driveOf(current));
    dirList->setDirectory(current);
    // The file list takes the directory the list actually settled on, which need not be the
    // requested one.
    fileList->setDirectory(dirList->directory());

    connect(drive, &DriveBox::driveChanged, this, &QueuePage::onDriveChange);
    connect(dirList, &DirectoryList::directoryChanged, this, &QueuePage::onDirectoryChange);
    connect(dirList, &DirectoryList::openFailed, this, [](const QString &dir, const QString &reason) {
        prompter().error(DirectoryList::openErrorText(dir, reason));
    });
}

void QueuePage::updateCounter()
{
    counter->setText(QString::number(queue_.count()));
}

QStringList QueuePage::selectedSourcePaths() const
{
    QStringList paths;
    // The trailing separator lets a bare name be appended. The result is a full path in file-list
    // order, because the loop walks the rows top to bottom.
    const QString directory = WithTrailingSeparator(dirList->directory());
    const int entries = fileList->count();
    for (int i = 0; i < entries; ++i) {
        const QListWidgetItem *entry = fileList->item(i);
        if (entry->isSelected())
            paths.append(directory + entry->text());
    }
    return paths;
}

QList<int> QueuePage::selectedQueueRows() const
{
    // Read from the selection's ranges: asking row by row whether it is
    // selected costs the number of ranges each time, which for scattered
    // entries makes the whole read quadratic.
    QList<int> rows;
    for (const QItemSelectionRange &range : queueList->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges come in the order the selection was built, not by row, and they may overlap. Sorting
    // and removing duplicates yields ascending rows, each once, as JobList::removeRows requires.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int QueuePage::currentQueueRow() const
{
    const QModelIndex current = queueList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString QueuePage::browserCurrentFile() const
{
    const QListWidgetItem *current = fileList->currentItem();
    // A focused entry that is not selected does not count, so after a click that deselects it, no
    // file is taken as current.
    if (!current || !current->isSelected())
        return {};
    return WithTrailingSeparator(fileList->directory()) + current->text();
}

QString QueuePage::currentQueueEntry() const
{
    const int row = currentQueueRow();
    // The bound check keeps fullPath from being asked for a row the queue no longer has.
    if (row < 0 || row >= queue_.count())
        return {};
    return queue_.fullPath(row);
}

void QueuePage::onDriveChange()
{
    QString picked = drive->drive();
    // When the check passes, the list moves to the process's current directory as it stands after
    // the check. When it fails, the directory list is not touched.
    if (CheckDriveReady(picked))
        dirList->setDirectory(QDir::currentPath());
    // Ready or not, the box shows the volume of the directory the list shows:
    // after a volume that is not ready, the list stays exactly where it was,
    // whatever directory another list made current meanwhile.
    drive->showVolumeOf(dirList->directory());
}

void QueuePage::onDirectoryChange()
{
    // The file list re-reads the new directory, and the drive box follows without emitting
    // driveChanged, so this handler does not trigger onDriveChange.
    fileList->setDirectory(dirList->directory());
    drive->showVolumeOf(dirList->directory());
}
