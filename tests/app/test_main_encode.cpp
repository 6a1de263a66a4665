#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "MainWindowFixture.h"
#include "StandInStage.h"

#include "app/ConfigurePage.h"
#include "queues/DirectoryList.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "tags/TagEditor.h"
#include "ui/core/ApplicationTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The encode page's start button runs the queue through the encoder chosen on
// the Configure page, with the staged stand-in encoders below the start
// directory, here the scratch directory as if the program lay there.
class MainEncodeTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        programDir = scratch.path();
        ASSERT_TRUE(fixtures::StageStandIns(scratch.path() + QLatin1Char('/')));
    }

    // Makes the parent directories first, so nested names like "music/one.wav" work. The path is
    // returned even when writing fails, and that failure is only recorded.
    QString wav(const QString &relative, double seconds)
    {
        const QString path = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(fixtures::WriteWavSeconds(path, seconds));
        return path;
    }

    // Chooses the codec entry, a priority and the output directory.
    void configure(MainWindow &form, int codec)
    {
        // Codec index 0 needs mp3.dll, 1 needs bladeenc/bladeenc.exe and 2 needs
        // encoder/plugger.exe, as the StartDirTest table below shows.
        ConfigurePage &page = *form.configure;
        page.Codec->setCurrentIndex(codec);
        page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
        page.Mode->setCurrentIndex(page.Mode->findText(QStringLiteral("Stereo")));
        page.EncPrio->setCurrentIndex(3);
        // The trailing slash lets callers append output file names directly.
        outputDir = scratch.filePath(QStringLiteral("out")) + QLatin1Char('/');
        QDir().mkpath(outputDir);
        page.encout->setText(outputDir);
    }

    // Set only by configure(), empty before it.
    QString outputDir;
};

TEST_F(MainEncodeTest, EncodesTheQueueWritesTagsAndRestoresTheCaption)
{
    const QString one = wav(QStringLiteral("music/one.wav"), 0.4);
    // The parenthesised part becomes the ID3 artist and the rest the title, as the tag checks
    // below show.
    const QString two = wav(QStringLiteral("music/(Art) two.wav"), 0.4);
    MainWindow &form = start();
    configure(form, 2);
    form.configure->deletesource->setChecked(true);
    QueuePage &page = *form.encPage;
    // Pointing the browser at music/ lists both files, so the later emptying of the list proves
    // the browser was read again after the sources were deleted.
    ASSERT_TRUE(page.dirList->setDirectory(scratch.filePath(QStringLiteral("music"))));
    ASSERT_EQ(page.fileList->count(), 2);
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, one, QStringLiteral("one.wav")));
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, two, QStringLiteral("(Art) two.wav")));
    const QString caption = form.windowTitle();
    // Drops any boxes shown during start(), so only the run's boxes are compared.
    boxes.clear();

    QStringList captions;
    bool refusedSecondBatch = false;
    QTimer watch;
    // Runs every millisecond inside the event loop of the click. It records each distinct caption
    // once, in order, and keeps trying a second start until one call leaves the queue non-empty.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (captions.isEmpty() || captions.last() != form.windowTitle())
            captions << form.windowTitle();
        if (form.batchRunning() && !refusedSecondBatch) {
            form.onEncodeStart(); // a second batch does not start while one runs
            refusedSecondBatch = form.encodeQueue.count() > 0;
        }
    });
    watch.start(1);
    page.startButton->click();
    // The click returns only once the batch has ended, so stopping here loses no captions.
    watch.stop();

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_TRUE(refusedSecondBatch);
    EXPECT_FALSE(form.batchRunning());
    EXPECT_TRUE(captions.contains(QStringLiteral("Encoding 1 of 2")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Encoding 2 of 2")));
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(ApplicationTitle(), caption);
    EXPECT_TRUE(form.encodeQueue.isEmpty());
    EXPECT_EQ(form.encodeTags.count(), 0);
    // The counter label follows the queue length, which is 0 once both entries are gone.
    EXPECT_EQ(page.counter->text(), QStringLiteral("0"));
    // The sources were deleted after their runs and the browser re-read.
    EXPECT_FALSE(QFileInfo::exists(one));
    EXPECT_FALSE(QFileInfo::exists(two));
    EXPECT_EQ(page.fileList->count(), 0);

    const QString mp3 = outputDir + QStringLiteral("(Art) two.mp3");
    // The output takes the source's base name with an .mp3 extension, in the configured output
    // directory.
    const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(mp3);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.bitrateKbps, 128);
    EXPECT_EQ(audio.mode, 0); // stereo, as chosen
    EXPECT_NEAR(audio.seconds(), 0.4, 0.1);
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The ID3v1 tag is the last 128 bytes: "TAG", then a 30-byte title at offset 3 and a 30-byte
    // artist at 33.
    file.seek(file.size() - 128);
    const QByteArray tag = file.read(128);
    EXPECT_TRUE(tag.startsWith("TAG"));
    EXPECT_TRUE(tag.mid(3, 30).startsWith("two"));
    EXPECT_TRUE(tag.mid(33, 30).startsWith("Art"));
    EXPECT_TRUE(fixtures::DecodeMpeg(outputDir + QStringLiteral("one.mp3")).ok);
}

