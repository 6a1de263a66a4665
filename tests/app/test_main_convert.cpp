// The convert page's start button re-encodes the convert queue: each MP3 file
// through the decoding window into a temporary WAV of the conversion's own,
// then through the chosen stand-in encoder, then its pending tags.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "BoxTexts.h"
#include "DamagedSourceCases.h"
#include "FileAccess.h"
#include "MainWindowFixture.h"
#include "Mp3Fixtures.h"
#include "PrivateVolume.h"
#include "StandInStage.h"

#include "app/ConfigurePage.h"
#include "convert/core/ConvertWorkspace.h"
#include "decode/DecodeProgressWindow.h"
#include "decode/core/DecodeRun.h"
#include "encode/EncodeProgressWindow.h"
#include "files/core/StagingDirectory.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "ui/core/ApplicationTitle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ScriptedPrompter::Kind;

// Reads a whole file for byte-for-byte comparisons. A file that cannot be opened gives an empty
// array instead of failing, so a missing file only compares equal to empty contents.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ID3v1 block with the given fields (each cut or NUL-padded to its size).
QByteArray TagBlock(const QByteArray &title, const QByteArray &artist, const QByteArray &album,
                    const QByteArray &year, const QByteArray &comment, quint8 genre)
{
    // Cuts each field to its size with left(), then pads it with NULs up to that size. For
    // example, "First song" (10 bytes) in a 30-byte field gets 20 NULs, and "1999" in the 4-byte
    // year field gets none.
    auto field = [](const QByteArray &text, int size) {
        QByteArray bytes = text.left(size);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return bytes;
    };
    // The block is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, which is why the tests compare a
    // file's right(128) with it. The genre is the single last byte.
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
        + field(comment, 30) + QByteArray(1, char(genre));
}

// Every file below a directory, hidden ones included, relative to it.
QStringList FilesBelow(const QString &directory)
{
    // QDir::Files lists files only, though Subdirectories walks into folders. An empty leftover
    // directory is therefore not seen here, unlike in EntriesOf.
    QStringList found;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(directory).relativeFilePath(it.next());
    // The list is sorted so that comparisons with expected lists do not depend on the order the
    // iterator happens to use.
    found.sort();
    return found;
}

