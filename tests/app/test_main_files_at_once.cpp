// The three batches through the main window with "Files at once" at 2: the
// batch window runs two files at once, the caption names the running files,
// every file gets its own output and its own tags, entries leave the queue as
// their files are done, and a failure ends the batch after the files already
// running.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "ChildProcesses.h"
#include "MainWindowFixture.h"
#include "Mp3Fixtures.h"
#include "ScopedEnvironment.h"
#include "StandInStage.h"

#include "app/ConfigurePage.h"
#include "batch/BatchWindow.h"
#include "decode/DecodeProgressWindow.h"
#include "encode/core/EncodeFailure.h"
#include "queues/QueuePage.h"
#include "ui/core/ApplicationTitle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

namespace {

using Kind = ScriptedPrompter::Kind;

// The ID3v1 title and artist at the end of an MP3 file ("" when it has none).
QPair<QByteArray, QByteArray> TitleAndArtist(const QString &mp3)
{
    QFile file(mp3);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 128 || !file.seek(file.size() - 128))
        return {};
    const QByteArray tag = file.read(128);
    if (!tag.startsWith("TAG"))
        return {};
    const auto field = [&tag](int at) {
        const QByteArray bytes = tag.mid(at, 30);
        return bytes.left(bytes.indexOf('\0') < 0 ? 30 : bytes.indexOf('\0')).trimmed();
    };
    return {field(3), field(33)};
}

// Every entry below a directory, hidden ones and directories included.
QStringList EntriesBelow(const QString &directory)
{
    QStringList found;
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(directory).relativeFilePath(it.next());
    found.sort();
    return found;
}

class FilesAtOnceTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QThread::idealThreadCount() < 2)
            GTEST_SKIP() << "two files at once need two processor cores";
        programDir = scratch.path();
        ASSERT_TRUE(fixtures::StageStandIns(scratch.path() + QLatin1Char('/')));
    }

    void TearDown() override
    {
        decForm.reset();
        MainWindowTest::TearDown();
    }

    QString dir(const QString &name)
    {
        const QString path = scratch.filePath(name) + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }

    // Codec 0 is Mf98Enc, 2 Plugger.
    MainWindow &startTwoAtOnce(int codec = 2)
    {
        MainWindow &form = start();
        decForm = std::make_unique<DecodeProgressWindow>(&form);
        form.setDecForm(decForm.get());
        ConfigurePage &page = *form.configure;
        page.FilesAtOnce->setValue(2);
        page.Codec->setCurrentIndex(codec);
        page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
        page.Mode->setCurrentIndex(page.Mode->findText(QStringLiteral("Stereo")));
        page.EncPrio->setCurrentIndex(2);
        page.DecPrio->setCurrentIndex(2);
        page.deletesource->setChecked(false);
        page.encout->setText(dir(QStringLiteral("encoded")));
        page.decout->setText(dir(QStringLiteral("decoded")));
        page.DecOpF->setCurrentIndex(page.DecOpF->findText(QStringLiteral("wav")));
        page.convtmpdir->setText(dir(QStringLiteral("tmp")));
        page.convout->setText(dir(QStringLiteral("converted")));
        return form;
    }

    // Clicks `start` and calls `look` every millisecond while the batch runs
    // (in the event loop of its window).
    static void clickWatching(QAbstractButton *start, const std::function<void()> &look)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, look);
        watch.start(1);
        start->click();
        watch.stop();
    }

    // Clicks `start` and records every caption the main window shows
    // meanwhile, in order, each once.
    QStringList runRecordingCaptions(MainWindow &form, QAbstractButton *start)
    {
        QStringList captions;
        clickWatching(start, [&] {
            if (captions.isEmpty() || captions.last() != form.windowTitle())
                captions << form.windowTitle();
        });
        return captions;
    }

    // The batch window while the batch runs, else null.
    static BatchWindow *batchWindow(MainWindow &form) { return form.findChild<BatchWindow *>(); }

    // Queues a WAV file of `seconds` in music/ for encoding.
    QString queueWav(MainWindow &form, const QString &name, double seconds)
    {
        const QString path = dir(QStringLiteral("music")) + name;
        EXPECT_TRUE(fixtures::WriteWavSeconds(path, seconds));
        EXPECT_TRUE(form.addFile(MainWindow::Queue::Encode, path, name));
        return path;
    }

    std::unique_ptr<DecodeProgressWindow> decForm;
};