TEST_F(MainEncodeTest, CodecNotChosenStopsTheBatchAndKeepsTheQueue)
{
    const QString one = wav(QStringLiteral("music/one.wav"), 0.2);
    MainWindow &form = start();
    configure(form, 0);
    // The edit text, not the chosen index, decides. Text that names no codec makes the run report
    // it and cancel before any file is touched.
    form.configure->Codec->setEditText(QStringLiteral("Choose your codec"));
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, one, QStringLiteral("one.wav")));
    const QString caption = form.windowTitle();
    boxes.clear();

    form.encPage->startButton->click();

    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("No codec selected"), QStringLiteral("Encoding Canceled")}));
    // On cancel, the entry, its tags and the counter are all kept as they were.
    EXPECT_EQ(form.encodeQueue.count(), 1);
    EXPECT_EQ(form.encodeTags.count(), 1);
    EXPECT_EQ(form.encPage->counter->text(), QStringLiteral("1"));
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_TRUE(QFileInfo::exists(one));
    EXPECT_FALSE(form.batchRunning());
}

// With nothing queued the click shows no box and leaves the caption alone.
TEST_F(MainEncodeTest, EmptyQueueShowsNothing)
{
    MainWindow &form = start();
    configure(form, 1);
    const QString caption = form.windowTitle();
    boxes.clear();
    form.encPage->startButton->click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(form.windowTitle(), caption);
}

} // namespace

TEST_F(MainEncodeTest, EditedTagFieldsEndInTheEncodedFileNextToItsSource)
{
    const QString source = wav(QStringLiteral("music/(Band) take.wav"), 0.3);
    MainWindow &form = start();
    // The form uses this editor as its tag dialog, and the single shot below fills it in.
    TagEditor editor(&form);
    form.setTagForm(&editor);
    configure(form, 0);
    // With the source left in place, the MP3 is written beside the source rather than into
    // outputDir.
    form.configure->leavesource->setChecked(true);
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, source, QStringLiteral("(Band) take.wav")));
    form.encPage->queueList->setCurrentIndex(form.encodeQueue.index(0));

    // onEditTags() blocks while the dialog is modal, so this zero-delay shot runs inside the
    // dialog's loop, once it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TagEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Selecting everything first makes the typed keys replace the field's text, one key event
        // per character.
        auto type = [dialog](const char *field, const QString &text) {
            auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(field));
            edit->selectAll();
            for (QChar c : text)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        };
        type("MP3Album", QStringLiteral("Live at Home"));
        // A non-Latin-1-safe test: "Café" must reach the tag as its Latin-1 bytes.
        type("MP3Title", QStringLiteral("Café"));
        type("MP3Comment", QStringLiteral("first take"));
        type("MP3Year", QStringLiteral("1999"));
        // Genre index 17 is expected as the raw value 17 in the tag's last byte.
        dialog->findChild<QComboBox *>(QStringLiteral("MP3Genres"))->setCurrentIndex(17);
        dialog->findChild<QPushButton *>(QStringLiteral("MP3Ok"))->click();
    });
    form.tagMenuSource = 1;
    form.onEditTags();
    boxes.clear();
    form.encPage->startButton->click();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});

    const QString mp3 = scratch.filePath(QStringLiteral("music/(Band) take.mp3"));
    ASSERT_TRUE(fixtures::DecodeMpeg(mp3).ok);
    // All unset bytes stay zero. The artist "Band" was not typed and comes from the parenthesised
    // part of the file name.
    QByteArray expected(128, '\0');
    auto put = [&expected](int offset, const QByteArray &bytes) {
        expected.replace(offset, bytes.size(), bytes);
    };
    put(0, "TAG");
    put(3, QStringLiteral("Café").toLatin1());
    put(33, "Band");
    put(63, "Live at Home");
    // The year takes 4 bytes at 93, and the comment starts at 97.
    put(93, "1999");
    put(97, "first take");
    expected[127] = char(17);
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(file.size() - 128);
    EXPECT_EQ(file.read(128), expected);
}