// Every entry of a directory, hidden ones and directories included.
QStringList EntriesOf(const QString &directory)
{
    // Lists the top level only, directories included, so a leftover empty working directory shows
    // up. NoDotAndDotDot makes an empty directory give an empty list, and the result is sorted by
    // name.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// A temporary WAV as the conversion names it: `name` in a working directory
// of its own right below the temporary directory.
QString TemporaryWavPattern(const QString &tempDir, const QString &name)
{
    // The temporary directory plus prefix and the name are escaped, so only the six alphanumerics
    // and the slash act as regex. With tempDir "/s/tmp/" and name "song.wav", this matches
    // "/s/tmp/" + prefix + "aB3xY9/song.wav". The pattern is not anchored; callers anchor it.
    return QRegularExpression::escape(tempDir + ConvertWorkspace::NamePrefix)
        + QStringLiteral("[A-Za-z0-9]{6}/") + QRegularExpression::escape(name);
}

// `text` begins with `start`, where "%W" in `start` stands for the temporary
// WAV of song.mp3.
bool StartsWithBox(const QString &text, const QString &start, const QString &tempDir)
{
    // Only %W becomes regex: each piece around it is escaped, and the pieces are rejoined with the
    // temporary WAV pattern. A start without %W becomes its plain escaped text. The leading '^'
    // anchors the start only, so any text may follow.
    const QStringList pieces = start.split(QStringLiteral("%W"));
    QStringList escaped;
    for (const QString &piece : pieces)
        escaped << QRegularExpression::escape(piece);
    const QRegularExpression pattern(
        QLatin1Char('^') + escaped.join(TemporaryWavPattern(tempDir, QStringLiteral("song.wav"))));
    return pattern.match(text).hasMatch();
}

// Fills a volume up to `leave` free bytes.
void FillVolume(const QString &directory, qint64 leave)
{
    // The filler goes on the volume being filled. A failed open ends this function through
    // ASSERT_TRUE, but not the calling test.
    QFile filler(directory + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // Each block is flushed so that a full device shows up as a failed write or flush here, not
    // later in QFile's buffer. The loop stops at the first short write.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // Shrinks the filler to free roughly `leave` bytes. For example, a filler that reached
    // 1,048,576 bytes with leave 16,384 becomes 1,032,192 bytes. The max() keeps the size from
    // going negative when leave exceeds what was written.
    filler.resize(std::max<qint64>(0, filler.size() - leave));
}

// Each test gets tmp/ and out/ under the scratch directory. The scratch directory is also the
// program directory, so the staged encoders are found at scratch/encoder/.
class MainConvertTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The encoders are staged in the same directory that becomes the program directory. This
        // is why later tests reach plugger.exe through scratch.filePath("encoder/...").
        programDir = scratch.path();
        ASSERT_TRUE(fixtures::StageStandIns(scratch.path() + QLatin1Char('/')));
        // The trailing slash lets the tests append names directly, as in tempDir + "song.wav".
        tempDir = scratch.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
        outputDir = scratch.filePath(QStringLiteral("out")) + QLatin1Char('/');
        QDir().mkpath(tempDir);
        QDir().mkpath(outputDir);
    }

    void TearDown() override
    {
        // decForm has the main window as its Qt parent. Deleting it before the base tears the
        // window down removes it from the parent first, so the window never deletes it a second
        // time behind the unique_ptr.
        decForm.reset();
        MainWindowTest::TearDown();
    }

    // The main window with its decoding window, the Plugger stand-in chosen,
    // the converter's directories set and "Delete source files" unticked.
    MainWindow &startConverter()
    {
        decForm.reset(); // a child of the window start() replaces
        // Resetting decForm before start() follows the same rule as in TearDown: the old window
        // must not outlive, or be outlived by, a child the unique_ptr still holds.
        MainWindow &form = start();
        decForm = std::make_unique<DecodeProgressWindow>(&form);
        // The window runs its decodes through this decoding window, and the tests watch it through
        // decForm.
        form.setDecForm(decForm.get());
        ConfigurePage &page = *form.configure;
        page.Codec->setCurrentIndex(2);
        // The bitrate is 128 Kbit/s because the output check later measures the encoded file
        // against this value.
        page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
        page.EncPrio->setCurrentIndex(3);
        // WAV is chosen here; one test switches to "raw" to show that the conversion writes a WAV
        // regardless.
        page.DecOpF->setCurrentIndex(page.DecOpF->findText(QStringLiteral("wav")));
        page.convtmpdir->setText(tempDir);
        page.convout->setText(outputDir);
        // Many tests check that the box is unticked again after a batch, even though it shows
        // ticked while the batch runs.
        page.deletesource->setChecked(false);
        return form;
    }

    QString mp3(const QString &relative, double seconds = 0.5, const QByteArray &tag = {})
    {
        // Relative paths are taken below the scratch directory, and missing parent directories are
        // made first.
        const QString path = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QByteArray bytes = fixtures::EncodeMp3(seconds);
        EXPECT_FALSE(bytes.isEmpty());
        // The tag bytes go after the audio, so a given ID3v1 block is the file's last 128 bytes.
        // EXPECT rather than ASSERT lets the helper still return the path.
        EXPECT_TRUE(fixtures::WriteBytes(path, bytes + tag));
        return path;
    }

    QString longMp3(const QString &relative, int copies)
    {
        // A 2-second piece is repeated, so 300 copies give about 600 s and 30 copies about 60 s.
        // That is long enough for a cancel to land mid-stage. The piece file is removed after use.
        const QString piece = mp3(QStringLiteral("piece.mp3"), 2.0);
        const QString path = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(fixtures::WriteRepeatedMp3(path, piece, copies));
        QFile::remove(piece);
        return path;
    }

    void queue(MainWindow &form, const QStringList &paths)
    {
        for (const QString &path : paths)
            ASSERT_TRUE(form.addFile(MainWindow::Queue::Convert, path, QFileInfo(path).fileName()));
    }

    // Presses Convert while `watch` looks at the windows every millisecond.
    void runBatch(MainWindow &form, std::function<void()> watch = {})
    {
        // Boxes and captions from an earlier batch in the same test are cleared, so each batch's
        // checks see only its own.
        boxes.clear();
        captions.clear();
        QTimer timer;
        // The timer's handler can run only while click() spins an event loop, so watch() sees the
        // batch from inside it. The checks after runBatch rely on click() returning once the batch
        // has ended.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // A caption is recorded only when it differs from the last one. A two-file batch thus
            // leaves a short list such as "Converting 1 of 2", "Converting 2 of 2".
            if (captions.isEmpty() || captions.last() != form.windowTitle())
                captions << form.windowTitle();
            if (form.batchRunning())
                deleteSourceTickedDuringBatch = form.configure->deletesource->isChecked();
            if (watch)
                watch();
        });
        timer.start(1);
        form.convPage->startButton->click();
        timer.stop();
    }

    // Presses Cancel in the visible encoding window once its bar has moved.
    static void CancelEncoding()
    {
        // The encoding window is not held by the fixture, so it is found among the top-level
        // widgets.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *enc = qobject_cast<EncodeProgressWindow *>(widget);
            // Waiting for the bar to move means the cancel lands after encoding has really begun.
            // The finished() test keeps a closed-out window from being clicked.
            if (enc && enc->isVisible() && !enc->finished() && enc->panel().bar->value() > 0)
                enc->panel().cancel->click();
        }
    }

    // Notes the decoding window's target each time a decode starts, with
    // whether its directory was open to its owner only right then.
    void recordDecodeTargets()
    {
        // A new DecodeRun is connected at each runStarting. decForm is the context object, so the
        // connections end with the window.
        QObject::connect(
            decForm.get(), &DecodeProgressWindow::runStarting, decForm.get(), [this](DecodeRun *run) {
                QObject::connect(run, &DecodeRun::decodingBegan, decForm.get(), [this, run] {
                    // The output path and its directory are read at decodingBegan, while the run
                    // is writing its WAV.
                    const QString target = run->output();
                    struct stat info {};
                    const QByteArray dir = QFile::encodeName(QFileInfo(target).path());
                    decodeTargets << target;
                    // lstat means a symlink to a directory does not pass. Masking with 07777 also
                    // catches setuid, setgid and sticky bits, so 01700 fails where 0700 passes.
                    // The owner must be the effective uid.
                    privateWhileDecoding << (::lstat(dir.constData(), &info) == 0 && S_ISDIR(info.st_mode)
                                             && (info.st_mode & 07777) == 0700 && info.st_uid == ::geteuid());
                });
            });
    }

    // decodeTargets and privateWhileDecoding grow together, one entry per decode, so equal indices
    // describe the same run.
    QStringList decodeTargets;
    QList<bool> privateWhileDecoding;
    // Owned here but parented to the main window; see TearDown for the required order.
    std::unique_ptr<DecodeProgressWindow> decForm;
    QString tempDir;
    QString outputDir;
    QStringList captions;
    // Stays false unless a batch was running at some timer tick.
    bool deleteSourceTickedDuringBatch = false;
};

