// The eighteen preview buttons and the page change through the real main
// window, with real sound on a private PulseAudio null sink.
#include "DecodeInWindow.h"
#include "NamedPipe.h"
#include "PreviewFixture.h"
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace fixtures;
using Mode = WavPlayer::Mode;

class Previews : public PreviewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pulse.started()) << "pulseaudio did not start";
        PreviewTest::SetUp();
    }

    DecodeEngine &engine() { return *decForm->previewEngine(); }
    // The engine is playing to the sound device (its sink is alive).
    bool WaitForEngineSound()
    {
        return QTest::qWaitFor([&] { return engine().soundActive(); }, 20000);
    }
    bool WaitForWavFrames()
    {
        return QTest::qWaitFor([&] { return window->wavplayer->framesPlayed() > 0; }, 20000);
    }

    PrivatePulse &pulse = PrivatePulse::Shared();
};

TEST_F(Previews, EncodeQueuePlayReplacesTheBrowserPreviewAndOnlyTheQueueRowActsThen)
{
    const QString browserFile = wav("browser.wav", 20.0);
    const QString queuedFile = wav("queued.wav", 20.0);
    MainWindow &form = startWithDecoder();
    pickInBrowser(form.encPage, "browser.wav");
    click("encplay");
    EXPECT_EQ(form.wavPreviewSource, 1);
    EXPECT_EQ(form.wavplayer->fileName(), browserFile);
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);

    queueAndPick(MainWindow::Queue::Encode, form.encPage, {queuedFile}, 0);
    click("encplay2");
    EXPECT_EQ(form.wavPreviewSource, 2);
    EXPECT_EQ(form.wavplayer->fileName(), queuedFile);
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);

    click("encpause"); // the browser row: nothing
    click("encstop");
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);
    EXPECT_EQ(form.wavPreviewSource, 2);

    click("encpause2");
    EXPECT_EQ(form.wavplayer->mode(), Mode::Paused);
    click("encpause2");
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);
    click("encstop2");
    EXPECT_EQ(form.wavplayer->mode(), Mode::NotOpen);
    EXPECT_EQ(form.wavPreviewSource, 0);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(Previews, EncodeBrowserPlayWithTheFocusedEntryUnselectedStopsThePreviewAndShowsThePlayersError)
{
    wav("a.wav");
    wav("b.wav");
    const QString queuedFile = wav("queued.wav", 20.0);
    MainWindow &form = startWithDecoder();
    queueAndPick(MainWindow::Queue::Encode, form.encPage, {queuedFile}, 0);
    click("encplay2");
    ASSERT_EQ(form.wavPreviewSource, 2);

    focusUnselected(form.encPage, "a.wav", "b.wav");
    click("encplay");
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error),
              QStringList({"The WAV preview failed\rno file name is given"}));
    EXPECT_EQ(form.wavplayer->mode(), Mode::NotOpen); // the open closed the running preview
    EXPECT_EQ(form.wavPreviewSource, 2);

    // The marker still names the queue row: its Pause and Stop report that
    // nothing is open, and Stop leaves the marker set.
    boxes.clear();
    click("encpause2");
    click("encstop2");
    const QString notOpen = "The WAV preview failed\r" + WavPlayer::notOpenText();
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error), QStringList({notOpen, notOpen}));
    EXPECT_EQ(form.wavPreviewSource, 2);

    // Only a Play that succeeds sets the marker anew.
    pickInBrowser(form.encPage, "a.wav");
    click("encplay");
    EXPECT_EQ(form.wavPreviewSource, 1);
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);
}