// A priority typed into the Configure page (no Enter) is the one the run
// takes: an item's name in any letter case runs at that priority; any other
// text means nothing chosen, which the run reports before encoding at Normal.
struct TypedRunPriority {
    const char *typed;
    // True when the run must show this box before "Encoding Done".
    bool reported; // "No priority choosen, using Normal"
    // Names each parameter case by its typed text in test output.
    friend void PrintTo(const TypedRunPriority &c, std::ostream *out) { *out << '"' << c.typed << '"'; }
};

class TypedPriorityRunTest : public MainEncodeTest, public ::testing::WithParamInterface<TypedRunPriority> {};

TEST_P(TypedPriorityRunTest, TheRunTakesTheTypedPriority)
{
    const TypedRunPriority &c = GetParam();
    const QString source = wav(QStringLiteral("music/one.wav"), 0.2);
    MainWindow &form = start();
    configure(form, 1); // priority "Normal" chosen from the list first
    QLineEdit *edit = form.configure->EncPrio->lineEdit();
    edit->selectAll();
    // Typed without Enter, so only the combo box's edit text changes, not its chosen index.
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, source, QStringLiteral("one.wav")));
    boxes.clear();

    form.encPage->startButton->click();

    QStringList expected{QStringLiteral("Encoding Done")};
    if (c.reported)
        expected.prepend(QStringLiteral("No priority choosen, using Normal"));
    EXPECT_EQ(boxes.texts(), expected);
    EXPECT_TRUE(fixtures::DecodeMpeg(outputDir + QStringLiteral("one.mp3")).ok);
}

// "idle" matches despite its case and "Lowest" matches exactly. "Whenever" matches no item, and
// "Norm" is only a prefix, so both are reported.
INSTANTIATE_TEST_SUITE_P(Table, TypedPriorityRunTest,
                         ::testing::Values(TypedRunPriority{"idle", false}, TypedRunPriority{"Lowest", false},
                                           TypedRunPriority{"Whenever", true},
                                           TypedRunPriority{"Norm", true}));

// The encoder programs are looked for in the directory that holds the
// program, never in the directory the user started it from: the programs
// lying in the current directory here are neither copied nor run, and the
// messages name the program's directory.
struct ProgramNotFound {
    int codec;
    // Relative to the program's directory; the message shows this path in upper case.
    const char *missing; // below the start directory, as the message names it
    friend void PrintTo(const ProgramNotFound &c, std::ostream *out) { *out << c.codec; }
};

class StartDirTest : public MainEncodeTest, public ::testing::WithParamInterface<ProgramNotFound> {
protected:
    void SetUp() override
    {
        MainEncodeTest::SetUp();
        // With programDir empty, start() uses the directory of the test program itself.
        programDir.clear(); // the directory that holds the test program
    }
};

TEST_P(StartDirTest, EncodersAreLookedForBesideTheProgram)
{
    const ProgramNotFound &c = GetParam();
    const QString programDirectory = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Precondition: the encoder file must really be absent beside the test program, or the
    // expected message could not appear.
    ASSERT_FALSE(QFileInfo::exists(programDirectory + QString::fromLatin1(c.missing)));
    const QString source = wav(QStringLiteral("one.wav"), 0.2);
    MainWindow &form = start();
    // startDir keeps its trailing slash, so file names are appended directly.
    EXPECT_EQ(form.startDir, programDirectory);
    configure(form, c.codec);
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, source, QStringLiteral("one.wav")));
    boxes.clear();

    form.encPage->startButton->click();

    // Upper-cases ASCII letters only, for example "/x/bladeenc/bladeenc.exe" becomes
    // "/X/BLADEENC/BLADEENC.EXE"; other characters are left as they are.
    QString upper = programDirectory + QString::fromLatin1(c.missing);
    for (QChar &ch : upper)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().first(), QStringLiteral("File ") + upper + QStringLiteral(" not found"));
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("Encoding Done")));
    EXPECT_EQ(form.encodeQueue.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("codec.exe"))));
    EXPECT_FALSE(QFileInfo::exists(programDirectory + QStringLiteral("codec.exe")));
    EXPECT_FALSE(QFileInfo::exists(outputDir + QStringLiteral("one.mp3")));
}

// One case per codec index, each naming the file that index needs.
INSTANTIATE_TEST_SUITE_P(Codecs, StartDirTest,
                         ::testing::Values(ProgramNotFound{0, "mp3.dll"},
                                           ProgramNotFound{1, "bladeenc/bladeenc.exe"},
                                           ProgramNotFound{2, "encoder/plugger.exe"}));