TEST_F(MainConvertTest, ConvertsTwoFilesWithTheirTagsAndLeavesTheTemporaryDirectoryClean)
{
    const QByteArray tagOne = TagBlock("First song", "The Band", "An Album", "1999", "kept comment", 17);
    // one.mp3 carries its own tag; two.mp3 has none and gets only the edit made below.
    const QString one = mp3(QStringLiteral("music/one.mp3"), 0.6, tagOne);
    const QString two = mp3(QStringLiteral("music/two.mp3"), 0.3);
    const QByteArray sourceBytes = Bytes(one);
    MainWindow &form = startConverter();
    queue(form, {one, two});
    // Index 1 is two.mp3's pending tag, the second entry queued.
    form.convertTags[1].title = "Edited title";
    const QString caption = form.windowTitle();
    QString titleAtBox;
    // Records the caption at the moment any box shows, so the test can tell it was restored before
    // the box.
    boxes.onBox([&](const ScriptedPrompter::Box &) { titleAtBox = form.windowTitle(); });
    bool refusedSecondBatch = false;

    runBatch(form, [&] {
        if (form.batchRunning() && !refusedSecondBatch) {
            // While one batch runs, starting again must leave the queue alone. The flag is retried
            // on each tick until the queue is seen non-empty during the run.
            form.onConvertStart(); // no second batch while one runs
            refusedSecondBatch = form.convertQueue.count() > 0;
        }
    });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
    EXPECT_TRUE(refusedSecondBatch);
    EXPECT_TRUE(captions.contains(QStringLiteral("Converting 1 of 2"))) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Converting 2 of 2"))) << captions.join('|').toStdString();
    // The caption and the application title are back before the box.
    EXPECT_EQ(titleAtBox, caption);
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(ApplicationTitle(), caption);
    EXPECT_TRUE(form.convertQueue.isEmpty());
    EXPECT_EQ(form.convertTags.count(), 0);
    EXPECT_EQ(form.convPage->counter->text(), QStringLiteral("0"));
    // Ticked while running although unticked before and after: the batch shows it ticked and then
    // restores the setting.
    EXPECT_TRUE(deleteSourceTickedDuringBatch);
    EXPECT_FALSE(form.configure->deletesource->isChecked());

    const QString newOne = outputDir + QStringLiteral("one.mp3");
    const QString newTwo = outputDir + QStringLiteral("two.mp3");
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(newOne);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_NEAR(audio.seconds(), 0.6, 0.1);
    // one.mp3's tag is carried over unchanged as the output's last 128 bytes.
    EXPECT_EQ(Bytes(newOne).right(128), tagOne);
    const QByteArray tagTwo = Bytes(newTwo).right(128);
    // two.mp3 had no tag. The output's block holds the edited title, empty fields, this comment
    // and genre 12.
    EXPECT_EQ(tagTwo, TagBlock("Edited title", "", "", "", "Encoded with MF's Tonewright", 12));
    EXPECT_NEAR(fixtures::DecodeMpeg(newTwo).seconds(), 0.3, 0.1);
    // The sources are untouched; nothing is left in the temporary directory.
    EXPECT_EQ(Bytes(one), sourceBytes);
    EXPECT_TRUE(QFileInfo::exists(two));
    // EntriesOf also lists directories, so the conversion's working directory must be gone too,
    // not just its WAV.
    EXPECT_TRUE(EntriesOf(tempDir).isEmpty()) << EntriesOf(tempDir).join(' ').toStdString();
}

TEST_F(MainConvertTest, AUsersOwnWavOfTheSameNameInTheTemporaryDirectoryIsLeftAlone)
{
    // Runs once with the decoder's always-overwrite off and once on. The user's WAV lies directly
    // in tempDir under the name the decode uses inside its own working directory.
    for (const bool decoderAlwaysOverwrites : {false, true}) {
        SCOPED_TRACE(decoderAlwaysOverwrites);
        const QString own = tempDir + QStringLiteral("song.wav");
        ASSERT_TRUE(fixtures::WriteWavSeconds(own, 0.2));
        const QByteArray ownBytes = Bytes(own);
        const QString source = mp3(QStringLiteral("music/song.mp3"), 0.5);
        MainWindow &form = startConverter();
        form.configure->DecAOW->setChecked(decoderAlwaysOverwrites);
        // Ticked after startConverter, which unticks it; the test checks it is still ticked after
        // the batch.
        form.configure->deletesource->setChecked(true);
        queue(form, {source});

        runBatch(form);

        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
        EXPECT_EQ(Bytes(own), ownBytes);
        EXPECT_EQ(EntriesOf(tempDir), QStringList{QStringLiteral("song.wav")});
        EXPECT_NEAR(fixtures::DecodeMpeg(outputDir + QStringLiteral("song.mp3")).seconds(), 0.5, 0.1);
        EXPECT_TRUE(form.configure->deletesource->isChecked());
        // Removing the output lets the second pass run without an overwrite question.
        EXPECT_TRUE(QFile::remove(outputDir + QStringLiteral("song.mp3")));
    }
}

TEST_F(MainConvertTest, CancelInTheDecodingWindowKeepsBothFilesQueuedAndLeavesNoTemporaryFile)
{
    // About 600 s of sound, so the decode cannot finish before the cancel.
    const QString first = longMp3(QStringLiteral("music/long.mp3"), 300);
    const QString second = mp3(QStringLiteral("music/two.mp3"));
    MainWindow &form = startConverter();
    queue(form, {first, second});

    runBatch(form, [&] {
        // Cancels only once the bar has moved, so a partial WAV has already been written.
        if (decForm->isVisible() && decForm->panel().bar->value() > 0)
            decForm->panel().cancel->click();
    });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Canceled")});
    // Both files stay queued in their order, the second included, though its turn never came.
    EXPECT_EQ(form.convertQueue.fullPaths(), (QStringList{first, second}));
    EXPECT_EQ(form.convertTags.count(), 2);
    EXPECT_EQ(form.convPage->counter->text(), QStringLiteral("2"));
    // The cancelled decode's directory went with its partial WAV.
    EXPECT_TRUE(EntriesOf(tempDir).isEmpty()) << EntriesOf(tempDir).join(' ').toStdString();
    EXPECT_TRUE(FilesBelow(outputDir).isEmpty());
    EXPECT_TRUE(deleteSourceTickedDuringBatch);
    EXPECT_FALSE(form.configure->deletesource->isChecked());

    // A conversion of that name afterwards runs as any other.
    form.convPage->queueList->selectAll();
    form.onConvertRemove();
    const QString shortOne = mp3(QStringLiteral("other/long.mp3"), 0.4);
    queue(form, {shortOne});
    runBatch(form);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
    EXPECT_TRUE(EntriesOf(tempDir).isEmpty()) << EntriesOf(tempDir).join(' ').toStdString();
    EXPECT_NEAR(fixtures::DecodeMpeg(outputDir + QStringLiteral("long.mp3")).seconds(), 0.4, 0.1);
}