TEST_F(Previews, EncodeButtonsWithNothingToPlayDoNothing)
{
    wav("a.wav");
    MainWindow &form = startWithDecoder();
    form.encPage->fileList->clearSelection();
    click("encplay");
    click("encplay2"); // empty queue
    click("encpause");
    click("encstop");
    click("encpause2");
    click("encstop2");
    EXPECT_EQ(form.wavPreviewSource, 0);
    EXPECT_EQ(form.wavplayer->mode(), Mode::NotOpen);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The Decode and Convert pages share one table of buttons.
struct EnginePage {
    const char *name;
    int pageIndex;
    MainWindow::Queue queue;
    const char *play, *pause, *stop, *play2, *pause2, *stop2;
    int MainWindow::*marker;
};

class EnginePreviews : public Previews, public ::testing::WithParamInterface<EnginePage> {
protected:
    QueuePage *page()
    {
        return GetParam().pageIndex == MainWindow::DecodePage ? window->decPage : window->convPage;
    }
    int &marker() { return (*window).*(GetParam().marker); }
};

TEST_P(EnginePreviews, QueuePlayReplacesTheBrowserFileAndTheBrowserRowGoesQuiet)
{
    const EnginePage &p = GetParam();
    mp3("long.mp3", 30.0);
    const QString shortFile = mp3("short.mp3", 0.5);
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(p.pageIndex);
    QSignalSpy states(&engine(), &DecodeEngine::notifyPlayerState);
    pickInBrowser(page(), "long.mp3");
    click(p.play);
    EXPECT_EQ(marker(), 1);
    ASSERT_TRUE(WaitForEngineSound());

    queueAndPick(p.queue, page(), {shortFile}, 0);
    click(p.play2);
    EXPECT_EQ(marker(), 2);
    // The short file is what plays now: its end comes long before the long one's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &state : states)
                if (state.at(0).toInt() == DecodeEngine::StateEndOfInput)
                    return true;
            return false;
        },
        20000));
    // The end leaves the marker; the browser row does nothing, Stop of the
    // queue row sends STOP to the idle engine and clears the marker.
    EXPECT_EQ(marker(), 2);
    click(p.pause);
    click(p.stop);
    EXPECT_FALSE(decForm->previewPaused);
    EXPECT_EQ(marker(), 2);
    click(p.stop2);
    EXPECT_EQ(marker(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(EnginePreviews, PauseTwicePausesThenPlaysOnFromTheSamePlace)
{
    const EnginePage &p = GetParam();
    mp3("song.mp3", 20.0);
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(p.pageIndex);
    pickInBrowser(page(), "song.mp3");
    click(p.play);
    ASSERT_TRUE(WaitForEngineSound());
    QSignalSpy positions(&engine(), &DecodeEngine::notifyInputPosition);
    ASSERT_TRUE(positions.wait(20000));

    click(p.pause);
    EXPECT_TRUE(decForm->previewPaused);
    click(p.stop2); // the other row: nothing
    EXPECT_EQ(marker(), 1);
    EXPECT_TRUE(engine().soundActive());
    QTest::qWait(200);
    const quint32 pausedAt = positions.last().at(0).toUInt();
    positions.clear();

    click(p.pause);
    EXPECT_FALSE(decForm->previewPaused);
    ASSERT_TRUE(positions.wait(20000));
    EXPECT_GE(positions.first().at(0).toUInt(), pausedAt); // on, not again from the start
    click(p.stop);
    EXPECT_EQ(marker(), 0);
    EXPECT_FALSE(engine().soundActive());
}

TEST_P(EnginePreviews, NothingToPlayDoesNothing)
{
    const EnginePage &p = GetParam();
    mp3("a.mp3");
    mp3("b.mp3");
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(p.pageIndex);
    focusUnselected(page(), "a.mp3", "b.mp3");
    click(p.play);
    // A queue entry focused but none selected.
    ASSERT_TRUE(form.addFile(p.queue, scratch.filePath("a.mp3"), "a.mp3"));
    page()->queueList->selectionModel()->setCurrentIndex(page()->queueList->model()->index(0, 0),
                                                         QItemSelectionModel::NoUpdate);
    click(p.play2);
    EXPECT_EQ(marker(), 0);
    QTest::qWait(200);
    EXPECT_FALSE(engine().soundActive());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(EnginePreviews, ADecodeTakesTheEngineOverMidPreview)
{
    const EnginePage &p = GetParam();
    mp3("song.mp3", 20.0);
    const QString source = mp3("source.mp3", 0.5);
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(p.pageIndex);
    pickInBrowser(page(), "song.mp3");
    click(p.play);
    click(p.pause);
    ASSERT_TRUE(decForm->previewPaused);
    const RunResult result =
        fixtures::DecodeInWindow(*decForm, source, scratch.filePath("out.wav"), "wav", 2, true);
    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_FALSE(decForm->previewPaused);
    EXPECT_FALSE(engine().soundActive());
    EXPECT_EQ(marker(), 1);
    click(p.stop);
    EXPECT_EQ(marker(), 0);
    // The next Play is heard again.
    click(p.play);
    EXPECT_TRUE(WaitForEngineSound());
}

// A Play whose file cannot be read (a named pipe put there, or no MPEG audio)
// is told in one box naming the file, never waited on; the next Play of a
// good file is heard at once, also after a Pause pressed in the silence.
TEST_P(EnginePreviews, APlayThatFailedIsToldAndTheNextPlayIsHeard)
{
    const EnginePage &p = GetParam();
    mp3("good.mp3", 1.0);
    const QString text = scratch.filePath("text.mp3");
    fixtures::WriteBytes(text, "just words, no sound");
    const QString pipePath = scratch.filePath("pipe.mp3");
    const NamedPipe pipe(pipePath);
    ASSERT_TRUE(pipe.made());
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(p.pageIndex);
    const QList<QPair<QString, QString>> failures = {
        {pipePath, "it is a named pipe, not a regular file"},
        {text, "The file holds no MPEG audio frame that can be decoded"}};
    queueAndPick(p.queue, page(), {pipePath, text}, 0);
    for (int row = 0; row < failures.size(); ++row) {
        const auto &[bad, reason] = failures.at(row);
        boxes.clear();
        pickInQueue(page(), row);
        click(p.play2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.boxes().isEmpty(); }, 20000)) << bad.toStdString();
        EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error),
                  QStringList{"The MP3 preview failed\r" + bad + ": " + reason});
        // The engine holds no input: a Pause pressed at the silence has
        // nothing to pause, and the next Play opens its file.
        click(p.pause2);
        EXPECT_FALSE(decForm->previewPaused);

        QSignalSpy states(&engine(), &DecodeEngine::notifyPlayerState);
        MonitorRecording heard(pulse.path("heard.raw"));
        ASSERT_TRUE(heard.started());
        pickInBrowser(page(), "good.mp3");
        click(p.play);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !states.isEmpty() && states.last().at(0).toInt() == 3; }, 20000))
            << "after " << bad.toStdString();
        QTest::qWait(200);
        EXPECT_GT(heard.Peak(), 3000) << "after " << bad.toStdString();
        EXPECT_EQ(boxes.boxes().size(), 1);
    }
    EXPECT_FALSE(pipe.rescued()) << "the engine waited for a writer";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EnginePreviews,
    ::testing::Values(EnginePage{"Decode", MainWindow::DecodePage, MainWindow::Queue::Decode, "decplay",
                                 "decpause", "decstop", "decplay1", "decpause1", "decstop1",
                                 &MainWindow::decodePreviewSource},
                      EnginePage{"Convert", MainWindow::ConvertPage, MainWindow::Queue::Convert, "convplay",
                                 "convpause", "convstop", "ConvPlay2", "ConvPause3", "ConvStop2",
                                 &MainWindow::convertPreviewSource}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Previews, MovingBetweenWorkingPagesStopsEnginePreviewsButConfigureAndAboutStopNothing)
{
    wav("tone.wav", 20.0);
    mp3("song.mp3", 20.0);
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(MainWindow::EncodePage);
    pickInBrowser(form.encPage, "tone.wav");
    click("encplay");
    ASSERT_EQ(form.wavPreviewSource, 1);

    // Encode -> Configure -> Decode: the WAV preview plays on.
    form.MainBoard->setCurrentIndex(MainWindow::ConfigurePageIndex);
    form.MainBoard->setCurrentIndex(MainWindow::DecodePage);
    EXPECT_EQ(form.wavPreviewSource, 1);
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);

    // An MP3 preview beside it. Decode -> Convert stops both, and one STOP
    // clears both MP3 markers (the Convert one as a Convert preview would
    // have left it).
    pickInBrowser(form.decPage, "song.mp3");
    click("decplay");
    ASSERT_TRUE(WaitForEngineSound());
    EXPECT_EQ(form.wavplayer->mode(), Mode::Playing);
    form.convertPreviewSource = 2;

    form.MainBoard->setCurrentIndex(MainWindow::ConvertPage);
    EXPECT_EQ(form.wavPreviewSource, 0);
    EXPECT_EQ(form.wavplayer->mode(), Mode::NotOpen);
    EXPECT_EQ(form.decodePreviewSource, 0);
    EXPECT_EQ(form.convertPreviewSource, 0);
    EXPECT_FALSE(engine().soundActive());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(Previews, StopPreviewsEndsAtAFailingWavStopAndLeavesTheEnginePreview)
{
    wav("tone.wav", 20.0);
    mp3("song.mp3", 20.0);
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(MainWindow::DecodePage);
    pickInBrowser(form.decPage, "song.mp3");
    click("decplay");
    ASSERT_TRUE(WaitForEngineSound());
    form.wavPreviewSource = 1; // the marker set, the player closed (after a failed open)

    form.MainBoard->setCurrentIndex(MainWindow::EncodePage);
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error),
              QStringList({"The WAV preview failed\r" + WavPlayer::notOpenText()}));
    EXPECT_EQ(form.wavPreviewSource, 1);
    EXPECT_EQ(form.decodePreviewSource, 1);
    EXPECT_TRUE(engine().soundActive());
}