TEST_F(FilesAtOnceTest, EncodingRunsTwoFilesAtOnceAndTagsEachOwnOutput)
{
    const QStringList names{QStringLiteral("(Ann) one"), QStringLiteral("(Bob) two"),
                            QStringLiteral("(Cy) three"), QStringLiteral("(Di) four")};
    MainWindow &form = startTwoAtOnce();
    for (const QString &name : names) {
        const QString path = dir(QStringLiteral("music")) + name + QStringLiteral(".wav");
        ASSERT_TRUE(fixtures::WriteWavSeconds(path, 2.0));
        ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, path, QFileInfo(path).fileName()));
    }
    const QString caption = form.windowTitle();
    boxes.clear();

    const QStringList captions = runRecordingCaptions(form, form.encPage->startButton);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_TRUE(captions.contains(QStringLiteral("Encoding 1-2 of 4")))
        << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_TRUE(form.encodeQueue.isEmpty());
    EXPECT_EQ(form.encodeTags.count(), 0);
    EXPECT_EQ(form.encPage->counter->text(), QStringLiteral("0"));
    for (const QString &name : names) {
        const QString mp3 = dir(QStringLiteral("encoded")) + name + QStringLiteral(".mp3");
        const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(mp3);
        ASSERT_TRUE(audio.ok) << name.toStdString() << ": " << audio.error.toStdString();
        EXPECT_NEAR(audio.seconds(), 2.0, 0.1) << name.toStdString();
        // Each file carries the tags of its own queue entry.
        const QString title = name.mid(name.indexOf(QLatin1Char(')')) + 2);
        const QString artist = name.mid(1, name.indexOf(QLatin1Char(')')) - 1);
        EXPECT_EQ(TitleAndArtist(mp3), qMakePair(title.toLatin1(), artist.toLatin1())) << name.toStdString();
    }
    EXPECT_EQ(EntriesBelow(dir(QStringLiteral("encoded"))).size(), names.size()); // no staging left
}

TEST_F(FilesAtOnceTest, DecodingRunsTwoFilesAtOnceIntoWholeOutputs)
{
    MainWindow &form = startTwoAtOnce();
    QStringList sources;
    for (int i = 0; i < 3; ++i) {
        sources << dir(QStringLiteral("mp3")) + QStringLiteral("song%1.mp3").arg(i);
        ASSERT_TRUE(fixtures::WriteMp3(sources.last(), 1.5 + i));
        ASSERT_TRUE(
            form.addFile(MainWindow::Queue::Decode, sources.last(), QFileInfo(sources.last()).fileName()));
    }
    boxes.clear();

    const QStringList captions = runRecordingCaptions(form, form.decPage->startButton);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Done")});
    EXPECT_TRUE(captions.contains(QStringLiteral("Decoding 1-2 of 3")))
        << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form.decodeQueue.isEmpty());
    for (int i = 0; i < 3; ++i) {
        const QString wav = dir(QStringLiteral("decoded")) + QStringLiteral("song%1.wav").arg(i);
        const fixtures::DecodedAudio expected = fixtures::DecodeMpeg(sources[i]);
        ASSERT_TRUE(expected.ok);
        EXPECT_EQ(QFileInfo(wav).size(), 44 + expected.frames * expected.channels * 2) << wav.toStdString();
    }
    EXPECT_EQ(EntriesBelow(dir(QStringLiteral("decoded"))).size(), 3); // no part file left
}

