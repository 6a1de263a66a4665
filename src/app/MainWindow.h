#pragma once

#include "app/core/BatchRuns.h"
#include "app/core/Settings.h"
#include "queues/core/JobList.h"
#include "tags/core/Id3v1File.h"
#include "tags/core/Id3v1TagWriter.h"
#include "tags/core/PendingTagSet.h"

#include <QMainWindow>

#include <optional>

class AboutPage;
class ConfigurePage;
class QMediaDevices;
class QMenu;
class QTabWidget;
class QueuePage;
class DecodeProgressWindow;
class TagEditor;
class WavPlayer;

// The main window: five pages (three queue pages, "Configure", "About"), the
// menus, the popup menus and the file drops. It owns the three queues, the
// two pending tag sets, the tag component and the tag writer.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using Queue = WorkingPage;
    enum Page { EncodePage = 0, DecodePage = 1, ConvertPage = 2, ConfigurePageIndex = 3, AboutPageIndex = 4 };

    // startDirectory: the start directory ending in a separator; empty for the
    // directory that holds the program.
    explicit MainWindow(QWidget *parent = nullptr, const QString &startDirectory = QString());
    ~MainWindow() override;

    // The windows made after the main window at start-up.
    void setTagForm(TagEditor *form) { tagForm_ = form; }
    void setDecForm(DecodeProgressWindow *form) { decForm_ = form; }
    DecodeProgressWindow *decForm() const { return decForm_; }

    QTabWidget *MainBoard;
    QueuePage *encPage;
    QueuePage *decPage;
    QueuePage *convPage;
    ConfigurePage *configure;
    AboutPage *about;
    QMenu *FileBoxPop;
    QMenu *TagPopup;

    JobList encodeQueue;
    JobList decodeQueue;
    JobList convertQueue;
    PendingTagSet encodeTags;
    PendingTagSet convertTags;
    Id3v1File id3v1File;

    // The directory that holds the program, ending in a separator; the
    // encoder programs and the information file are looked for below it.
    // The browsers start in the process's current directory instead.
    QString startDir;
    // Which queue the tag popup acts on: 1 encode, 2 convert (0 at start).
    int tagMenuSource = 0;

    // Queues a file unless it is already queued (letter case of a to z
    // ignored), with its pending tags for the encode and convert queues;
    // sets the page's counter. True when added.
    bool addFile(Queue queue, const QString &fullPath, const QString &shortName);
    // Routes one dropped path to the queue of the page showing.
    void queueDroppedFile(const QString &path);
    // The full paths queued on the three pages.
    QStringList queuedSources() const;
    // Tidies the leftovers of runs that never came back (files/core/Leftovers.h)
    // in the directories the application knows: the browsers' and the output
    // and temporary directories of the settings.
    void tidyKnownDirectories();

    void onEncodeAdd();
    void onDecodeAdd();
    void onConvertAdd();
    void onEncodeRemove();
    void onDecodeRemove();
    void onConvertRemove();
    void onRefresh();
    void onEditTags();
    void onExit();
    void onAboutMenu();
    void onInformationFile();
    void onEasterEggDoubleClick();
    // The page-change hook, given the index of the new page. Moving from one
    // working page (Encode, Decode, Convert) to another stops the previews.
    void onPageChange(int newPage);

    // Previews. The hidden WAV player plays the Encode page's previews; the
    // Decode and Convert pages preview through the decoding window's engine.
    // Each page's marker says which row its Pause and Stop act on: 0 none,
    // 1 the browser's current file, 2 the queue's current entry.
    WavPlayer *wavplayer;
    QMediaDevices *soundDevices_ = nullptr; // Qt's audio device list, kept from start-up
    int wavPreviewSource = 0;
    int decodePreviewSource = 0;
    int convertPreviewSource = 0;
    // Stops the WAV preview, then the engine's preview, and clears the markers.
    void stopPreviews();

    // The encoding batch over the encode queue.
    void onEncodeStart();
    // The decoding batch over the decode queue.
    void onDecodeStart();
    // The conversion batch over the convert queue.
    void onConvertStart();

    // The options as the controls show them now: the Configure page's encoder,
    // decoder and converter options and "Files at once", and the three
    // browsers' directories. A batch
    // takes it as it starts.
    Settings currentSettings() const;
    // The pending tags of `queue`'s files, kept in `tags` row for row, found
    // by the file's full path (several files of a batch may run at once).
    QueuedPendingTags pendingTagsOf(const JobList &queue, PendingTagSet &tags);

    // Reads the settings file into the controls; false when an error box
    // stopped the load. A first run (no file) opens "Configure" with the
    // decoder's priority and output format of a file without them.
    bool loadSettings();
    // Writes currentSettings() to the settings file; false after its error box.
    bool saveSettings();

    // While a batch runs the window takes no input of its own: no queue
    // change, no second batch, and a close request waits for the batch's end.
    void beginBatch();
    void endBatch();
    bool batchRunning() const { return batchRunning_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void formCreate();
    void buildMenus();
    QueuePage *pageOf(Queue queue) const;
    JobList &queueOf(Queue queue);
    PendingTagSet *tagsOf(Queue queue);
    void addFromBrowser(Queue queue);
    // Works the queue off as one batch (see batch/WindowBatch.h), with the
    // settings as they stand when it starts.
    void runBatch(Queue queue);
    void removeSelected(Queue queue);
    void connectPreviews();
    void wavPlay(const QString &path, int row);
    void wavPause(int row);
    void wavStop(int row);
    void enginePlay(const QString &path, int &marker, int row);
    // The marker values: which side of a page a preview was started from.
    enum class PreviewSide { Browser = 1, Queue = 2 };
    enum class PreviewAction { Play, Pause, Stop };
    void onPreviewButton(Queue queue, PreviewSide side, PreviewAction action);
    std::optional<QString> previewFile(Queue queue, PreviewSide side) const;
    void engineCommand(const QString &command, int &marker, int row);

    bool batchRunning_ = false;
    bool closeRequestedDuringBatch_ = false;
    bool centred_ = false;
    int shownPage_ = EncodePage; // the page the page-change hook saw last
    TagEditor *tagForm_ = nullptr;
    DecodeProgressWindow *decForm_ = nullptr;
    // What the batches write the pending tags through (tags/core/TagWriter.h).
    Id3v1TagWriter tagWriter_{id3v1File};
};