// Every Play button of the three working pages is heard.
struct PlayButton {
    const char *name;
    int pageIndex;
    bool queueRow;
    const char *file;
};

class PlayHeard : public Previews, public ::testing::WithParamInterface<PlayButton> {};

TEST_P(PlayHeard, TheToneReachesTheSoundDevice)
{
    const PlayButton &b = GetParam();
    const QString file = QString::fromLatin1(b.file).endsWith(".wav") ? wav(b.file, 1.0) : mp3(b.file, 1.0);
    MainWindow &form = startWithDecoder();
    form.MainBoard->setCurrentIndex(b.pageIndex);
    auto *page = static_cast<QueuePage *>(form.MainBoard->widget(b.pageIndex));
    if (b.queueRow) {
        const auto queue = b.pageIndex == MainWindow::EncodePage ? MainWindow::Queue::Encode
            : b.pageIndex == MainWindow::DecodePage              ? MainWindow::Queue::Decode
                                                                 : MainWindow::Queue::Convert;
        queueAndPick(queue, page, {file}, 0);
    } else {
        pickInBrowser(page, b.file);
    }
    MonitorRecording heard(pulse.path("heard.raw"));
    ASSERT_TRUE(heard.started());
    click(b.name);
    if (b.pageIndex == MainWindow::EncodePage) {
        QSignalSpy ended(form.wavplayer, &WavPlayer::ended);
        ASSERT_TRUE(ended.wait(20000));
    } else {
        QSignalSpy states(&engine(), &DecodeEngine::notifyPlayerState);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !states.isEmpty() && states.last().at(0).toInt() == 3; }, 20000));
    }
    QTest::qWait(200);
    EXPECT_GT(heard.Peak(), 3000);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, PlayHeard,
                         ::testing::Values(PlayButton{"encplay", MainWindow::EncodePage, false, "tone.wav"},
                                           PlayButton{"encplay2", MainWindow::EncodePage, true, "tone.wav"},
                                           PlayButton{"decplay", MainWindow::DecodePage, false, "song.mp3"},
                                           PlayButton{"decplay1", MainWindow::DecodePage, true, "song.mp3"},
                                           PlayButton{"convplay", MainWindow::ConvertPage, false, "song.mp3"},
                                           PlayButton{"ConvPlay2", MainWindow::ConvertPage, true,
                                                      "song.mp3"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The sound server restarts under the application: while it is away a WAV
// Play says that no device is there, and a few seconds after it is back the
// previews are heard again, WAV and MP3 alike.
TEST_F(Previews, AfterTheSoundServerRestartsThePreviewsAreHeardAgain)
{
    const QString tone = wav("tone.wav", 1.0);
    mp3("song.mp3", 1.0);
    MainWindow &form = startWithDecoder();
    pickInBrowser(form.encPage, "tone.wav");
    click("encplay");
    ASSERT_TRUE(WaitForWavFrames());
    click("encstop");
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join('|').toStdString();

    const QString noDevice = "The WAV preview failed\r" + tone + ": no audio output device is available";
    // Plays until one has its box, or until one is taken without a box.
    const auto playUntil = [&](bool wantBox) {
        return QTest::qWaitFor(
            [&] {
                boxes.clear();
                click("encplay");
                QTest::qWait(300);
                const bool failed = !boxes.boxes().isEmpty();
                if (!failed)
                    click("encstop");
                return failed == wantBox;
            },
            60000);
    };
    ASSERT_TRUE(pulse.Restart([&] {
        EXPECT_TRUE(playUntil(true));
        EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error), QStringList{noDevice});
    }));
    ASSERT_TRUE(playUntil(false)) << boxes.texts().join('|').toStdString();

    boxes.clear();
    {
        MonitorRecording heard(pulse.path("heard.raw"));
        ASSERT_TRUE(heard.started());
        QSignalSpy ended(form.wavplayer, &WavPlayer::ended);
        click("encplay");
        ASSERT_TRUE(ended.wait(20000));
        QTest::qWait(200);
        EXPECT_GT(heard.Peak(), 3000) << "the WAV preview";
    }
    form.MainBoard->setCurrentIndex(MainWindow::DecodePage);
    pickInBrowser(form.decPage, "song.mp3");
    {
        MonitorRecording heard(pulse.path("heard.raw"));
        ASSERT_TRUE(heard.started());
        QSignalSpy states(&engine(), &DecodeEngine::notifyPlayerState);
        click("decplay");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !states.isEmpty() && states.last().at(0).toInt() == 3; }, 20000));
        QTest::qWait(200);
        EXPECT_GT(heard.Peak(), 3000) << "the MP3 preview";
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(Previews, ClosingTheWindowWhilePreviewsPlayEndsThemCleanly)
{
    wav("tone.wav", 20.0);
    mp3("song.mp3", 20.0);
    MainWindow &form = startWithDecoder();
    pickInBrowser(form.encPage, "tone.wav");
    click("encplay");
    form.MainBoard->setCurrentIndex(MainWindow::ConfigurePageIndex);
    form.MainBoard->setCurrentIndex(MainWindow::DecodePage);
    pickInBrowser(form.decPage, "song.mp3");
    click("decplay");
    ASSERT_TRUE(WaitForEngineSound());
    ASSERT_TRUE(WaitForWavFrames());
    form.close();
    decForm.reset();
    window.reset(); // every sink stopped and destroyed here, before the application object
    EXPECT_TRUE(boxes.texts(ScriptedPrompter::Kind::Error).isEmpty());
}

} // namespace