TEST_F(FilesAtOnceTest, ConversionOfTwoSourcesOfOneNameAsksBeforeTheSecondReplacesTheFirst)
{
    MainWindow &form = startTwoAtOnce();
    form.configure->EncAOW->setChecked(true);
    const QString first = dir(QStringLiteral("a")) + QStringLiteral("song.mp3");
    const QString second = dir(QStringLiteral("b")) + QStringLiteral("song.mp3");
    const QString other = dir(QStringLiteral("a")) + QStringLiteral("other.mp3");
    ASSERT_TRUE(fixtures::WriteMp3(first, 1.0));
    ASSERT_TRUE(fixtures::WriteMp3(second, 2.0));
    ASSERT_TRUE(fixtures::WriteMp3(other, 1.5));
    for (const QString &source : {first, second, other})
        ASSERT_TRUE(form.addFile(MainWindow::Queue::Convert, source, QFileInfo(source).fileName()));
    boxes.clear();
    boxes.answerConfirm(false); // keep the first song.mp3

    const QStringList captions = runRecordingCaptions(form, form.convPage->startButton);

    const QString out = dir(QStringLiteral("converted")) + QStringLiteral("song.mp3");
    // The second song.mp3 waited for the first to be published, then asked
    // even though existing files are always overwritten.
    ASSERT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("The file ") + out
                               + QStringLiteral(" exists\rDo you want to overwrite ?"),
                           QStringLiteral("Converting Done")}));
    EXPECT_TRUE(captions.contains(QStringLiteral("Converting 1-3 of 3"))
                || captions.contains(QStringLiteral("Converting 1-2 of 3")))
        << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form.convertQueue.isEmpty());
    EXPECT_EQ(form.convertTags.count(), 0);
    const fixtures::DecodedAudio kept = fixtures::DecodeMpeg(out);
    ASSERT_TRUE(kept.ok);
    EXPECT_NEAR(kept.seconds(), 1.0, 0.1); // the first one's output, kept
    EXPECT_TRUE(fixtures::DecodeMpeg(dir(QStringLiteral("converted")) + QStringLiteral("other.mp3")).ok);
    // Each file's working directory went with its run; the sources stay.
    EXPECT_EQ(EntriesBelow(dir(QStringLiteral("tmp"))), QStringList{});
    for (const QString &source : {first, second, other})
        EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_FALSE(form.configure->deletesource->isChecked());
}

TEST_F(FilesAtOnceTest, AFailureEndsTheBatchAfterTheFileRunningBesideIt)
{
    MainWindow &form = startTwoAtOnce();
    const QString good = dir(QStringLiteral("music")) + QStringLiteral("good.wav");
    const QString bad = dir(QStringLiteral("music")) + QStringLiteral("bad.wav");
    const QString later = dir(QStringLiteral("music")) + QStringLiteral("later.wav");
    ASSERT_TRUE(fixtures::WriteWavSeconds(good, 30.0));
    ASSERT_TRUE(fixtures::WriteBytes(bad, QByteArray("this is no WAV file")));
    ASSERT_TRUE(fixtures::WriteWavSeconds(later, 1.0));
    for (const QString &source : {good, bad, later})
        ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, source, QFileInfo(source).fileName()));
    boxes.clear();
    // The failure's box stays open until the file beside it has finished:
    // the batch window stays up behind it, the batch not over yet.
    bool windowUpBehindTheBox = false;
    boxes.onBox([&](const ScriptedPrompter::Box &box) {
        if (box.kind != Kind::Error)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!form.encodeQueue.contains(good), 120000);
        QTest::qWait(50);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("BatchWindow") && window->isVisible())
                windowUpBehindTheBox = true;
    });

    form.encPage->startButton->click();
    boxes.onBox({});

    EXPECT_TRUE(windowUpBehindTheBox);
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].contains(bad)) << texts[0].toStdString();
    EXPECT_EQ(boxes.boxes()[0].kind, Kind::Error);
    EXPECT_EQ(texts[1], QStringLiteral("Encoding Canceled"));
    // The file beside the failed one finished and left; the failed one stays
    // queued with its tags, and so does the last unless it had started
    // before the failure was known.
    ASSERT_FALSE(form.encodeQueue.isEmpty());
    EXPECT_EQ(form.encodeQueue.fullPath(0), bad);
    EXPECT_FALSE(form.encodeQueue.contains(good));
    EXPECT_EQ(form.encodeTags.count(), form.encodeQueue.count());
    EXPECT_TRUE(fixtures::DecodeMpeg(dir(QStringLiteral("encoded")) + QStringLiteral("good.mp3")).ok);
    EXPECT_FALSE(QFileInfo::exists(dir(QStringLiteral("encoded")) + QStringLiteral("bad.mp3")));
}