// Each file is decoded in a directory of its own, made afresh for its run,
// open to this user only, and gone after it: two runs never share one.
TEST_F(MainConvertTest, EachFileIsDecodedInAFreshPrivateDirectoryThatGoesAfterIt)
{
    const QString one = mp3(QStringLiteral("music/one.mp3"), 0.3);
    const QString two = mp3(QStringLiteral("music/two.mp3"), 0.3);
    MainWindow &form = startConverter();
    recordDecodeTargets();
    queue(form, {one, two});
    runBatch(form);
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
    queue(form, {one});
    // out/one.mp3 exists from the first batch. Always-overwrite avoids the overwrite box, so the
    // second batch's boxes stay just "Converting Done".
    form.configure->EncAOW->setChecked(true);
    runBatch(form);
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});

    // Three decodes in all: one.wav and two.wav in the first batch, and one.wav again in the
    // second.
    ASSERT_EQ(decodeTargets.size(), 3) << decodeTargets.join(' ').toStdString();
    QStringList dirs;
    for (const QString &target : decodeTargets) {
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                           TemporaryWavPattern(tempDir, QFileInfo(target).fileName())))
                        .match(target)
                        .hasMatch())
            << target.toStdString();
        dirs << QFileInfo(target).path();
    }
    EXPECT_EQ(QFileInfo(decodeTargets.at(0)).fileName(), QStringLiteral("one.wav"));
    EXPECT_EQ(QFileInfo(decodeTargets.at(1)).fileName(), QStringLiteral("two.wav"));
    // After removing duplicates, three directories remain, so even the two decodes of one.wav had
    // different directories.
    dirs.removeDuplicates();
    EXPECT_EQ(dirs.size(), 3) << dirs.join(' ').toStdString();
    EXPECT_EQ(privateWhileDecoding, (QList<bool>{true, true, true}));
    // The directories were removed after each run, since the temporary directory ends empty.
    EXPECT_TRUE(EntriesOf(tempDir).isEmpty()) << EntriesOf(tempDir).join(' ').toStdString();
}

// A working directory of the old fixed name that another user prepared in a
// shared temporary directory, open to all and holding links to this user's
// files under the names the conversion would write, is neither used nor
// followed: the linked files and the prepared directory stay as they were.
TEST_F(MainConvertTest, APreparedWorkingDirectoryOfAnotherUserIsNeitherUsedNorFollowed)
{
    // The directory has the fixed name the conversion does not use for its own working
    // directories, which follow ConvertWorkspace::NamePrefix.
    const QString prepared = tempDir + QStringLiteral(".tonewright-convert");
    ASSERT_TRUE(fixtures::MakeForeignSharedDirectory(prepared));
    const QString wavTarget = scratch.filePath(QStringLiteral("own/linked.wav"));
    const QString partTarget = scratch.filePath(QStringLiteral("own/linked.txt"));
    QDir().mkpath(scratch.filePath(QStringLiteral("own")));
    ASSERT_TRUE(fixtures::WriteWavSeconds(wavTarget, 0.2));
    ASSERT_TRUE(fixtures::WriteBytes(partTarget, "a file of the user's own"));
    const QByteArray wavBytes = Bytes(wavTarget);
    // The links carry the names the test's comment says the conversion would write for song.mp3,
    // and point at files outside.
    ASSERT_TRUE(QFile::link(wavTarget, prepared + QStringLiteral("/song.wav")));
    ASSERT_TRUE(QFile::link(partTarget, prepared + QStringLiteral("/.song.wav.tonewright-part")));
    const QString source = mp3(QStringLiteral("music/song.mp3"), 0.5);
    MainWindow &form = startConverter();
    queue(form, {source});

    runBatch(form);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
    EXPECT_NEAR(fixtures::DecodeMpeg(outputDir + QStringLiteral("song.mp3")).seconds(), 0.5, 0.1);
    EXPECT_EQ(Bytes(wavTarget), wavBytes);
    EXPECT_EQ(Bytes(partTarget), "a file of the user's own");
    // Only the prepared directory remains: the conversion's own working directory went after the
    // run.
    EXPECT_EQ(EntriesOf(tempDir), QStringList{QStringLiteral(".tonewright-convert")});
    EXPECT_EQ(EntriesOf(prepared),
              (QStringList{QStringLiteral(".song.wav.tonewright-part"), QStringLiteral("song.wav")}));
    // Both entries are still links, not replaced by regular files.
    EXPECT_TRUE(QFileInfo(prepared + QStringLiteral("/song.wav")).isSymLink());
    EXPECT_TRUE(QFileInfo(prepared + QStringLiteral("/.song.wav.tonewright-part")).isSymLink());
}

TEST_F(MainConvertTest, CancelInTheEncodingWindowRemovesThePartialMp3AndTheTemporaryWav)
{
    // About 60 s of sound, so the encode lasts long enough for CancelEncoding to act.
    const QString first = longMp3(QStringLiteral("music/long.mp3"), 30);
    const QString second = mp3(QStringLiteral("music/two.mp3"));
    MainWindow &form = startConverter();
    // With delete-source ticked, the cancelled source must still exist afterwards, and the box
    // stays ticked.
    form.configure->deletesource->setChecked(true);
    queue(form, {first, second});

    runBatch(form, [] { CancelEncoding(); });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Canceled")});
    EXPECT_EQ(form.convertQueue.fullPaths(), (QStringList{first, second}));
    EXPECT_EQ(form.convertTags.count(), 2);
    // Tags keep their order and still belong to their sources after the cancel.
    EXPECT_EQ(form.convertTags.at(0).sourcePath, first);
    EXPECT_TRUE(FilesBelow(tempDir).isEmpty()) << FilesBelow(tempDir).join(' ').toStdString();
    EXPECT_TRUE(FilesBelow(outputDir).isEmpty()) << FilesBelow(outputDir).join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(form.configure->deletesource->isChecked());
}

// Damaged and joined sources in the conversion: damage is asked about before
// the encode stage (No ends the batch as Cancel does: nothing written, the
// source queued and untouched), a sample rate that changes fails the file with
// the place of the change, and mono and stereo parts give a stereo MP3 of the
// whole length.
class MainConvertSources : public MainConvertTest, public ::testing::WithParamInterface<DamagedSourceCase> {};

