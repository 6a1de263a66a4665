// The settings file read into one Settings value and written from it: what
// each key gives when it is there, missing or wrong, and the bytes a save
// leaves, which are those the window's save left before the value existed,
// written through the core and through the window alike.
#include "QtPrinting.h"
#include "ScriptedPrompter.h"
#include "SettingsFileFixtures.h"

#include "app/ConfigurePage.h"
#include "app/SettingsStore.h"
#include "app/core/CodecOptions.h"
#include "app/core/SettingsFile.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryList.h"
#include "queues/QueuePage.h"
#include "queues/core/JobList.h"
#include "settings/core/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using fixtures::SavedSettingsFile;

// Parses bytes held in memory, so no file on disk is read; "/start/" is the start directory that
// the browser cases expect when a key is missing.
Settings Read(const QByteArray &file, const QString &startDir = QStringLiteral("/start/"))
{
    IniFile ini(QStringLiteral("unused"));
    ini.setContents(file);
    return ReadSettings(ini, startDir);
}

// The choices the fixtures were saved with; `lineBreakDirectory` is a browser
// directory that cannot be stored as it is.
Settings Choices(fixtures::SettingsChoices choices, const QString &lineBreakDirectory)
{
    Settings s;
    EncoderSettings &e = s.encoder;
    // Filled first because both initialisers below read it (at(1) picks the second codec entry)
    // before e is overwritten.
    e.codecItems = CodecOptions::CodecEntries();
    if (choices == fixtures::Chosen) {
        e = {e.codecItems.at(1), e.codecItems, "Mono", " 128 Kbit/s", "Layer III", 5, true, true, true,
             "/music/mp3 out/"};
        // The non-ASCII character checks that the directory is written as UTF-8 bytes.
        s.decoder = {QString::fromUtf8("/music/wäv/"), "raw", 4, false};
        s.converter = {"/var/tmp/", "/music/converted/"};
        s.browsers = {"/usr", "/usr/share", "/"};
        s.filesAtOnce = 2;
    } else {
        // The values a window shows with nothing chosen: placeholder texts, priority -1 and
        // unchecked flags.
        e = {"Choose your codec",
             e.codecItems,
             "Output mode",
             "Output bitrate",
             "MPEG Layer",
             -1,
             false,
             false,
             false,
             "/home/ann/"};
        s.decoder = {"/home/ann/", "", -1, false};
        s.converter = {"/tmp/", "/home/ann/"};
        // The decoder browser holds a directory with a line break, which the fixture's saved bytes
        // expect to be stored empty.
        s.browsers = {"/usr", lineBreakDirectory, "/usr"};
        s.filesAtOnce = 1;
    }
    return s;
}

class SavedSettingsFileBytes : public ::testing::TestWithParam<SavedSettingsFile> {};

// The browsers move the process's current directory; it is put back however
// the test ends.
struct CurrentDirectoryKept {
    ~CurrentDirectoryKept() { QDir::setCurrent(saved); }
    // Initialised when the object is built, before anything moves the current directory; the
    // destructor sets it back.
    const QString saved = QDir::currentPath();
};

} // namespace

TEST_P(SavedSettingsFileBytes, WriteSettingsGivesTheBytesOfEarlierSaves)
{
    const SavedSettingsFile &c = GetParam();
    IniFile ini(QStringLiteral("unused"));
    // Starts from the fixture's bytes, so lines that are not settings must come through the save
    // unchanged.
    ini.setContents(*c.start);
    const Settings choices = Choices(c.choices, QStringLiteral("/x/new\nline"));
    WriteSettings(ini, choices);
    // WriteSettings must reproduce the saved bytes exactly.
    EXPECT_EQ(ini.contents(), c.saved);
    // A second save of the same choices changes nothing.
    WriteSettings(ini, choices);
    EXPECT_EQ(ini.contents(), c.saved);
}