TEST_F(FilesAtOnceTest, AKeptOutputGetsItsTagsUnlessItIsAQueuedSource)
{
    MainWindow &form = startTwoAtOnce();
    const QString encoded = dir(QStringLiteral("encoded"));
    const QString queuedMp3 = encoded + QStringLiteral("(Ann) one.mp3");
    const QString plainMp3 = encoded + QStringLiteral("(Bob) two.mp3");
    ASSERT_TRUE(fixtures::WriteMp3(queuedMp3, 1.0));
    ASSERT_TRUE(fixtures::WriteMp3(plainMp3, 1.0));
    const QByteArray queuedBytes = [&] {
        QFile file(queuedMp3);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The first output is queued as a source on the decode page.
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Decode, queuedMp3, QFileInfo(queuedMp3).fileName()));
    for (const QString &name : {QStringLiteral("(Ann) one.wav"), QStringLiteral("(Bob) two.wav")}) {
        const QString path = dir(QStringLiteral("music")) + name;
        ASSERT_TRUE(fixtures::WriteWavSeconds(path, 1.0));
        ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, path, name));
    }
    boxes.clear();
    boxes.answerConfirm(false);
    boxes.answerConfirm(false);

    form.encPage->startButton->click();

    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("The file ") + queuedMp3
                               + QStringLiteral(" exists\rDo you want to overwrite ?")));
    EXPECT_TRUE(texts.contains(QStringLiteral("The file ") + plainMp3
                               + QStringLiteral(" exists\rDo you want to overwrite ?")));
    EXPECT_EQ(texts.last(), QStringLiteral("Encoding Done"));
    EXPECT_TRUE(form.encodeQueue.isEmpty());
    EXPECT_EQ(form.encodeTags.count(), 0);
    // The queued source keeps its own bytes; the other kept file took its tags.
    QFile queued(queuedMp3);
    ASSERT_TRUE(queued.open(QIODevice::ReadOnly));
    EXPECT_EQ(queued.readAll(), queuedBytes);
    EXPECT_EQ(TitleAndArtist(plainMp3), qMakePair(QByteArray("two"), QByteArray("Bob")));
}

// Mf98Enc two at once: each run starts a codec.exe of its own, copied into
// a fresh directory only the user may enter, and none is left once the batch
// has ended.
TEST_F(FilesAtOnceTest, Mf98EncRunsEachStartTheirOwnCopy)
{
    const QString runtime = dir(QStringLiteral("runtime"));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const fixtures::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime);
    MainWindow &form = startTwoAtOnce(0);
    QStringList sources;
    for (int i = 1; i <= 4; ++i)
        sources << queueWav(form, QStringLiteral("song %1.wav").arg(i), 6.0 + i);
    boxes.clear();

    QSet<QString> copies;
    qsizetype mostAtOnce = 0;
    QStringList open; // copies others could enter
    clickWatching(form.encPage->startButton, [&] {
        qsizetype now = 0;
        for (const QString &entry :
             QDir(runtime).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString copyDir = runtime + entry;
            if (!QFileInfo::exists(copyDir + QStringLiteral("/codec.exe")))
                continue;
            ++now;
            copies.insert(entry);
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            if (QFileInfo(copyDir).permissions() & others)
                open << entry;
        }
        mostAtOnce = std::max(mostAtOnce, now);
    });

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_EQ(copies.size(), sources.size()) << QStringList(copies.values()).join('|').toStdString();
    EXPECT_EQ(mostAtOnce, 2);
    EXPECT_EQ(open, QStringList{});
    // The run copies' directories are gone (a sound client of the previews
    // may keep a directory of its own there).
    EXPECT_EQ(QDir(runtime).entryList({QStringLiteral("tonewright-run-*")},
                                      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("codec.exe"))));
    for (int i = 0; i < sources.size(); ++i) {
        const QString mp3 = dir(QStringLiteral("encoded")) + QStringLiteral("song %1.mp3").arg(i + 1);
        const fixtures::DecodedAudio audio = fixtures::DecodeMpeg(mp3);
        ASSERT_TRUE(audio.ok) << mp3.toStdString() << ": " << audio.error.toStdString();
        EXPECT_NEAR(audio.seconds(), 7.0 + i, 0.1) << mp3.toStdString();
    }
    EXPECT_EQ(EntriesBelow(dir(QStringLiteral("encoded"))).size(), sources.size());
}

