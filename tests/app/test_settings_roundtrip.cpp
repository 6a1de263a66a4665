/*
 * Saves the configure page and the three queue browsers to a settings file on disk, loads it into
 * a fresh set, and compares every stored control before and after. SettingsRoundTrip makes a
 * temporary root holding three directories and makes it the current directory. Window builds the
 * page and browsers as a fresh start does, and its controls() feeds SaveSettingsFile and
 * LoadSettingsFile; Snapshot lists every stored value so two states compare as lists. Other tests
 * cover a missing file, bad values, directories that cannot be entered or stored, a byte-order
 * mark and failed saves. MainWindowTest cases repeat this through the whole window's close and
 * start, and FilesAtOnceSetting checks the [BATCH] section.
 */
#include "MainWindowFixture.h"
#include "QtPrinting.h"
#include "ScriptedPrompter.h"

#include "app/ConfigurePage.h"
#include "app/SettingsStore.h"
#include "app/core/SourceKinds.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"
#include "queues/core/JobList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

namespace {

QString Canonical(const QString &path)
{
    // canonicalFilePath resolves symbolic links and gives an empty string for a path that does not
    // exist, so paths built from root compare equal to resolved paths even where the temporary
    // directory lies behind a link.
    return QFileInfo(path).canonicalFilePath();
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failing assertion here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One page's browser: a real queue page, with its own handlers.
struct Browser {
    explicit Browser(WorkingPage kind)
        : page(NameFiltersOf(kind), QStringLiteral("Start"), QueuePage::Names{}, queue)
    {}
    // Declared before page, so it is built first and already exists when the page's constructor
    // receives it.
    JobList queue;
    QueuePage page;
    // Bound after page is built; these references are valid only while page lives.
    DriveBox &drive = *page.drive;
    DirectoryList &dirList = *page.dirList;
    FileList &fileList = *page.fileList;
};

// The Configure page and three browsers, as a fresh start creates them.
struct Window {
    Window()
        : enc(WorkingPage::Encode)
        , dec(WorkingPage::Decode)
        , conv(WorkingPage::Convert)
    {}
    // The returned controls point into this Window and must not be used after it is destroyed.
    SettingsControls controls(const QString &startDir)
    {
        return {&page,
                {&enc.drive, &enc.dirList},
                {&dec.drive, &dec.dirList},
                {&conv.drive, &conv.dirList},
                startDir};
    }
    ConfigurePage page;
    Browser enc, dec, conv;
};

// Everything a save stores, as the controls show it.
QStringList Snapshot(ConfigurePage &p, const DirectoryList &enc, const FileList &encFiles,
                     const DirectoryList &dec, const DirectoryList &conv)
{
    // Twenty entries in a fixed order; entry 2 is the bitrate, which the tests patch because it
    // comes back with one leading blank. The enabled state of encgetdir and the file list's
    // directory are included, so a load must restore them too.
    return {p.Codec->currentText(),
            p.Mode->currentText(),
            p.Bitrate->currentText(),
            p.Layer->currentText(),
            QString::number(p.deletesource->isChecked()),
            QString::number(p.EncAOW->isChecked()),
            p.encout->text(),
            QString::number(p.EncPrio->currentIndex()),
            p.EncPrio->currentText(),
            enc.directory(),
            encFiles.directory(),
            QString::number(p.leavesource->isChecked()),
            QString::number(p.encgetdir->isEnabled()),
            p.decout->text(),
            QString::number(p.DecPrio->currentIndex()),
            QString::number(p.DecOpF->currentIndex()),
            dec.directory(),
            p.convtmpdir->text(),
            p.convout->text(),
            conv.directory()};
}

QStringList Snapshot(Window &w)
{
    return Snapshot(w.page, w.enc.dirList, w.enc.fileList, w.dec.dirList, w.conv.dirList);
}

class SettingsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Resolved, so comparisons with the browsers' directories do not depend on links in the
        // temporary path.
        root = Canonical(temp.path());
        path = root + "/config/Tonewright/MFTW.INI";
        // A quote, double quotes and non-ASCII letters in the names check that directories are
        // written and read back exactly.
        for (const char *name : {"enc dir 'q'", "dec \"ünï\"", "conv"})
            ASSERT_TRUE(QDir(root).mkdir(QString::fromUtf8(name)));
        // Every test starts with root as the current directory; TearDown puts back the one saved
        // at construction.
        QDir::setCurrent(root);
    }
    void TearDown() override { QDir::setCurrent(saved); }