TEST_P(SavedSettingsFileBytes, TheWindowsSaveGivesTheBytesOfEarlierSaves)
{
    const SavedSettingsFile &c = GetParam();
    ScriptedPrompter boxes;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString lineBreakDirectory = temp.path() + "/new\nline";
    ASSERT_TRUE(QDir().mkpath(lineBreakDirectory));
    const QString path = temp.path() + "/config/MFTW.INI";
    // kNoFile is told apart by its address; with no file, the save must make the configuration
    // directory itself.
    if (c.start != &fixtures::kNoFile) {
        ASSERT_TRUE(QDir().mkpath(temp.path() + "/config"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*c.start);
    }
    QByteArray saved;
    {
        // A scope, so the widgets are destroyed and the current directory is put back before the
        // bytes are compared.
        const CurrentDirectoryKept current;
        JobList queues[3];
        QueuePage enc({"*.wav"}, "Start", {}, queues[0]), dec({"*.mp3"}, "Start", {}, queues[1]),
            conv({"*.mp3"}, "Start", {}, queues[2]);
        ConfigurePage page;
        const SettingsControls controls{
            &page, {enc.drive, enc.dirList}, {dec.drive, dec.dirList}, {conv.drive, conv.dirList}, "/"};
        // The choices as the user makes them in the controls.
        const Settings choices = Choices(c.choices, lineBreakDirectory);
        // Only the Chosen choices pick a codec; otherwise the combo box is left as the page builds
        // it.
        if (c.choices == fixtures::Chosen)
            page.Codec->setCurrentIndex(1);
        page.Mode->setEditText(choices.encoder.mode);
        page.Bitrate->setEditText(choices.encoder.bitrate);
        page.Layer->setEditText(choices.encoder.layer);
        page.EncPrio->setCurrentIndex(choices.encoder.priorityIndex);
        page.deletesource->setChecked(choices.encoder.deleteSource);
        page.EncAOW->setChecked(choices.encoder.alwaysOverwrite);
        page.leavesource->setChecked(choices.encoder.leaveInSource);
        page.encout->setText(choices.encoder.outputDir);
        page.decout->setText(choices.decoder.outputDir);
        page.DecPrio->setCurrentIndex(choices.decoder.priorityIndex);
        // findText gives -1 for a format not in the list, as the empty NothingChosen format is,
        // which leaves nothing chosen.
        page.DecOpF->setCurrentIndex(page.DecOpF->findText(choices.decoder.format));
        page.convtmpdir->setText(choices.converter.temporaryDir);
        page.convout->setText(choices.converter.outputDir);
        page.FilesAtOnce->setValue(choices.filesAtOnce);
        // Each browser must reach its directory; the one with a line break exists because it was
        // made in the temporary directory above.
        ASSERT_TRUE(enc.dirList->setDirectory(choices.browsers.encoder));
        ASSERT_TRUE(dec.dirList->setDirectory(choices.browsers.decoder));
        ASSERT_TRUE(conv.dirList->setDirectory(choices.browsers.converter));
        // Writes through the window's own save, which reads every control set above.
        ASSERT_TRUE(SaveSettingsFile(path, controls));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
    }
    QByteArray expected = c.saved;
    // A machine of one core keeps one file at once whatever is chosen.
    if (MostFilesAtOnce() < 2)
        expected.replace("FilesAtOnce=2", "FilesAtOnce=1");
    EXPECT_EQ(saved, expected);
    // No box came up during the save.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SavedSettingsFileBytes, ::testing::ValuesIn(fixtures::kSavedSettingsFiles),
                         [](const auto &info) {
                             // Appends the kind of choices to the fixture's name, so each fixture
                             // gives two instances.
                             return std::string(info.param.name)
                                 + (info.param.choices == fixtures::Chosen ? "Chosen" : "NothingChosen");
                         });

namespace {

// A file, one value read from it (as text) and what it must be.
struct ReadCase {
    const char *name;
    QByteArray file;
    // Turns the one field a case checks into text, so every case compares QStrings.
    std::function<QString(const Settings &)> value;
    QString expected;
};

// Prints a case by its name in GoogleTest messages.
void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

QString Number(int value)
{
    // A bool passed here becomes 0 or 1, so flags read as "0" or "1".
    return QString::number(value);
}

QString Home()
{
    // Default directories end in a separator, so the home path is given one.
    return QDir::homePath() + '/';
}

const auto encoderPriorityOf = [](const Settings &s) { return Number(s.encoder.priorityIndex); };
const auto decoderPriorityOf = [](const Settings &s) { return Number(s.decoder.priorityIndex); };
const auto formatOf = [](const Settings &s) { return s.decoder.format; };
const auto bitrateOf = [](const Settings &s) { return s.encoder.bitrate; };
const auto encoderOutputOf = [](const Settings &s) { return s.encoder.outputDir; };
const auto temporaryDirOf = [](const Settings &s) { return s.converter.temporaryDir; };
const auto encoderBrowserOf = [](const Settings &s) { return s.browsers.encoder; };
const auto filesAtOnceOf = [](const Settings &s) { return Number(s.filesAtOnce); };
const auto deleteSourceOf = [](const Settings &s) { return Number(s.encoder.deleteSource); };

class SettingsFileRead : public ::testing::TestWithParam<ReadCase> {};

} // namespace

TEST_P(SettingsFileRead, GivesTheValueOfTheKeyOrItsDefault)
{
    // Reads the case's bytes with the "/start/" start directory and compares the one field the
    // case picks.
    EXPECT_EQ(GetParam().value(Read(GetParam().file)), GetParam().expected);
}

// Worked examples: the bitrate "  48 Kbit/s" is trimmed to "48 Kbit/s" and given one leading
// blank, and a missing bitrate gives just the blank. [encoder] with LAYER is still read. In the
// encoder priority list, 6 is the last index and 7 gives none (-1); in the decoder's list, 5 is
// already beyond. "0x2" is read as hex 2. Output format 1 is raw and 2 is beyond the list. A
// Delsource under [DECODER] is not the encoder's.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsFileRead,
    ::testing::Values(
        // Missing keys: the defaults.
        ReadCase{"NoCodec", "", [](const Settings &s) { return s.encoder.codec; }, ""},
        ReadCase{"NoBitrate", "", bitrateOf, " "}, ReadCase{"NoEncoderPriority", "", encoderPriorityOf, "3"},
        ReadCase{"NoDecoderPriority", "", decoderPriorityOf, "2"}, ReadCase{"NoFormat", "", formatOf, "wav"},
        ReadCase{"NoEncoderOutput", "", encoderOutputOf, Home()},
        ReadCase{"NoDecoderOutput", "", [](const Settings &s) { return s.decoder.outputDir; }, Home()},
        ReadCase{"NoConverterOutput", "", [](const Settings &s) { return s.converter.outputDir; }, Home()},
        ReadCase{"NoTemporaryDir", "", temporaryDirOf, QDir::tempPath() + '/'},
        ReadCase{"NoBrowser", "", encoderBrowserOf, "/start/"},
        ReadCase{"NoFilesAtOnce", "", filesAtOnceOf, "1"}, ReadCase{"NoFlag", "", deleteSourceOf, "0"},
        ReadCase{"CodecItems", "", [](const Settings &s) { return s.encoder.codecItems.join('|'); },
                 CodecOptions::CodecEntries().join('|')},
        // Texts as stored, trimmed; the bitrate after one blank.
        ReadCase{"Codec", "[ENCODER]\nCodec=  BladeEnc   (c) Valtorren  \n",
                 [](const Settings &s) { return s.encoder.codec; }, "BladeEnc   (c) Valtorren"},
        ReadCase{"Bitrate", "[ENCODER]\nBitrate=  48 Kbit/s\n", bitrateOf, " 48 Kbit/s"},
        ReadCase{"Layer", "[encoder]\nLAYER=Layer II\n", [](const Settings &s) { return s.encoder.layer; },
                 "Layer II"},
        // List choices: an index within the list, else none; no number: the default.
        ReadCase{"LastEncoderPriority", "[ENCODER]\nPriority=6\n", encoderPriorityOf, "6"},
        ReadCase{"HexEncoderPriority", "[ENCODER]\nPriority=0x2\n", encoderPriorityOf, "2"},
        ReadCase{"EncoderPriorityBeyond", "[ENCODER]\nPriority=7\n", encoderPriorityOf, "-1"},
        ReadCase{"EncoderPriorityNone", "[ENCODER]\nPriority=-1\n", encoderPriorityOf, "-1"},
        ReadCase{"EncoderPriorityNoNumber", "[ENCODER]\nPriority=abc\n", encoderPriorityOf, "3"},
        ReadCase{"DecoderPriorityBeyond", "[DECODER]\nPriority=5\n", decoderPriorityOf, "-1"},
        ReadCase{"DecoderPriorityNoNumber", "[DECODER]\nPriority=\n", decoderPriorityOf, "2"},
        ReadCase{"FormatRaw", "[DECODER]\nOutputFormat=1\n", formatOf, "raw"},
        ReadCase{"FormatBeyond", "[DECODER]\nOutputFormat=2\n", formatOf, ""},
        ReadCase{"FormatNone", "[DECODER]\nOutputFormat=-1\n", formatOf, ""},
        ReadCase{"FormatNoNumber", "[DECODER]\nOutputFormat=raw\n", formatOf, "wav"},
        // Directories end in a separator; an empty one is the default.
        ReadCase{"OutputGetsASeparator", "[ENCODER]\nOutput=/music\n", encoderOutputOf, "/music/"},
        ReadCase{"OutputKeepsItsSeparator", "[ENCODER]\nOutput=/music/\n", encoderOutputOf, "/music/"},
        ReadCase{"RootOutput", "[ENCODER]\nOutput=/\n", encoderOutputOf, "/"},
        ReadCase{"EmptyOutput", "[ENCODER]\nOutput=\n", encoderOutputOf, Home()},
        ReadCase{"EmptyTemporaryDir", "[CONVERTER]\nTempDir=\n", temporaryDirOf, QDir::tempPath() + '/'},
        ReadCase{"TemporaryDirTrimmed", "[CONVERTER]\nTempDir=  /t  \n", temporaryDirOf, "/t/"},
        // A browser's directory as stored; empty leaves the browser where it starts.
        ReadCase{"Browser", "[ENCODER]\nDirectories=/music\n", encoderBrowserOf, "/music"},
        ReadCase{"EmptyBrowser", "[ENCODER]\nDirectories=\n", encoderBrowserOf, ""},
        ReadCase{"ConverterBrowser", "[CONVERTER]\nDirectories=/c\n",
                 [](const Settings &s) { return s.browsers.converter; }, "/c"},
        // Flags: any number but 0.
        ReadCase{"FlagTwo", "[ENCODER]\nDelsource=2\n", deleteSourceOf, "1"},
        ReadCase{"FlagNoNumber", "[ENCODER]\nDelsource=yes\n", deleteSourceOf, "0"},
        ReadCase{"LeaveInSource", "[ENCODER]\nLeaveinsource=1\n",
                 [](const Settings &s) { return Number(s.encoder.leaveInSource); }, "1"},
        ReadCase{"AlwaysOverwrite", "[ENCODER]\nAlwaysOverwrite=1\n",
                 [](const Settings &s) { return Number(s.encoder.alwaysOverwrite); }, "1"},
        // The decoder's "Always overwrite" is not kept.
        ReadCase{"NoDecoderAlwaysOverwrite", "[DECODER]\nAlwaysOverwrite=1\n",
                 [](const Settings &s) { return Number(s.decoder.alwaysOverwrite); }, "0"},
        // Files at once within 1 and the cores.
        ReadCase{"FilesAtOnceZero", "[BATCH]\nFilesAtOnce=0\n", filesAtOnceOf, "1"},
        ReadCase{"FilesAtOnceBelow", "[BATCH]\nFilesAtOnce=-4\n", filesAtOnceOf, "1"},
        ReadCase{"FilesAtOnceBeyond", "[BATCH]\nFilesAtOnce=999\n", filesAtOnceOf, Number(MostFilesAtOnce())},
        ReadCase{"FilesAtOnceNoNumber", "[BATCH]\nFilesAtOnce=two\n", filesAtOnceOf, "1"},
        // A key of another section is not the key.
        ReadCase{"OtherSection", "[DECODER]\nDelsource=1\n[ENCODER]\nPriority=1\n", deleteSourceOf, "0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsFileDefaults, AreWhatAFileWithoutKeysGivesAndNameNormalAndWav)
{
    // The defaults for the start directory "/start/".
    const Settings defaults = DefaultSettings(QStringLiteral("/start/"));
    // A comment and an empty [ENCODER] section give no keys, so every value falls back to its
    // default.
    const Settings read = Read(QByteArray("; nothing but a comment\n[ENCODER]\n"));
    // Writing both gives the same file: every stored value is the same.
    IniFile fromDefaults(QStringLiteral("unused")), fromRead(QStringLiteral("unused"));
    WriteSettings(fromDefaults, defaults);
    WriteSettings(fromRead, read);
    // Comparing the written files compares every stored value at once, not field by field.
    EXPECT_EQ(fromDefaults.contents(), fromRead.contents());
    // The default priority index names "Normal" in both lists.
    EXPECT_EQ(CodecOptions::EncoderPriorities().at(defaults.encoder.priorityIndex), "Normal");
    EXPECT_EQ(CodecOptions::DecoderPriorities().at(defaults.decoder.priorityIndex), "Normal");
    EXPECT_EQ(defaults.decoder.format, "wav");
    // A missing browser directory means the start directory.
    EXPECT_EQ(defaults.browsers.decoder, "/start/");
}

TEST(SettingsFileWrite, ADirectoryThatWouldReadBackAsAnotherIsStoredEmpty)
{
    // A line break would split the stored line, and leading or trailing blanks are trimmed on
    // reading, as the read cases show. The last directory is 1 + 1023 = 1024 characters long. Each
    // is expected to be stored empty.
    const QString directories[] = {"/a\nb", " /lead", "/trail ", "/" + QString(1023, 'x')};
    for (const QString &directory : directories) {
        Settings settings = DefaultSettings(QStringLiteral("/start/"));
        // Only the converter browser is changed, so any difference in the file comes from it.
        settings.browsers.converter = directory;
        IniFile ini(QStringLiteral("unused"));
        WriteSettings(ini, settings);
        // Empty on reading back, which leaves the browser where it starts.
        EXPECT_EQ(ReadSettings(ini, QStringLiteral("/start/")).browsers.converter, "")
            << directory.size() << " characters";
        // The written file has the same 25 line breaks for every directory, so none of them adds a
        // line.
        EXPECT_EQ(ini.contents().count('\n'), 25) << ini.contents().constData();
    }
}

TEST(SettingsFileWrite, AFormatNotInTheListIsStoredAsNoChoice)
{
    Settings settings = DefaultSettings(QStringLiteral("/start/"));
    // Both the empty format and one not in the list must be stored as no choice.
    for (const char *format : {"", "mp3"}) {
        settings.decoder.format = format;
        IniFile ini(QStringLiteral("unused"));
        WriteSettings(ini, settings);
        // Checked between two line breaks so that only a whole line with the value -1 matches.
        EXPECT_TRUE(ini.contents().contains("\nOutputFormat=-1\n")) << format;
        // -1 reads back as no format, not the "wav" default that a missing or non-numeric value
        // gives.
        EXPECT_EQ(ReadSettings(ini, QString()).decoder.format, "");
    }
}
