#pragma once

#include <QWidget>

class DirectoryList;
class DriveBox;
class FileList;
class JobList;
class QLabel;
class QListView;
class QToolButton;

// The shared layout of the three queue pages: a file browser (drive box above
// a directory list, then the filtered file list), the "Added" counter with the
// ">>" and "<<" buttons, the queue list, and along the bottom the preview
// buttons of the file list, the page's start button and the preview buttons of
// the queue. The page links its browser: a drive change runs the drive-ready
// check and moves the directory list (or leaves it where it was), and a
// directory change makes the file list show that directory. The drive box
// always shows the volume of the directory the list shows.
class QueuePage : public QWidget {
    Q_OBJECT
public:
    // The object names of a page's controls, as the rest of the program and
    // the tests find them.
    struct Names {
        QString drive, dirList, fileList, queueList, counter, add, remove, start;
        QString play, pause, stop, play2, pause2, stop2;
    };

    // nameFilters: the file list's name filters (FileList).
    QueuePage(const QStringList &nameFilters, const QString &startCaption, const Names &names, JobList &queue,
              QWidget *parent = nullptr);

    DriveBox *drive;
    DirectoryList *dirList;
    FileList *fileList;
    QListView *queueList;
    QLabel *counter;
    QToolButton *addButton;
    QToolButton *removeButton;
    QToolButton *startButton;
    QToolButton *playButton;
    QToolButton *pauseButton;
    QToolButton *stopButton;
    QToolButton *playQueueButton;
    QToolButton *pauseQueueButton;
    QToolButton *stopQueueButton;

    // Shows the queue's entry count in the counter.
    void updateCounter();
    // The full paths the selected file-list entries give, in list order.
    QStringList selectedSourcePaths() const;
    // The selected rows of the queue list.
    QList<int> selectedQueueRows() const;
    // The queue list's focused row, -1 when it has none.
    int currentQueueRow() const;
    // The browser's current file: the directory the file list shows joined
    // with its focused entry's name; empty when there is no focused entry or
    // it is not itself selected.
    QString browserCurrentFile() const;
    // The full path of the queue's focused entry (selected or not); empty when
    // the queue has no focused entry.
    QString currentQueueEntry() const;

    // The drive-change handler: drive-ready check, then the directory list
    // moves to the volume picked; when that volume is not ready the list stays
    // and the drive box goes back to the list's volume.
    void onDriveChange();
    // The directory-change handler: the file list shows the directory and the
    // drive box its volume.
    void onDirectoryChange();

private:
    JobList &queue_;
    int currentBeforeRemoval_ = -1;
};