    // Initialised when the fixture is built, before SetUp moves the current directory.
    QString saved = QDir::currentPath();
    QTemporaryDir temp;
    QString root;
    QString path;
};

} // namespace

TEST_F(SettingsRoundTrip, ASaveAndAFreshStartRestoreEveryControl)
{
    // Collects any box shown during the test, so the test can check that none came up.
    ScriptedPrompter boxes;
    QStringList before;
    {
        // This window is destroyed at the end of the scope, before the fresh one is built, as on a
        // restart.
        Window w;
        ConfigurePage &p = w.page;
        p.Codec->setCurrentIndex(1);
        p.Mode->setEditText("Mono");
        // Two leading blanks, to check that a load trims them and adds back one.
        p.Bitrate->setEditText("  48 Kbit/s");
        p.deletesource->setChecked(true);
        p.EncAOW->setChecked(true);
        p.leavesource->setChecked(true);
        p.EncPrio->setCurrentIndex(5);
        p.DecPrio->setCurrentIndex(4);
        p.DecOpF->setCurrentIndex(1);
        p.encout->setText(root + "/enc out/");
        p.decout->setText(root + "/dec/");
        p.convtmpdir->setText(root + "/tmp/");
        p.convout->setText(root + "/conv out/");
        ASSERT_TRUE(w.enc.dirList.setDirectory(root + "/enc dir 'q'"));
        ASSERT_TRUE(w.dec.dirList.setDirectory(root + QString::fromUtf8("/dec \"ünï\"")));
        ASSERT_TRUE(w.conv.dirList.setDirectory(root + "/conv"));
        ASSERT_TRUE(SaveSettingsFile(path, w.controls(root + "/")));
        before = Snapshot(w);
    }
    // The current directory moves away from root, so the fresh browsers can reach their
    // directories only from the file.
    QDir::setCurrent("/");
    Window fresh;
    ASSERT_EQ(LoadSettingsFile(path, fresh.controls(root + "/")), SettingsLoad::Loaded);
    // The codec change is run by hand after the load; it is what gives Layer the text "Layer III"
    // and disables it for the second codec.
    fresh.page.onCodecChange();
    QStringList after = Snapshot(fresh);
    // The bitrate comes back trimmed, with one blank in front.
    EXPECT_EQ(after[2], " 48 Kbit/s");
    // With the bitrate entry made equal, every other control must match.
    after[2] = before[2];
    EXPECT_EQ(after, before);
    EXPECT_EQ(fresh.page.Layer->currentText(), "Layer III");
    EXPECT_FALSE(fresh.page.Layer->isEnabled());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();

    // A second save without changes writes the same file.
    const QByteArray first = ReadAll(path);
    ASSERT_TRUE(SaveSettingsFile(path, fresh.controls(root + "/")));
    QByteArray second = ReadAll(path);
    // The first file stored the control's two blanks and the second the one blank it read back, so
    // "Bitrate= 48" becomes "Bitrate=  48" before the files are compared.
    second.replace("Bitrate= 48", "Bitrate=  48");
    EXPECT_EQ(second, first);
}

TEST_F(SettingsRoundTrip, NothingChosenIsStoredAsMinusOneAndRestoredEmpty)
{
    {
        Window w;
        // A window with nothing touched saves the texts and indices it was built with.
        ASSERT_TRUE(SaveSettingsFile(path, w.controls(root + "/")));
    }
    const QByteArray text = ReadAll(path);
    // Placeholder texts are stored as they stand, in this order.
    EXPECT_TRUE(text.contains("[ENCODER]\nCodec=Choose your codec\nMode=Output mode\n"
                              "Bitrate=Output bitrate\nLayer=MPEG Layer\nDelsource=0\n"
                              "AlwaysOverwrite=0\nOutput="))
        << text.toStdString();
    // Priority -1 means nothing chosen; the encoder browser, never moved, is stored as root
    // without a trailing separator.
    EXPECT_TRUE(text.contains("Priority=-1\nDirectories=" + root.toUtf8() + "\nLeaveinsource=0\n"));
    Window fresh;
    ASSERT_EQ(LoadSettingsFile(path, fresh.controls(root + "/")), SettingsLoad::Loaded);
    // -1 read back leaves each list with nothing chosen and an empty text.
    EXPECT_EQ(fresh.page.EncPrio->currentIndex(), -1);
    EXPECT_EQ(fresh.page.EncPrio->currentText(), "");
    EXPECT_EQ(fresh.page.DecPrio->currentIndex(), -1);
    EXPECT_EQ(fresh.page.DecOpF->currentIndex(), -1);
}

