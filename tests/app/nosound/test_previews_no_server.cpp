// Without a sound server: the Encode page's Play shows the player's box and
// leaves the marker, the MP3 previews are silent, nothing hangs or crashes.
#include "PreviewFixture.h"
#include "PulseFixtures.h"
#include "QtPrinting.h"

#include <QTest>

namespace {

class PreviewsWithoutSound : public PreviewTest {
protected:
    void SetUp() override
    {
        fixtures::UseNoSoundServer();
        PreviewTest::SetUp();
    }
};

TEST_F(PreviewsWithoutSound, WavPlayShowsThatNoDeviceIsAvailableAndMp3PlayIsSilent)
{
    const QString tone = wav("tone.wav");
    const QString song = mp3("song.mp3", 1.0);
    MainWindow &form = startWithDecoder();
    pickInBrowser(form.encPage, "tone.wav");
    click("encplay");
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error),
              QStringList({"The WAV preview failed\r" + tone + ": no audio output device is available"}));
    EXPECT_EQ(form.wavPreviewSource, 0);
    queueAndPick(MainWindow::Queue::Encode, form.encPage, {tone}, 0);
    click("encplay2");
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error).size(), 2);
    EXPECT_EQ(form.wavPreviewSource, 0);
    click("encpause"); // the marker names no row: nothing
    click("encstop2");
    EXPECT_EQ(boxes.boxes().size(), 2);

    boxes.clear();
    form.MainBoard->setCurrentIndex(MainWindow::DecodePage);
    pickInBrowser(form.decPage, "song.mp3");
    click("decplay");
    EXPECT_EQ(form.decodePreviewSource, 1);
    click("decpause");
    click("decstop");
    EXPECT_EQ(form.decodePreviewSource, 0);
    queueAndPick(MainWindow::Queue::Decode, form.decPage, {song}, 0);
    click("decplay1");
    form.MainBoard->setCurrentIndex(MainWindow::ConvertPage);
    EXPECT_EQ(form.decodePreviewSource, 0);
    QTest::qWait(300);
    EXPECT_FALSE(decForm->previewEngine()->soundActive());
    EXPECT_TRUE(boxes.boxes().isEmpty()); // MP3 previews are silent, never a box
}

} // namespace