// The parameter supplies the source bytes (make), an optional answer, the expected output length
// in seconds and, through ExpectedBoxes, the expected boxes.
TEST_P(MainConvertSources, DamageIsAskedAboutBeforeTheEncodeAndFormatsNeverMix)
{
    const DamagedSourceCase &param = GetParam();
    const QString source = scratch.filePath(QStringLiteral("music/song.mp3"));
    QDir().mkpath(QFileInfo(source).path());
    const QByteArray sourceBytes = param.make();
    ASSERT_TRUE(fixtures::WriteBytes(source, sourceBytes));
    MainWindow &form = startConverter();
    queue(form, {source});
    // A confirm answer is scripted only for cases with a question; the others have no answer set.
    if (param.answer)
        boxes.answerConfirm(*param.answer);
    bool encoderStartedBeforeTheQuestion = false;
    // The flag becomes true if an encoding window is visible at any box, including the damage
    // question.
    boxes.onBox([&](const ScriptedPrompter::Box &) {
        for (QWidget *widget : QApplication::topLevelWidgets())
            encoderStartedBeforeTheQuestion |=
                qobject_cast<EncodeProgressWindow *>(widget) && widget->isVisible();
    });

    runBatch(form);

    EXPECT_EQ(boxes.texts(), ExpectedBoxes(param, source));
    EXPECT_FALSE(encoderStartedBeforeTheQuestion);
    EXPECT_EQ(Bytes(source), sourceBytes);
    EXPECT_TRUE(FilesBelow(tempDir).isEmpty()) << FilesBelow(tempDir).join(' ').toStdString();
    // Zero seconds marks the cases expected to write nothing. These keep the file queued with its
    // tags, and the test ends here.
    if (param.seconds == 0) {
        EXPECT_EQ(form.convertQueue.fullPaths(), QStringList{source});
        EXPECT_EQ(form.convertTags.count(), 1);
        EXPECT_TRUE(FilesBelow(outputDir).isEmpty()) << FilesBelow(outputDir).join(' ').toStdString();
        return;
    }
    EXPECT_TRUE(form.convertQueue.isEmpty());
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(outputDir + QStringLiteral("song.mp3"));
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    // The output is stereo at 44100 Hz in every case that writes one, including the source that
    // joins mono and stereo parts.
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_NEAR(audio.seconds(), param.seconds, 0.15);
}

// Yes to the damage question gives a 9.5 s file and No cancels. A rate change cancels without a
// question. Joined channels need no question and give 2.0 s.
INSTANTIATE_TEST_SUITE_P(Sources, MainConvertSources,
                         ::testing::Values(DamagedSourceCase{"DamageAnsweredYes", ZerosInTheMiddle, true,
                                                             kDamageQuestion, "Converting Done", 9.5},
                                           DamagedSourceCase{"DamageAnsweredNo", ZerosInTheMiddle, false,
                                                             kDamageQuestion, "Converting Canceled", 0},
                                           DamagedSourceCase{"RateChanges", fixtures::JoinedRatesMp3,
                                                             std::nullopt, kRateChange, "Converting Canceled",
                                                             0},
                                           DamagedSourceCase{"ChannelsChange", fixtures::JoinedChannelsMp3,
                                                             std::nullopt, "", "Converting Done", 2.0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainConvertTest, DecoderOutputFormatRawStillDecodesToWav)
{
    const QString source = mp3(QStringLiteral("music/song.mp3"), 0.5);
    MainWindow &form = startConverter();
    // Raw is chosen and the decoder priority box is left without a selection; the conversion still
    // decodes into a WAV.
    form.configure->DecOpF->setCurrentIndex(form.configure->DecOpF->findText(QStringLiteral("raw")));
    form.configure->DecPrio->setCurrentIndex(-1);
    queue(form, {source});
    QString decodedInto;

    runBatch(form, [&] {
        // Keeps the last target label seen while the decoding window is visible.
        if (decForm->isVisible())
            decodedInto = decForm->panel().target->text();
    });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                       TemporaryWavPattern(tempDir, QStringLiteral("song.wav"))))
                    .match(decodedInto)
                    .hasMatch())
        << decodedInto.toStdString();
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(outputDir + QStringLiteral("song.mp3"));
    ASSERT_TRUE(audio.ok);
    EXPECT_NEAR(audio.seconds(), 0.5, 0.1);
}

// With the output directory the source's own, the new file has the source's
// name: after Yes the source stays under its name, byte for byte, until a new
// file has passed its check; the boxes name the source, not the temporary WAV.
TEST_F(MainConvertTest, OverwritingTheSourceWithAFailingEncoderKeepsTheSourceByteForByte)
{
    const QString source = mp3(QStringLiteral("music/song.mp3"), 0.5, TagBlock("Song", "", "", "", "", 1));
    const QByteArray sourceBytes = Bytes(source);
    MainWindow &form = startConverter();
    // Output into the source's own directory makes the new file's name the source's name.
    form.configure->convout->setText(scratch.filePath(QStringLiteral("music/")));
    const QString program = scratch.filePath(QStringLiteral("encoder/plugger.exe"));
    QFile::remove(program);
    // The script writes "partial" into its second argument, prints a message and exits with status
    // 3.
    ASSERT_TRUE(
        fixtures::WriteBytes(program, "#!/bin/sh\nprintf 'partial' > \"$2\"; echo 'disk full'; exit 3\n"));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    queue(form, {source});
    // Yes answers the overwrite question that precedes the encode.
    boxes.answerConfirm(true);

    runBatch(form);

    const QStringList texts = boxes.texts();
    // Three boxes: the overwrite question, the encode error naming the source, then the cancel.
    ASSERT_EQ(texts.size(), 3) << texts.join('|').toStdString();
    EXPECT_EQ(texts.at(0), OverwriteQuestion(source));
    EXPECT_TRUE(
        texts.at(1).startsWith(QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ")))
        << texts.at(1).toStdString();
    EXPECT_EQ(texts.at(2), QStringLiteral("Converting Canceled"));
    EXPECT_EQ(Bytes(source), sourceBytes);
    // The directory holds only the source: neither the partial file nor a staging directory is
    // left.
    EXPECT_EQ(EntriesOf(scratch.filePath(QStringLiteral("music"))), QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(form.convertQueue.fullPaths(), QStringList{source});
    EXPECT_EQ(form.convertTags.count(), 1);
    EXPECT_TRUE(FilesBelow(tempDir).isEmpty());
    EXPECT_FALSE(form.configure->deletesource->isChecked());
}

TEST_F(MainConvertTest, OverwritingTheSourceWithAWorkingEncoderReplacesIt)
{
    const QByteArray tag = TagBlock("Song", "Artist", "", "2001", "", 1);
    const QString source = mp3(QStringLiteral("music/song.mp3"), 0.5, tag);
    MainWindow &form = startConverter();
    form.configure->EncAOW->setChecked(true); // no question: files of earlier runs are replaced
    form.configure->convout->setText(scratch.filePath(QStringLiteral("music/")));
    queue(form, {source});

    runBatch(form);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Converting Done")});
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(source);
    ASSERT_TRUE(audio.ok);
    EXPECT_NEAR(audio.seconds(), 0.5, 0.1);
    const QByteArray bytes = Bytes(source);
    // A comment of NUL bytes only is a comment of its own: it is carried over.
    EXPECT_EQ(bytes.right(128), tag);
    // FilesBelow also looks into subdirectories, so no staging file is left either.
    EXPECT_EQ(FilesBelow(scratch.filePath(QStringLiteral("music"))), QStringList{QStringLiteral("song.mp3")});
    EXPECT_TRUE(form.convertQueue.isEmpty());
}

TEST_F(MainConvertTest, TwoSourcesOfOneNameAreAskedAboutEvenWhenAlwaysOverwriting)
{
    // Both sources are named song.mp3, so both outputs would be out/song.mp3.
    const QString first = mp3(QStringLiteral("a/song.mp3"), 0.3, TagBlock("First", "", "", "", "c", 1));
    const QString second = mp3(QStringLiteral("b/song.mp3"), 0.6, TagBlock("Second", "", "", "", "c", 1));
    MainWindow &form = startConverter();
    form.configure->EncAOW->setChecked(true);
    queue(form, {first, second});

    runBatch(form); // the question is answered No

    const QString out = outputDir + QStringLiteral("song.mp3");
    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(out), QStringLiteral("Converting Done")}));
    EXPECT_NEAR(fixtures::DecodeMpeg(out).seconds(), 0.3, 0.1);
    // mid(3) skips the "TAG" header, so the title field starts there. The first file's output was
    // kept.
    EXPECT_TRUE(Bytes(out).right(128).mid(3).startsWith("First"));
    EXPECT_TRUE(form.convertQueue.isEmpty());
    EXPECT_EQ(form.convertTags.count(), 0);
    EXPECT_TRUE(FilesBelow(tempDir).isEmpty());
}

