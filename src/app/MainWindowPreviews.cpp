// The preview buttons of the three working pages and StopPreviews.
#include "app/MainWindow.h"

#include "decode/DecodeProgressWindow.h"
#include "decode/sound/WavPlayer.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "ui/core/Prompter.h"

#include <QMediaDevices>
#include <QThread>
#include <QToolButton>

namespace {

// The WAV player's error as the user sees it: the file (when there is one)
// and the player's reason.
void ShowWavPlayerError(const QString &fileName, const QString &reason)
{
    QString text = QStringLiteral("The WAV preview failed\r");
    if (!fileName.isEmpty())
        text += fileName + QStringLiteral(": ");
    prompter().error(text + reason);
}

} // namespace

void MainWindow::connectPreviews()
{
    // Qt keeps one connection to the sound server for the whole process;
    // when the server goes away, it tries again a few seconds later on the
    // thread that first asked for the audio devices. Asked here, at start-up
    // on the user-interface thread (whose event loop runs as long as the
    // application), that retry always runs: a server that has restarted
    // meanwhile is found again, and the previews sound again.
    soundDevices_ = new QMediaDevices(this);
    wavplayer = new WavPlayer(this);
    // A device that fails after it was opened (the sound server went away)
    // is told like a failed open; the marker stays until Stop or a new Play.
    connect(wavplayer, &WavPlayer::failed, this,
            [this](const QString &reason) { ShowWavPlayerError(wavplayer->fileName(), reason); });

    // Each page has Play, Pause and Stop under its browser and under its queue.
    for (const Queue queue : {Queue::Encode, Queue::Decode, Queue::Convert}) {
        QueuePage *page = pageOf(queue);
        const struct {
            QToolButton *button;
            PreviewSide side;
            PreviewAction action;
        } buttons[] = {
            {page->playButton, PreviewSide::Browser, PreviewAction::Play},
            {page->pauseButton, PreviewSide::Browser, PreviewAction::Pause},
            {page->stopButton, PreviewSide::Browser, PreviewAction::Stop},
            {page->playQueueButton, PreviewSide::Queue, PreviewAction::Play},
            {page->pauseQueueButton, PreviewSide::Queue, PreviewAction::Pause},
            {page->stopQueueButton, PreviewSide::Queue, PreviewAction::Stop},
        };
        for (const auto &row : buttons)
            connect(row.button, &QToolButton::clicked, this,
                    [this, queue, side = row.side, action = row.action] {
                        onPreviewButton(queue, side, action);
                    });
    }
}

// Open, then play; a failed open leaves the marker as it was.
void MainWindow::wavPlay(const QString &path, int row)
{
    Q_ASSERT(QThread::currentThread() == thread());
    wavplayer->setFileName(path);
    QString reason = wavplayer->open();
    if (reason.isEmpty())
        reason = wavplayer->play();
    if (!reason.isEmpty()) {
        ShowWavPlayerError(path, reason);
        return;
    }
    wavPreviewSource = row;
}

void MainWindow::wavPause(int row)
{
    if (wavPreviewSource != row)
        return;
    const QString reason = wavplayer->pause();
    if (!reason.isEmpty())
        ShowWavPlayerError(QString(), reason);
}

// A stop that fails (no device open) leaves the marker set.
void MainWindow::wavStop(int row)
{
    if (wavPreviewSource != row)
        return;
    const QString reason = wavplayer->stop();
    if (!reason.isEmpty()) {
        ShowWavPlayerError(QString(), reason);
        return;
    }
    wavplayer->close();
    wavPreviewSource = 0;
}

void MainWindow::enginePlay(const QString &path, int &marker, int row)
{
    if (decForm_)
        decForm_->previewCommand(path, QStringLiteral("PLAY"));
    marker = row;
}

void MainWindow::engineCommand(const QString &command, int &marker, int row)
{
    if (marker != row)
        return;
    if (decForm_)
        decForm_->previewCommand(QString(), command);
    if (command == QLatin1String("STOP"))
        marker = 0;
}

// The file a Play acts on: the browser's current file or the queue's current
// entry, when the side has one selected; none when the Play does nothing. The
// Encode page asks only for some selected entry; the path it gets is the WAV
// player's to judge (an unselected focused entry gives an empty name).
std::optional<QString> MainWindow::previewFile(Queue queue, PreviewSide side) const
{
    const QueuePage *page = pageOf(queue);
    const bool wav = queue == Queue::Encode;
    if (side == PreviewSide::Browser) {
        if (wav ? page->fileList->selectedItems().isEmpty() : !page->fileList->currentItem())
            return std::nullopt;
        const QString path = page->browserCurrentFile();
        if (!wav && path.isEmpty())
            return std::nullopt;
        return path;
    }
    if (page->selectedQueueRows().isEmpty() || (!wav && page->currentQueueRow() < 0))
        return std::nullopt;
    return page->currentQueueEntry();
}

// The Encode page plays WAV files through the WAV player, the others MPEG
// audio through the decoding window's engine; each page's marker remembers
// which side's Play started its preview.
void MainWindow::onPreviewButton(Queue queue, PreviewSide side, PreviewAction action)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const int row = int(side);
    if (queue == Queue::Encode) {
        switch (action) {
        case PreviewAction::Play:
            if (const std::optional<QString> path = previewFile(queue, side))
                wavPlay(*path, row);
            break;
        case PreviewAction::Pause:
            wavPause(row);
            break;
        case PreviewAction::Stop:
            wavStop(row);
            break;
        }
        return;
    }
    int &marker = queue == Queue::Decode ? decodePreviewSource : convertPreviewSource;
    switch (action) {
    case PreviewAction::Play:
        if (const std::optional<QString> path = previewFile(queue, side))
            enginePlay(*path, marker, row);
        break;
    case PreviewAction::Pause:
        engineCommand(QStringLiteral("PAUSE"), marker, row);
        break;
    case PreviewAction::Stop:
        engineCommand(QStringLiteral("STOP"), marker, row);
        break;
    }
}

void MainWindow::stopPreviews()
{
    if (wavPreviewSource > 0) {
        const QString reason = wavplayer->stop();
        if (!reason.isEmpty()) {
            ShowWavPlayerError(QString(), reason);
            return; // the engine's preview is left as it is
        }
        wavplayer->close();
        wavPreviewSource = 0;
    }
    if (decodePreviewSource > 0 || convertPreviewSource > 0) {
        if (decForm_)
            decForm_->previewCommand(QString(), QStringLiteral("STOP"));
        decodePreviewSource = 0;
        convertPreviewSource = 0;
    }
}