TEST_F(SettingsRoundTrip, NoFileIsAFirstRunThatChangesNothing)
{
    Window w;
    const QStringList before = Snapshot(w);
    // With no file, the load reports a first run and changes no control.
    EXPECT_EQ(LoadSettingsFile(path, w.controls(root + "/")), SettingsLoad::FirstRun);
    EXPECT_EQ(Snapshot(w), before);
    // The load does not create the file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsRoundTrip, BadValuesGiveDefaultsOrNothingChosenAndTheNextSaveIsClean)
{
    ScriptedPrompter boxes;
    static const char kGarbage[] = "\x01\xff\xfe binary \x00 bytes\n";
    // A QByteArray built from the pointer alone would stop at the embedded NUL.
    const QByteArray garbage(kGarbage, sizeof kGarbage - 1); // the NUL inside kept, the last left out
    const QByteArray userLines = "; kept comment\n[MyOwn]\nKey=Value\n";
    QDir().mkpath(QFileInfo(path).path());
    // [ENCODER] appears twice, and the test expects the first section's out-of-range Priority=99
    // to win over the later Priority=1. Layer is 1 << 20 = 1,048,576 characters long.
    WriteAll(path,
             garbage + userLines
                 + "[ENCODER]\nPriority=99\nDelsource=yes\nOutput=\nLayer=" + QByteArray(1 << 20, 'L')
                 + "\n[ENCODER]\nPriority=1\n"
                   "[DECODER]\nOutputFormat=-5\nPriority=abc\nOutput="
                 + root.toUtf8()
                 + "/dec\n"
                   "[CONVERTER]\nTempDir=0x\nDirectories=\n");
    Window w;
    // Taken before the load, to check that an empty Directories= leaves the converter browser
    // there.
    const QString convStart = w.conv.dirList.directory();
    ASSERT_EQ(LoadSettingsFile(path, w.controls(root + "/")), SettingsLoad::Loaded);
    ConfigurePage &p = w.page;
    EXPECT_EQ(p.EncPrio->currentIndex(), -1); // out of range: nothing chosen
    EXPECT_EQ(p.EncPrio->currentText(), "");
    EXPECT_FALSE(p.deletesource->isChecked()); // not a number: default
    EXPECT_EQ(p.encout->text(), WithTrailingSeparator(QDir::homePath()));
    // The 1,048,576-character value comes back as 1023 characters.
    EXPECT_EQ(p.Layer->currentText().size(), 1023);
    EXPECT_EQ(p.Codec->currentText(), "");
    // A missing bitrate gives a single blank.
    EXPECT_EQ(p.Bitrate->currentText(), " ");
    EXPECT_EQ(p.DecOpF->currentIndex(), -1);
    EXPECT_EQ(p.DecPrio->currentIndex(), 2); // not a number: default
    EXPECT_EQ(p.decout->text(), root + "/dec/");
    // "0x" is a directory text here, not a number, and gets a separator.
    EXPECT_EQ(p.convtmpdir->text(), "0x/");
    EXPECT_EQ(w.enc.dirList.directory(), root);       // missing: the start directory
    EXPECT_EQ(w.conv.dirList.directory(), convStart); // empty: stays where it starts
    EXPECT_TRUE(boxes.texts().isEmpty());

    // A short layer replaces the huge one, so the size check below shows that the save writes the
    // control and not the stored line.
    p.Layer->setEditText("Layer II");
    ASSERT_TRUE(SaveSettingsFile(path, w.controls(root + "/")));
    const QByteArray saved = ReadAll(path);
    // Everything before the first section, the unreadable bytes with their NUL and the user's own
    // section, is kept byte for byte.
    EXPECT_TRUE(saved.startsWith(garbage + userLines)) << saved.left(200).toStdString();
    EXPECT_TRUE(saved.contains("\nPriority=-1\n"));
    EXPECT_TRUE(saved.contains("\nLayer=Layer II\n"));
    EXPECT_TRUE(saved.contains("\nOutputFormat=-1\n"));
    // The megabyte-long layer line is not carried over.
    EXPECT_LT(saved.size(), 4096);
}

TEST_F(SettingsRoundTrip, ADirectoryThatCannotBeEnteredStopsTheLoad)
{
    ScriptedPrompter boxes;
    QDir().mkpath(QFileInfo(path).path());
    // Never made, so the browser cannot enter it.
    const QString gone = root + "/gone away";
    WriteAll(path,
             "[ENCODER]\nCodec=BladeEnc   (c) Valtorren\nLeaveinsource=1\nDirectories=" + gone.toUtf8()
                 + "\n[DECODER]\nOutputFormat=1\n");
    Window w;
    const QString start = w.enc.dirList.directory();
    // The load ends at this Directories key and reports that it stopped.
    EXPECT_EQ(LoadSettingsFile(path, w.controls(root + "/")), SettingsLoad::Stopped);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(gone)) << boxes.texts()[0].toStdString();
    // The box carries the system's error text for a missing path.
    EXPECT_TRUE(boxes.texts()[0].contains("No such file or directory"));
    // The browser stays where it started.
    EXPECT_EQ(w.enc.dirList.directory(), start);
    // The keys after it keep their design values.
    EXPECT_FALSE(w.page.leavesource->isChecked());
    EXPECT_EQ(w.page.DecOpF->currentIndex(), -1);
    // Keys before Directories were applied.
    EXPECT_EQ(w.page.Codec->currentText(), "BladeEnc   (c) Valtorren");
    // Three entries, the list as the page builds it.
    EXPECT_EQ(w.page.Layer->count(), 3); // no codec change ran
}