// The Plugger stand-in replaced by a script ($1 source, $2 output); the real
// one stays at hand as "$0.real".
void ScriptPlugger(const QString &startDir, const QByteArray &script)
{
    // "$0" in a script is the script's own path, so "$0.real" names the renamed original.
    const QString program = startDir + QStringLiteral("encoder/plugger.exe");
    ASSERT_TRUE(QFile::rename(program, program + QStringLiteral(".real")));
    // ASSERT_TRUE only leaves this helper on failure.
    ASSERT_TRUE(fixtures::WriteBytes(program, "#!/bin/sh\n" + script + "\n"));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
}

// Converting into the sources' own directory with "Always overwrite", an
// encoder that writes a valid file of another bitrate: the check rejects it
// while the source lies whole under its own name (also while the box shows),
// and nothing else is left beside it.
TEST_F(MainConvertTest, InPlaceWithAlwaysOverwriteARejectedFileNeverTakesTheSourcesPlace)
{
    const QString source = mp3(QStringLiteral("music/song.mp3"), 0.5, TagBlock("Song", "", "", "", "", 1));
    const QByteArray sourceBytes = Bytes(source);
    const QString music = scratch.filePath(QStringLiteral("music"));
    // Forwards to the real program with extra "-b 32 -z" arguments, so the file comes out at 32
    // kbit/s while 128 is asked.
    ScriptPlugger(scratch.path() + QLatin1Char('/'), "exec \"$0.real\" \"$1\" \"$2\" -b 32 -z");
    MainWindow &form = startConverter();
    form.configure->EncAOW->setChecked(true);
    form.configure->convout->setText(music + QLatin1Char('/'));
    queue(form, {source});
    QByteArray atTheBox;
    QStringList besideAtTheBox;
    boxes.onBox([&](const ScriptedPrompter::Box &box) {
        // Only the error box is looked at; the snapshot is taken while it shows.
        if (box.kind != Kind::Error)
            return;
        atTheBox = Bytes(source);
        besideAtTheBox = EntriesOf(music);
    });

    runBatch(form);

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    EXPECT_EQ(texts.at(0),
              QStringLiteral("Error while encoding\r") + source
                  + QStringLiteral(": the encoder wrote 32 kbit/s where 128 kbit/s were asked"));
    EXPECT_EQ(texts.at(1), QStringLiteral("Converting Canceled"));
    EXPECT_EQ(atTheBox, sourceBytes);
    // Only the run's own staging directory lies beside it then.
    ASSERT_EQ(besideAtTheBox.size(), 2) << besideAtTheBox.join(' ').toStdString();
    EXPECT_TRUE(besideAtTheBox.at(0).startsWith(StagingDirectory::NamePrefix));
    EXPECT_EQ(besideAtTheBox.at(1), QStringLiteral("song.mp3"));
    EXPECT_EQ(Bytes(source), sourceBytes);
    // Once the batch has ended, the staging directory is gone too.
    EXPECT_EQ(EntriesOf(music), QStringList{QStringLiteral("song.mp3")});
    EXPECT_EQ(form.convertQueue.fullPaths(), QStringList{source});
    EXPECT_EQ(form.convertTags.count(), 1);
}