// Cancel in the batch window while two files run: both stop at once, no
// other file starts, nothing is published or left in the output directory,
// and every entry stays queued with its own tags.
TEST_F(FilesAtOnceTest, CancelWhileTwoRunStopsBothAndKeepsTheQueueWithItsTags)
{
    const QStringList names{QStringLiteral("(Ann) one.wav"), QStringLiteral("(Bob) two.wav"),
                            QStringLiteral("(Cy) three.wav")};
    MainWindow &form = startTwoAtOnce();
    for (const QString &name : names)
        queueWav(form, name, 120.0);
    const QString caption = form.windowTitle();
    boxes.clear();

    QList<int> runningAtCancel;
    bool startedAfterCancel = false;
    clickWatching(form.encPage->startButton, [&] {
        BatchWindow *window = batchWindow(form);
        if (!window)
            return;
        if (!runningAtCancel.isEmpty()) {
            startedAfterCancel = startedAfterCancel || window->rowBar(3);
            return;
        }
        QProgressBar *first = window->rowBar(1);
        QProgressBar *second = window->rowBar(2);
        if (first && second && first->value() > 0 && second->value() > 0) {
            runningAtCancel = {1, 2};
            window->cancelButton->click();
        }
    });

    ASSERT_EQ(runningAtCancel, (QList<int>{1, 2}));
    EXPECT_FALSE(startedAfterCancel);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Canceled")});
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(fixtures::ChildProcesses(), 0);
    EXPECT_EQ(EntriesBelow(dir(QStringLiteral("encoded"))), QStringList{});
    ASSERT_EQ(form.encodeQueue.count(), names.size());
    ASSERT_EQ(form.encodeTags.count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        EXPECT_EQ(form.encodeQueue.fullPath(i), dir(QStringLiteral("music")) + name);
        const PendingTagEntry &tags = form.encodeTags.at(i);
        EXPECT_EQ(tags.sourcePath, form.encodeQueue.fullPath(i));
        EXPECT_EQ(tags.artist, name.mid(1, name.indexOf(QLatin1Char(')')) - 1).toLatin1());
        EXPECT_EQ(tags.title, name.mid(name.indexOf(QLatin1Char(')')) + 2).chopped(4).toLatin1());
    }
    EXPECT_EQ(form.encPage->counter->text(), QString::number(names.size()));
}