TEST_F(SettingsRoundTrip, ADirectoryThatCannotBeStoredExactlyIsStoredEmpty)
{
    // A directory with a line break and one with a trailing blank exist on disk, so the browsers
    // can enter them.
    ASSERT_TRUE(QDir(root).mkdir("new\nline"));
    ASSERT_TRUE(QDir(root).mkdir("trailing "));
    {
        Window w;
        ASSERT_TRUE(w.enc.dirList.setDirectory(root + "/new\nline"));
        ASSERT_TRUE(w.dec.dirList.setDirectory(root + "/trailing "));
        ASSERT_TRUE(SaveSettingsFile(path, w.controls(root + "/")));
    }
    const QByteArray text = ReadAll(path);
    // Neither directory's text reaches the file.
    EXPECT_FALSE(text.contains("line")) << text.toStdString();
    EXPECT_EQ(text.count("Directories=\n"), 2);
    // The browser directories expected below are this current directory, since both stored
    // directories are empty.
    QDir::setCurrent(root + "/conv");
    Window fresh;
    ScriptedPrompter boxes;
    EXPECT_EQ(LoadSettingsFile(path, fresh.controls(root + "/")), SettingsLoad::Loaded);
    EXPECT_EQ(fresh.enc.dirList.directory(), root + "/conv");
    EXPECT_EQ(fresh.dec.dirList.directory(), root + "/conv");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(SettingsRoundTrip, AByteOrderMarkKeepsTheFirstSectionAndIsWrittenBack)
{
    ScriptedPrompter boxes;
    {
        Window w;
        // Index 0, the first codec entry, with a bitrate that has no leading blank.
        w.page.Codec->setCurrentIndex(0);
        w.page.Bitrate->setEditText("192 Kbit/s");
        w.page.EncPrio->setCurrentIndex(6);
        w.page.leavesource->setChecked(true);
        ASSERT_TRUE(w.enc.dirList.setDirectory(root + "/conv"));
        ASSERT_TRUE(SaveSettingsFile(path, w.controls(root + "/")));
    }
    // The same file as an editor that writes a byte-order mark saves it.
    const QByteArray edited = "\xEF\xBB\xBF" + ReadAll(path);
    WriteAll(path, edited);

    Window fresh;
    ASSERT_EQ(LoadSettingsFile(path, fresh.controls(root + "/")), SettingsLoad::Loaded);
    // The first section, right after the mark, is still read: the codec of index 0 came back.
    EXPECT_EQ(fresh.page.Codec->currentText(), "Mf98Enc   (c) Marrowfield");
    EXPECT_EQ(fresh.page.EncPrio->currentIndex(), 6);
    EXPECT_TRUE(fresh.page.leavesource->isChecked());
    EXPECT_EQ(fresh.enc.dirList.directory(), root + "/conv");

    ASSERT_TRUE(SaveSettingsFile(path, fresh.controls(root + "/")));
    QByteArray saved = ReadAll(path);
    // The save adds no second [ENCODER] section.
    EXPECT_EQ(saved.count("[ENCODER]"), 1) << saved.toStdString();
    // Only the bitrate differs: it is read back with one blank in front.
    saved.replace("Bitrate= 192", "Bitrate=192");
    // The mark is written back, with every other byte as edited.
    EXPECT_EQ(saved, edited);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(SettingsRoundTrip, AFailedSaveShowsItsBoxAndLeavesTheOldFile)
{
    ScriptedPrompter boxes;
    // The configuration directory cannot be made: a file stands in its way.
    WriteAll(root + "/config", "not a directory");
    Window w;
    // The save cannot make the configuration directory, so it fails.
    EXPECT_FALSE(SaveSettingsFile(path, w.controls(root + "/")));
    // One error box with exactly this text.
    EXPECT_EQ(boxes.texts(), QStringList{"Unable to write to MFTW.INI."});
    // The blocking file is left as it was.
    EXPECT_EQ(ReadAll(root + "/config"), "not a directory");
}

TEST_F(SettingsRoundTrip, AFileThatCannotBeReadIsNotReplaced)
{
    ScriptedPrompter boxes;
    // A directory where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(path));
    Window w;
    EXPECT_FALSE(SaveSettingsFile(path, w.controls(root + "/")));
    EXPECT_EQ(boxes.texts(), QStringList{"Unable to write to MFTW.INI."});
    // The directory is left in place.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

namespace {

QStringList Snapshot(MainWindow &form)
{
    // Reads the same controls from the main window's pages, so a restart compares like the Window
    // tests.
    return Snapshot(*form.configure, *form.encPage->dirList, *form.encPage->fileList, *form.decPage->dirList,
                    *form.convPage->dirList);
}

} // namespace

TEST_F(MainWindowTest, ClosingSavesAndTheNextStartRestoresEveryControl)
{
    // Resolved so that paths compare equal to what the browsers report.
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    for (const char *name : {"enc 'a'", "dec \"b\"", "conv ü"})
        ASSERT_TRUE(QDir(root).mkdir(QString::fromUtf8(name)));
    // The extension is in capitals; the restarted encoder file list is expected to show the file.
    touch("enc 'a'/song.WAV");
    QStringList before;
    {
        MainWindow &form = start();
        form.show();
        ConfigurePage &p = *form.configure;
        // Chosen by text, so the test does not depend on the order of the entries.
        p.Codec->setCurrentIndex(p.Codec->findText("BladeEnc   (c) Valtorren"));
        p.Mode->setCurrentIndex(p.Mode->findText("Mono"));
        p.Bitrate->setCurrentIndex(p.Bitrate->findText("128 Kbit/s"));
        p.deletesource->setChecked(true);
        p.leavesource->setChecked(true);
        p.EncPrio->setCurrentIndex(6);
        p.DecPrio->setCurrentIndex(0);
        p.DecOpF->setCurrentIndex(1);
        p.encout->setText(root + "/out/");
        ASSERT_TRUE(form.encPage->dirList->setDirectory(root + "/enc 'a'"));
        ASSERT_TRUE(form.decPage->dirList->setDirectory(root + "/dec \"b\""));
        ASSERT_TRUE(form.convPage->dirList->setDirectory(root + QString::fromUtf8("/conv ü")));
        before = Snapshot(form);
        // Closing saves the settings; true means the window closed.
        EXPECT_TRUE(form.close());
    }
    // Destroys the first window before the next start, as a restart does.
    window.reset();
    ASSERT_TRUE(QFile::exists(settingsPath()));
    QDir::setCurrent(root);

    MainWindow &again = start();
    QStringList after = Snapshot(again);
    // Saved as "128 Kbit/s" and read back with one leading blank.
    EXPECT_EQ(after[2], " 128 Kbit/s");
    after[2] = before[2];
    EXPECT_EQ(after, before);
    EXPECT_EQ(again.MainBoard->currentIndex(), int(MainWindow::EncodePage));
    // Layer is disabled, which shows that this start ran the codec change.
    EXPECT_FALSE(again.configure->Layer->isEnabled()); // the codec change ran
    ASSERT_EQ(again.encPage->fileList->count(), 1);
    EXPECT_EQ(again.encPage->fileList->item(0)->text(), "song.WAV");
    // The drive box shows the drive of root.
    EXPECT_EQ(again.encPage->drive->drive(), DriveBox::driveOf(root));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

// The window's settings are what its controls show, each control in its own
// field, the decoder's "Always overwrite" (which the file does not keep) too.
TEST_F(MainWindowTest, CurrentSettingsAreWhatTheControlsShow)
{
    const QString root = QFileInfo(scratch.path()).canonicalFilePath();
    for (const char *name : {"enc", "dec", "conv"})
        ASSERT_TRUE(QDir(root).mkdir(name));
    MainWindow &form = start();
    ConfigurePage &p = *form.configure;
    p.Codec->setCurrentIndex(0);
    p.Mode->setEditText("Dual Mono");
    // Two blanks: the settings take the control's text untrimmed.
    p.Bitrate->setEditText("  64 Kbit/s");
    p.Layer->setEditText("Layer I");
    p.EncPrio->setCurrentIndex(1);
    p.EncAOW->setChecked(true);
    p.encout->setText("/e/");
    p.DecPrio->setCurrentIndex(3);
    p.DecOpF->setCurrentIndex(1);
    // Not kept in the file, but still part of the settings.
    p.DecAOW->setChecked(true);
    p.decout->setText("/d/");
    p.convtmpdir->setText("/t/");
    p.convout->setText("/c/");
    ASSERT_TRUE(form.encPage->dirList->setDirectory(root + "/enc"));
    ASSERT_TRUE(form.decPage->dirList->setDirectory(root + "/dec"));
    ASSERT_TRUE(form.convPage->dirList->setDirectory(root + "/conv"));

    // Built from the controls alone, with no file involved.
    const Settings s = form.currentSettings();
    const QStringList fields = {s.encoder.codec,
                                s.encoder.codecItems.join('|'),
                                s.encoder.mode,
                                s.encoder.bitrate,
                                s.encoder.layer,
                                QString::number(s.encoder.priorityIndex),
                                QString::number(s.encoder.alwaysOverwrite),
                                QString::number(s.encoder.leaveInSource),
                                QString::number(s.encoder.deleteSource),
                                s.encoder.outputDir,
                                s.decoder.outputDir,
                                s.decoder.format,
                                QString::number(s.decoder.priorityIndex),
                                QString::number(s.decoder.alwaysOverwrite),
                                s.converter.temporaryDir,
                                s.converter.outputDir,
                                s.browsers.encoder,
                                s.browsers.decoder,
                                s.browsers.converter,
                                QString::number(s.filesAtOnce)};
    // In the same order as fields; codecItems is the three entries joined with '|', flags that
    // were not set give "0", and files at once keeps its value of 1.
    const QStringList expected = {
        "Mf98Enc   (c) Marrowfield",
        "Mf98Enc   (c) Marrowfield|BladeEnc   (c) Valtorren|Plugger +   (c) Quessany",
        "Dual Mono",
        "  64 Kbit/s",
        "Layer I",
        "1",
        "1",
        "0",
        "0",
        "/e/",
        "/d/",
        "raw",
        "3",
        "1",
        "/t/",
        "/c/",
        root + "/enc",
        root + "/dec",
        root + "/conv",
        "1"};
    EXPECT_EQ(fields, expected);
}

TEST_F(MainWindowTest, AStoredDirectoryThatIsGoneStopsTheStartUpLoad)
{
    const QString gone = scratch.path() + "/gone";
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Codec and Layer come before Directories, and Leaveinsource comes after it.
    file.write("[ENCODER]\nCodec=Mf98Enc   (c) Marrowfield\nLayer=Layer II\nDirectories=" + gone.toUtf8()
               + "\nLeaveinsource=1\n");
    file.close();

    MainWindow &form = start();
    // One box, naming the missing path.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(gone));
    // The keys after it and the codec change did not run; the window works.
    EXPECT_FALSE(form.configure->leavesource->isChecked());
    // "Layer II", set before the stop, stays because the codec change did not run.
    EXPECT_EQ(form.configure->Layer->currentText(), "Layer II");
    EXPECT_EQ(form.MainBoard->currentIndex(), int(MainWindow::EncodePage));
    // Choosing a codec now runs the change, which shows that the window still works.
    form.configure->Codec->setCurrentIndex(1);
    EXPECT_EQ(form.configure->Layer->currentText(), "Layer III");
}

TEST_F(MainWindowTest, AFailedSaveKeepsTheWindowOpen)
{
    // Kept so it can be put back after the test changes it.
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // A plain file; a configuration home under it cannot be made.
    const QString blocker = scratch.filePath("blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    MainWindow &form = start();
    form.show();
    // Set after start, so only the save at close meets the blocked location.
    qputenv("XDG_CONFIG_HOME", (blocker + "/config").toLocal8Bit());
    // After the error box and the question, the window stays open.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.texts(),
              (QStringList{"Unable to write to MFTW.INI.", "Close without saving the settings?"}));
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
    // With the variable back, closing saves and succeeds.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

// A save that fails at close (a settings file that exists but cannot be read,
// or a configuration directory that cannot be made) shows its error box and
// then asks whether to close without the settings: No keeps the window open,
// Yes closes it; the file is never touched.
struct UnsavableCase {
    const char *name;
    bool unreadableFile; // else the configuration directory cannot be made
    bool leave;          // the answer to "Close without saving the settings?"
    friend void PrintTo(const UnsavableCase &c, std::ostream *out) { *out << c.name; }
};

class ClosingWithoutSettings : public MainWindowTest, public ::testing::WithParamInterface<UnsavableCase> {
protected:
    void TearDown() override
    {
        // The case may have changed XDG_CONFIG_HOME, so it is put back first; then any directory
        // made at the settings path is removed before the base TearDown.
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        QDir(settingsPath()).removeRecursively();
        MainWindowTest::TearDown();
    }
    // Read when the fixture is built, before the test changes it.
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
};

TEST_P(ClosingWithoutSettings, AsksAfterTheErrorBoxAndLeavesTheFileAlone)
{
    const UnsavableCase &c = GetParam();
    const QString blocker = scratch.filePath("blocker");
    if (c.unreadableFile) {
        // A directory where the file should be: it exists and cannot be read.
        ASSERT_TRUE(QDir().mkpath(settingsPath() + "/inside"));
    } else {
        QFile file(blocker);
        // An empty file where the configuration home will point.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MainWindow &form = start();
    form.show();
    if (c.unreadableFile)
        EXPECT_EQ(form.MainBoard->currentIndex(), int(MainWindow::ConfigurePageIndex));
    else
        qputenv("XDG_CONFIG_HOME", (blocker + "/config").toLocal8Bit());
    // Start showed no box in either case.
    EXPECT_TRUE(boxes.texts().isEmpty());

    // The answer that the coming question gets.
    boxes.answerConfirm(c.leave);
    // close() returns true only when the answer is to leave.
    EXPECT_EQ(form.close(), c.leave);
    EXPECT_EQ(form.isVisible(), !c.leave);
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Error), QStringList{"Unable to write to MFTW.INI."});
    EXPECT_EQ(boxes.texts(ScriptedPrompter::Kind::Confirm),
              QStringList{"Close without saving the settings?"});
    // Exactly two boxes: the error, then the question.
    EXPECT_EQ(boxes.texts().size(), 2);
    if (c.unreadableFile) {
        EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
        // Still only the entry made above.
        EXPECT_EQ(QDir(settingsPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{"inside"});
    } else {
        EXPECT_TRUE(QFileInfo(blocker).isFile());
        // The blocker stays an empty file.
        EXPECT_EQ(QFileInfo(blocker).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosingWithoutSettings,
                         ::testing::Values(UnsavableCase{"UnreadableFileStay", true, false},
                                           UnsavableCase{"UnreadableFileLeave", true, true},
                                           UnsavableCase{"NoConfigDirectoryStay", false, false},
                                           UnsavableCase{"NoConfigDirectoryLeave", false, true}),
                         [](const ::testing::TestParamInfo<UnsavableCase> &info) {
                             return std::string(info.param.name);
                         });

// "Files at once" lives in a section of its own: a file without it (or with a
// value that is no number) means one; a value beyond this machine's cores is
// brought within them; saving adds the section and keeps every other line.
struct FilesAtOnceCase {
    const char *name;
    QByteArray stored; // the [BATCH] lines, empty for none
    int shown;         // 0: the machine's cores
};

class FilesAtOnceSetting : public SettingsRoundTrip, public ::testing::WithParamInterface<FilesAtOnceCase> {};

TEST_P(FilesAtOnceSetting, IsReadAndWrittenBackInItsOwnSection)
{
    ScriptedPrompter boxes;
    // idealThreadCount may report less than 1 where it cannot tell; the max keeps cores at least
    // 1.
    const int cores = std::max(1, QThread::idealThreadCount());
    // One line ends in "\r\n"; the save must keep that ending.
    const QByteArray userLines = "; hand-written\n[ENCODER]\nOwnKey=own value\r\n";
    QDir().mkpath(QFileInfo(path).path());
    WriteAll(path, userLines + GetParam().stored);
    Window w;
    // Starting from the cores means that the Missing and NotANumber cases pass only if the load
    // sets 1 on a machine of more than one core.
    w.page.FilesAtOnce->setValue(cores); // the load sets it, whatever it showed
    ASSERT_EQ(LoadSettingsFile(path, w.controls(root + "/")), SettingsLoad::Loaded);
    // 0 means the cores; otherwise the value is capped by them. Two gives 2, or 1 on a one-core
    // machine, and BeyondTheCores gives the cores.
    const int expected = GetParam().shown ? std::min(GetParam().shown, cores) : cores;
    EXPECT_EQ(w.page.FilesAtOnce->value(), expected);

    ASSERT_TRUE(SaveSettingsFile(path, w.controls(root + "/")));
    const QByteArray saved = ReadAll(path);
    // Everything up to the "\r\n" comes first in the saved file; the next line checks that the
    // "\r\n" line is kept too.
    EXPECT_TRUE(saved.startsWith(userLines.left(userLines.indexOf("\r\n")))) << saved.toStdString();
    EXPECT_TRUE(saved.contains("OwnKey=own value\r\n"));
    // The section is added once, not repeated.
    EXPECT_EQ(saved.count("[BATCH]"), 1);
    EXPECT_TRUE(saved.contains("[BATCH]\nFilesAtOnce=" + QByteArray::number(expected)))
        << saved.toStdString();
    Window fresh;
    // A fresh window reads back the same value.
    ASSERT_EQ(LoadSettingsFile(path, fresh.controls(root + "/")), SettingsLoad::Loaded);
    EXPECT_EQ(fresh.page.FilesAtOnce->value(), expected);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, FilesAtOnceSetting,
                         ::testing::Values(FilesAtOnceCase{"Missing", "", 1},
                                           FilesAtOnceCase{"NotANumber", "[BATCH]\nFilesAtOnce=two\n", 1},
                                           FilesAtOnceCase{"Two", "[BATCH]\nFilesAtOnce=2\n", 2},
                                           FilesAtOnceCase{"BeyondTheCores", "[BATCH]\nFilesAtOnce=999\n",
                                                           0}),
                         [](const auto &info) { return std::string(info.param.name); });