// An output that would replace a file queued as a source on another page is
// asked about even with "Always overwrite"; No leaves that file as it was,
// its tag included, and drops the entry's pending tags.
TEST_F(MainConvertTest, AFileQueuedAsASourceIsAskedAboutEvenWhenAlwaysOverwriting)
{
    const QString first = mp3(QStringLiteral("a/song.mp3"), 0.3, TagBlock("First", "", "", "", "c", 1));
    const QString other = mp3(QStringLiteral("b/song.mp3"), 0.6, TagBlock("Other", "", "", "", "c", 1));
    const QByteArray otherBytes = Bytes(other);
    MainWindow &form = startConverter();
    form.configure->EncAOW->setChecked(true);
    // The output goes to b/, where the decode page's queued source lies under the same name.
    form.configure->convout->setText(scratch.filePath(QStringLiteral("b/")));
    queue(form, {first});
    // other is queued on the decode page, not the convert page.
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Decode, other, QStringLiteral("song.mp3")));

    runBatch(form); // the question is answered No

    EXPECT_EQ(boxes.texts(), (QStringList{OverwriteQuestion(other), QStringLiteral("Converting Done")}));
    EXPECT_EQ(Bytes(other), otherBytes);
    EXPECT_TRUE(form.convertQueue.isEmpty());
    EXPECT_EQ(form.convertTags.count(), 0);
    // The decode queue still holds the file.
    EXPECT_EQ(form.decodeQueue.fullPaths(), QStringList{other});
    EXPECT_EQ(EntriesOf(scratch.filePath(QStringLiteral("b"))), QStringList{QStringLiteral("song.mp3")});
}

// What killed runs left is tidied when the application starts (in the
// directories it knows) and when a browser lists a directory; the staging
// directory of a run that is still going stays untouched.
TEST_F(MainConvertTest, LeftoversAreTidiedAtStartAndOnListingButALiveRunsStagingIsKept)
{
    // Each round leaves a dead staging directory with a file and the lock, a part file and an
    // aside file for lost.mp3.
    const auto leaveLeftovers = [](const QString &directory) {
        QDir(directory).mkpath(StagingDirectory::NamePrefix + QStringLiteral("dead01"));
        EXPECT_TRUE(fixtures::WriteBytes(
            directory + StagingDirectory::NamePrefix + QStringLiteral("dead01/song.mp3"), "x"));
        EXPECT_TRUE(fixtures::WriteBytes(directory + StagingDirectory::NamePrefix + QStringLiteral("dead01/")
                                             + StagingDirectory::LockName,
                                         {}));
        EXPECT_TRUE(fixtures::WriteBytes(directory + QStringLiteral(".song.wav.tonewright-part"), "part"));
        EXPECT_TRUE(
            fixtures::WriteBytes(directory + QStringLiteral(".lost.mp3.tonewright-aside"), "the lost song"));
    };
    leaveLeftovers(outputDir);
    const QString browsed = scratch.path() + QLatin1Char('/'); // the browsers start here
    leaveLeftovers(browsed);
    QString why;
    // The live staging directory is held for the whole test, so its run counts as still going. why
    // receives the reason when it cannot be made.
    const std::unique_ptr<StagingDirectory> live = StagingDirectory::make(outputDir, &why);
    ASSERT_TRUE(live) << why.toStdString();
    ASSERT_TRUE(fixtures::WriteBytes(live->path() + QStringLiteral("song.mp3"), "being written"));
    // The output and temporary directories are known from the settings file.
    QDir().mkpath(QFileInfo(settingsPath()).path());
    // The settings file gives start() the output and temporary directories it tidies at startup.
    ASSERT_TRUE(fixtures::WriteBytes(settingsPath(),
                                     "[CONVERTER]\nOutDir=" + outputDir.toUtf8()
                                         + "\nTempDir=" + tempDir.toUtf8() + "\n"));

    // A conversion's working directory that a killed run left in the
    // temporary directory goes too.
    const QString deadWorkspace = tempDir + ConvertWorkspace::NamePrefix + QStringLiteral("dead01");
    ASSERT_TRUE(QDir().mkpath(deadWorkspace));
    ASSERT_TRUE(fixtures::WriteBytes(deadWorkspace + QStringLiteral("/song.wav"), "a whole WAV"));

    // A plain start(); tidying happens as the window starts, without any batch.
    MainWindow &form = start();

    EXPECT_FALSE(QFileInfo::exists(deadWorkspace));
    const QString liveName = QDir(live->path()).dirName();
    // The dead staging directory and the part file are gone. The aside file is back as lost.mp3
    // with its contents, and the live staging directory is kept.
    EXPECT_EQ(EntriesOf(outputDir), (QStringList{liveName, QStringLiteral("lost.mp3")}));
    EXPECT_EQ(Bytes(outputDir + QStringLiteral("lost.mp3")), QByteArray("the lost song"));
    EXPECT_EQ(Bytes(live->path() + QStringLiteral("song.mp3")), QByteArray("being written"));
    // scratch is where the browsers start, so listing there at startup tidied it too.
    QStringList inBrowsed = EntriesOf(browsed);
    EXPECT_FALSE(inBrowsed.join(' ').contains(QStringLiteral("tonewright")))
        << inBrowsed.join(' ').toStdString();
    EXPECT_TRUE(inBrowsed.contains(QStringLiteral("lost.mp3")));

    // Listing again tidies what was left since; an aside file never takes a
    // name that exists.
    leaveLeftovers(browsed);
    // Relisting the encode page's browser triggers the tidying.
    form.encPage->fileList->update();
    inBrowsed = EntriesOf(browsed);
    EXPECT_TRUE(inBrowsed.contains(QStringLiteral(".lost.mp3.tonewright-aside")));
    inBrowsed.removeAll(QStringLiteral(".lost.mp3.tonewright-aside"));
    EXPECT_FALSE(inBrowsed.join(' ').contains(QStringLiteral("tonewright")))
        << inBrowsed.join(' ').toStdString();
    EXPECT_EQ(Bytes(browsed + QStringLiteral("lost.mp3")), QByteArray("the lost song"));
}

// Each value breaks one thing: the source, the temporary or output directory (missing, read-only,
// full), the codec choice, or the encoder program.
enum class Bad {
    EmptyMp3,
    NoiseMp3,
    VanishedSource,
    MissingTempDir,
    ReadOnlyTempDir,
    FullTempDir,
    MissingOutputDir,
    ReadOnlyOutputDir,
    FullOutputDir,
    NoCodec,
    EncoderMissing
};