// A file's question (its output exists, and existing files are not always
// overwritten) waits in its box while the other file goes on encoding; the
// answer is the file's.
TEST_F(FilesAtOnceTest, AQuestionWaitsWhileTheOtherFileGoesOn)
{
    MainWindow &form = startTwoAtOnce();
    form.configure->EncAOW->setChecked(false);
    const QString longer = queueWav(form, QStringLiteral("longer.wav"), 90.0);
    const QString asked = queueWav(form, QStringLiteral("asked.wav"), 2.0);
    const QString existing = dir(QStringLiteral("encoded")) + QStringLiteral("asked.mp3");
    ASSERT_TRUE(fixtures::WriteBytes(existing, "the old file"));
    boxes.clear();
    boxes.answerConfirm(true);
    int before = -1;
    int after = -1;
    QString captionWhileAsked;
    QStringList boxTitles; // what each box carries in its title bar
    const QString caption = form.windowTitle();
    boxes.onBox([&](const ScriptedPrompter::Box &box) {
        boxTitles << ApplicationTitle();
        if (box.kind != Kind::Confirm)
            return;
        BatchWindow *window = batchWindow(form);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->rowBar(1), nullptr) << "the longer file ended before the question";
        captionWhileAsked = form.windowTitle();
        before = window->rowBar(1)->value();
        // The box stays open until the other file has moved on (or ended).
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->rowBar(1) || window->rowBar(1)->value() > before; },
                                    300000));
        after = window->rowBar(1) ? window->rowBar(1)->value() : 1000;
    });

    form.encPage->startButton->click();
    boxes.onBox({});

    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("The file ") + existing
                               + QStringLiteral(" exists\rDo you want to overwrite ?"),
                           QStringLiteral("Encoding Done")}));
    EXPECT_GT(after, before);
    EXPECT_EQ(captionWhileAsked, QStringLiteral("Encoding 1-2 of 2"));
    // The boxes carry the batch's word, as those of one file at a time do;
    // the title is the caption again after the batch.
    EXPECT_EQ(boxTitles, (QStringList{QStringLiteral("Encoding"), QStringLiteral("Encoding")}));
    EXPECT_EQ(ApplicationTitle(), caption);
    EXPECT_TRUE(form.encodeQueue.isEmpty());
    const fixtures::DecodedAudio replaced = fixtures::DecodeMpeg(existing);
    ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
    EXPECT_NEAR(replaced.seconds(), 2.0, 0.1);
    const fixtures::DecodedAudio other = fixtures::DecodeMpeg(dir(QStringLiteral("encoded")) + "longer.mp3");
    ASSERT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_NEAR(other.seconds(), 90.0, 0.1);
    EXPECT_TRUE(QFileInfo::exists(longer));
}

// While files run the main window's caption is "Encoding A-B of M" (A and B
// the lowest and highest numbers running), "Encoding A of M" while one runs;
// both numbers only grow, and the caption comes back after the batch.
TEST_F(FilesAtOnceTest, TheCaptionNamesTheRunningFiles)
{
    MainWindow &form = startTwoAtOnce();
    for (int i = 1; i <= 3; ++i)
        queueWav(form, QStringLiteral("short %1.wav").arg(i), 1.0);
    queueWav(form, QStringLiteral("last.wav"), 40.0); // runs alone at the end
    const QString caption = form.windowTitle();
    boxes.clear();

    const QStringList captions = runRecordingCaptions(form, form.encPage->startButton);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Done")});
    EXPECT_EQ(form.windowTitle(), caption);
    QStringList shown = captions;
    shown.removeAll(caption); // before the first file started, and after the batch
    const std::string all = captions.join(QLatin1Char('|')).toStdString();
    ASSERT_GE(shown.size(), 2) << all;
    EXPECT_EQ(shown.first(), QStringLiteral("Encoding 1-2 of 4")) << all;
    EXPECT_TRUE(shown.contains(QStringLiteral("Encoding 4 of 4"))) << all;
    const QRegularExpression shape(QStringLiteral("^Encoding ([1-4])(?:-([1-4]))? of 4$"));
    int lowest = 0;
    int highest = 0;
    for (const QString &text : shown) {
        const QRegularExpressionMatch match = shape.match(text);
        ASSERT_TRUE(match.hasMatch()) << all;
        const int a = match.captured(1).toInt();
        const int b = match.captured(2).isEmpty() ? a : match.captured(2).toInt();
        if (!match.captured(2).isEmpty())
            EXPECT_LT(a, b) << all;
        EXPECT_GE(a, lowest) << all;
        EXPECT_GE(b, highest) << all;
        lowest = a;
        highest = b;
    }
}

} // namespace
