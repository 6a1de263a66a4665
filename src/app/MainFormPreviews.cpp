// The preview buttons of the three working pages and StopPreviews.
#include "app/MainForm.h"

#include "decode/DecForm.h"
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

void TMainForm::connectPreviews()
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

    const auto wire = [this](QToolButton *button, void (TMainForm::*handler)()) {
        connect(button, &QToolButton::clicked, this, handler);
    };
    wire(encPage->playButton, &TMainForm::encplayClick);
    wire(encPage->pauseButton, &TMainForm::encpauseClick);
    wire(encPage->stopButton, &TMainForm::encstopClick);
    wire(encPage->playQueueButton, &TMainForm::encplay2Click);
    wire(encPage->pauseQueueButton, &TMainForm::encpause2Click);
    wire(encPage->stopQueueButton, &TMainForm::encstop2Click);
    wire(decPage->playButton, &TMainForm::decplayClick);
    wire(decPage->pauseButton, &TMainForm::decpauseClick);
    wire(decPage->stopButton, &TMainForm::decstopClick);
    wire(decPage->playQueueButton, &TMainForm::decplay1Click);
    wire(decPage->pauseQueueButton, &TMainForm::decpause1Click);
    wire(decPage->stopQueueButton, &TMainForm::decstop1Click);
    wire(convPage->playButton, &TMainForm::convplayClick);
    wire(convPage->pauseButton, &TMainForm::convpauseClick);
    wire(convPage->stopButton, &TMainForm::convstopClick);
    wire(convPage->playQueueButton, &TMainForm::ConvPlay2Click);
    wire(convPage->pauseQueueButton, &TMainForm::ConvPause3Click);
    wire(convPage->stopQueueButton, &TMainForm::ConvStop2Click);
}

// Open, then play; a failed open leaves the marker as it was.
void TMainForm::wavPlay(const QString &path, int row)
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
    WavPreviewSource = row;
}

void TMainForm::wavPause(int row)
{
    if (WavPreviewSource != row)
        return;
    const QString reason = wavplayer->pause();
    if (!reason.isEmpty())
        ShowWavPlayerError(QString(), reason);
}

// A stop that fails (no device open) leaves the marker set.
void TMainForm::wavStop(int row)
{
    if (WavPreviewSource != row)
        return;
    const QString reason = wavplayer->stop();
    if (!reason.isEmpty()) {
        ShowWavPlayerError(QString(), reason);
        return;
    }
    wavplayer->close();
    WavPreviewSource = 0;
}

void TMainForm::enginePlay(const QString &path, int &marker, int row)
{
    if (decForm_)
        decForm_->PreviewCommand(path, QStringLiteral("PLAY"));
    marker = row;
}

void TMainForm::engineCommand(const QString &command, int &marker, int row)
{
    if (marker != row)
        return;
    if (decForm_)
        decForm_->PreviewCommand(QString(), command);
    if (command == QLatin1String("STOP"))
        marker = 0;
}

// The Encode page asks only for some selected entry; the path it gets is the
// player's to judge (an unselected focused entry gives an empty name).
void TMainForm::encplayClick()
{
    if (encPage->fileList->selectedItems().isEmpty())
        return;
    wavPlay(encPage->browserCurrentFile(), 1);
}

void TMainForm::encpauseClick()
{
    wavPause(1);
}
void TMainForm::encstopClick()
{
    wavStop(1);
}

void TMainForm::encplay2Click()
{
    if (encPage->selectedQueueRows().isEmpty())
        return;
    wavPlay(encPage->currentQueueEntry(), 2);
}

void TMainForm::encpause2Click()
{
    wavPause(2);
}
void TMainForm::encstop2Click()
{
    wavStop(2);
}

void TMainForm::decplayClick()
{
    const QString path = decPage->browserCurrentFile();
    if (!decPage->fileList->currentItem() || path.isEmpty())
        return;
    enginePlay(path, DecPreviewSource, 1);
}

void TMainForm::decpauseClick()
{
    engineCommand(QStringLiteral("PAUSE"), DecPreviewSource, 1);
}
void TMainForm::decstopClick()
{
    engineCommand(QStringLiteral("STOP"), DecPreviewSource, 1);
}

void TMainForm::decplay1Click()
{
    if (decPage->currentQueueRow() < 0 || decPage->selectedQueueRows().isEmpty())
        return;
    enginePlay(decPage->currentQueueEntry(), DecPreviewSource, 2);
}

void TMainForm::decpause1Click()
{
    engineCommand(QStringLiteral("PAUSE"), DecPreviewSource, 2);
}
void TMainForm::decstop1Click()
{
    engineCommand(QStringLiteral("STOP"), DecPreviewSource, 2);
}

void TMainForm::convplayClick()
{
    const QString path = convPage->browserCurrentFile();
    if (!convPage->fileList->currentItem() || path.isEmpty())
        return;
    enginePlay(path, ConvPreviewSource, 1);
}

void TMainForm::convpauseClick()
{
    engineCommand(QStringLiteral("PAUSE"), ConvPreviewSource, 1);
}
void TMainForm::convstopClick()
{
    engineCommand(QStringLiteral("STOP"), ConvPreviewSource, 1);
}

void TMainForm::ConvPlay2Click()
{
    if (convPage->currentQueueRow() < 0 || convPage->selectedQueueRows().isEmpty())
        return;
    enginePlay(convPage->currentQueueEntry(), ConvPreviewSource, 2);
}

void TMainForm::ConvPause3Click()
{
    engineCommand(QStringLiteral("PAUSE"), ConvPreviewSource, 2);
}
void TMainForm::ConvStop2Click()
{
    engineCommand(QStringLiteral("STOP"), ConvPreviewSource, 2);
}

void TMainForm::StopPreviews()
{
    if (WavPreviewSource > 0) {
        const QString reason = wavplayer->stop();
        if (!reason.isEmpty()) {
            ShowWavPlayerError(QString(), reason);
            return; // the engine's preview is left as it is
        }
        wavplayer->close();
        WavPreviewSource = 0;
    }
    if (DecPreviewSource > 0 || ConvPreviewSource > 0) {
        if (decForm_)
            decForm_->PreviewCommand(QString(), QStringLiteral("STOP"));
        DecPreviewSource = 0;
        ConvPreviewSource = 0;
    }
}