struct BadCase {
    const char *name;
    Bad bad;
    // "%P" is also replaced, by the path of the Plugger program in upper case.
    const char *box; // how the stage's box begins ("%S" the source, "%W" the temporary WAV)
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const BadCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConvertBadInput : public MainConvertTest, public ::testing::WithParamInterface<BadCase> {};

// Each ends with its stage's box and "Converting Canceled"; the file stays
// queued with its tags, the source is untouched and no temporary file is left.
TEST_P(ConvertBadInput, GivesItsStagesBoxAndLosesNothing)
{
    const BadCase &c = GetParam();
    const QString source = mp3(QStringLiteral("music/song.mp3"), 3.0, TagBlock("Song", "", "", "", "", 1));
    // Held in optionals so the lock and the volume last through the batch. The lock is released
    // before the directories are listed.
    std::optional<fixtures::WriteProtectedDirectory> locked;
    std::optional<fixtures::PrivateVolume> volume;
    // Mounts a private volume on dir and leaves 16 KiB free. Three seconds at 128 kbit/s is
    // already about 48,000 bytes, so the stage's output cannot fit.
    auto smallVolume = [&](const QString &dir) {
        volume.emplace(dir);
        ASSERT_TRUE(volume->mounted()) << volume->error().toStdString();
        FillVolume(dir, 16 * 1024);
    };
    // These changes come before the window starts; the ones in the second switch come after the
    // file is queued.
    switch (c.bad) {
    case Bad::EmptyMp3:
        ASSERT_TRUE(fixtures::WriteBytes(source, {}));
        break;
    case Bad::NoiseMp3:
        // 500 lines of 12 bytes give 6,000 bytes of text.
        ASSERT_TRUE(fixtures::WriteBytes(source, QByteArray("not a sound\n").repeated(500)));
        break;
    case Bad::FullTempDir:
        smallVolume(tempDir);
        break;
    case Bad::FullOutputDir:
        smallVolume(outputDir);
        break;
    default:
        break;
    }
    MainWindow &form = startConverter(); // after the volume: the engine's thread sees it
    queue(form, {source});
    switch (c.bad) {
    case Bad::VanishedSource:
        // The file is queued normally, then removed before the batch reads it.
        ASSERT_TRUE(QFile::remove(source));
        break;
    case Bad::MissingTempDir:
        form.configure->convtmpdir->setText(scratch.filePath(QStringLiteral("gone/")));
        break;
    case Bad::ReadOnlyTempDir:
        locked.emplace(tempDir);
        ASSERT_TRUE(locked->active());
        break;
    case Bad::MissingOutputDir:
        form.configure->convout->setText(scratch.filePath(QStringLiteral("gone/")));
        break;
    case Bad::ReadOnlyOutputDir:
        locked.emplace(outputDir);
        ASSERT_TRUE(locked->active());
        break;
    case Bad::NoCodec:
        // Puts this text in the codec box as the current choice.
        form.configure->Codec->setEditText(QStringLiteral("Choose your codec"));
        break;
    case Bad::EncoderMissing:
        ASSERT_TRUE(QFile::remove(scratch.filePath(QStringLiteral("encoder/plugger.exe"))));
        break;
    default:
        break;
    }
    const QString caption = form.windowTitle();
    const QByteArray sourceBytes = Bytes(source);

    runBatch(form);

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
    // %S and %P are filled in here; %W is left for StartsWithBox to match as a regex.
    const QString box =
        QString::fromUtf8(c.box)
            .replace(QStringLiteral("%S"), source)
            .replace(QStringLiteral("%P"), scratch.filePath(QStringLiteral("encoder/plugger.exe")).toUpper());
    EXPECT_TRUE(StartsWithBox(texts.at(0), box, tempDir)) << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Converting Canceled"));
    EXPECT_EQ(form.convertQueue.fullPaths(), QStringList{source});
    ASSERT_EQ(form.convertTags.count(), 1);
    EXPECT_EQ(form.convertTags.at(0).sourcePath, source);
    EXPECT_EQ(form.convPage->counter->text(), QStringLiteral("1"));
    EXPECT_EQ(Bytes(source), sourceBytes);
    // The source exists afterwards in every case except the one that removed it.
    EXPECT_EQ(QFileInfo::exists(source), c.bad != Bad::VanishedSource);
    // Releases the write protection before the directories are listed and checked.
    locked.reset();
    QStringList left = EntriesOf(tempDir);
    // The full-volume cases leave FillVolume's filler, which is not a leftover of the run.
    left.removeAll(QStringLiteral("filler"));
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    QStringList made = FilesBelow(outputDir);
    made.removeAll(QStringLiteral("filler"));
    EXPECT_TRUE(made.isEmpty()) << made.join(' ').toStdString();
    EXPECT_FALSE(form.configure->deletesource->isChecked());
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_FALSE(form.batchRunning());
}

// Source and temporary-directory faults fail in decoding, output-directory faults fail in
// encoding. NoCodec and EncoderMissing give boxes without a stage heading.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBadInput,
    ::testing::Values(
        BadCase{"EmptyMp3", Bad::EmptyMp3, "Error while decoding\r%S: "},
        BadCase{"NoiseMp3", Bad::NoiseMp3, "Error while decoding\r%S: "},
        BadCase{"VanishedSource", Bad::VanishedSource, "Error while decoding\r%S: "},
        BadCase{"MissingTempDir", Bad::MissingTempDir, "Error while decoding\r%S: the temporary directory "},
        BadCase{"ReadOnlyTempDir", Bad::ReadOnlyTempDir,
                "Error while decoding\r%S: no working directory could be made in the temporary directory "},
        BadCase{
            "FullTempDir", Bad::FullTempDir,
            "Error while decoding\r%S: the output file %W could not be written (No space left on device)"},
        BadCase{"MissingOutputDir", Bad::MissingOutputDir, "Error while encoding\r%S: "},
        BadCase{"ReadOnlyOutputDir", Bad::ReadOnlyOutputDir, "Error while encoding\r%S: "},
        BadCase{"FullOutputDir", Bad::FullOutputDir, "Error while encoding\r%S: "},
        BadCase{"NoCodec", Bad::NoCodec, "No codec selected"},
        BadCase{"EncoderMissing", Bad::EncoderMissing, "File %P not found"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainConvertTest, EmptyQueueDoesNothing)
{
    MainWindow &form = startConverter();
    const QString caption = form.windowTitle();
    // With nothing queued, no batch runs: no box appears, and the delete-source box is never seen
    // ticked.
    runBatch(form);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_FALSE(deleteSourceTickedDuringBatch);
    EXPECT_FALSE(form.configure->deletesource->isChecked());
    EXPECT_TRUE(EntriesOf(tempDir).isEmpty());
}

} // namespace
