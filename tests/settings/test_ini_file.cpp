/*
 * Tests IniFile, which parses settings text given by setContents or load and edits it in place
 * through its write calls, against hand-edited text, raw bytes and real files. Reads match section
 * and key without regard to case and fall back to the default passed in. Writes replace the first
 * matching line, add a key after the section's last line, or add a new section at the end, leaving
 * every other byte as it was. The byte-order mark and line-end tests are parameterised over whole
 * files, and the save tests use a temporary directory.
 */
#include "QtPrinting.h"

#include "settings/core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A settings file as a user might leave it after editing it by hand.
const QByteArray kHandEdited = "; my own notes, kept\n"
                               "[Other]\n"
                               "Codec=not this one\n"
                               "\n"
                               "  [encoder]  \n"
                               "  CODEC =  BladeEnc   (c) Valtorren  \n"
                               "Mode=Joint Stereo\n"
                               "Bitrate=  48 Kbit/s\n"
                               "a line without equals sign\n"
                               "Priority=0x3\n"
                               "Delsource=2\n"
                               "AlwaysOverwrite=0\n"
                               "Hex=0X1f\n"
                               "Short=0x\n"
                               "Minus=-1\n"
                               "Junk=12abc\n"
                               "BadHex=0xZZ\n"
                               "Spaced = 7 \n"
                               "Empty=\n"
                               "Dir=/home/ann/My \"Music\" ünï\n"
                               "Mode=a second Mode is ignored\n"
                               "\n"
                               "[Encoder]\n"
                               "Layer=a duplicated section is ignored\n"
                               "[DECODER]\n"
                               "OutputFormat=-5\n"
                               "Priority=99\n";

// Builds an IniFile from kHandEdited without touching disk; the path is only stored, since no test
// loads or saves an object made here.
IniFile HandEdited()
{
    IniFile ini("unused");
    ini.setContents(kHandEdited);
    return ini;
}

} // namespace

TEST(IniFileRead, TextValues)
{
    const IniFile ini = HandEdited();
    struct Case {
        const char *section;
        const char *key;
        QString expected;
    };
    // Blanks around the header, key and value are trimmed but inner runs are kept, so the CODEC
    // line reads with its three inner blanks. Layer sits only under the second, duplicated Encoder
    // header, so the default comes back, as it does for a key missing from a section that exists.
    const Case cases[] = {
        {"ENCODER", "Codec", "BladeEnc   (c) Valtorren"},
        {"Encoder", "mode", "Joint Stereo"},
        {"ENCODER", "Bitrate", "48 Kbit/s"},
        {"ENCODER", "Empty", ""},
        {"ENCODER", "Dir", QString::fromUtf8("/home/ann/My \"Music\" ünï")},
        {"ENCODER", "Layer", "default"},
        {"encoder", "Missing", "default"},
        {"OTHER", "codec", "not this one"},
        {"NoSection", "Codec", "default"},
        {"DECODER", "Codec", "default"},
    };
    // The streamed section and key name the failing case, since all cases share one assertion.
    for (const Case &c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected) << c.section << " " << c.key;
}

TEST(IniFileRead, IntegerAndBooleanValues)
{
    const IniFile ini = HandEdited();
    struct Case {
        const char *section;
        const char *key;
        int expected;
    };
    // 0x3 and 0X1f read as hex (3 and 31), and " 7 " reads as 7. A bare "0x", "12abc", "0xZZ", an
    // empty value and plain text all give the default 42.
    const Case cases[] = {
        {"ENCODER", "Priority", 3}, {"ENCODER", "Hex", 31},          {"ENCODER", "Short", 42},
        {"ENCODER", "Minus", -1},   {"ENCODER", "Junk", 42},         {"ENCODER", "BadHex", 42},
        {"ENCODER", "Spaced", 7},   {"ENCODER", "Empty", 42},        {"ENCODER", "Missing", 42},
        {"ENCODER", "Mode", 42},    {"DECODER", "OutputFormat", -5}, {"DECODER", "Priority", 99},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.readInteger(c.section, c.key, 42), c.expected) << c.section << " " << c.key;

    // Any nonzero integer reads as true (2 and -1), and 0 reads as false. Junk is no integer, so
    // the default false comes back.
    EXPECT_TRUE(ini.readBool("ENCODER", "Delsource", false));
    EXPECT_FALSE(ini.readBool("ENCODER", "AlwaysOverwrite", true));
    EXPECT_TRUE(ini.readBool("ENCODER", "Minus", false));
    EXPECT_FALSE(ini.readBool("ENCODER", "Missing", false));
    EXPECT_FALSE(ini.readBool("ENCODER", "Junk", false));
}

// A value or name that begins with U+FEFF keeps it: only the file's own
// byte-order mark, at the very start of the file, is no part of the text.
TEST(IniFileRead, ALeadingZeroWidthNoBreakSpaceIsPartOfTheValue)
{
    const QString value = QString(QChar(0xFEFF)) + QStringLiteral("Mf98Enc");
    const QString key = QString(QChar(0xFEFF)) + QStringLiteral("Codec");
    IniFile ini("unused");
    // The file starts with a UTF-8 mark, and Other's value also starts with the encoded U+FEFF;
    // only the first is dropped on reading.
    ini.setContents("\xEF\xBB\xBF[ENCODER]\nOther=\xEF\xBB\xBFx\n");
    EXPECT_EQ(ini.readString("ENCODER", "Other", {}), QString(QChar(0xFEFF)) + QStringLiteral("x"));
    ini.writeString("ENCODER", key, value);
    EXPECT_EQ(ini.readString("ENCODER", key, {}), value);
    // The key written with a leading U+FEFF is a different key from Codec, so Codec is still
    // missing.
    EXPECT_EQ(ini.readString("ENCODER", "Codec", "default"), "default");

    IniFile again("unused");
    // Feeding the written text to a fresh object shows the mark inside the key survives the text
    // form, not just the in-memory state.
    again.setContents(ini.contents());
    EXPECT_EQ(again.readString("ENCODER", key, {}), value);
}

TEST(IniFileRead, ValuesAreCutAt1023Characters)
{
    IniFile ini("unused");
    const QByteArray huge(1024 * 1024, 'x');
    // Long has two leading blanks, 1 MiB of 'x' and two trailing blanks; it reads as exactly 1023
    // 'x'. Short, at exactly 1023 characters, is kept whole.
    ini.setContents("[S]\nLong=  " + huge + "  \nShort=" + QByteArray(1023, 'y') + "\n");
    EXPECT_EQ(ini.readString("S", "Long", {}), QString(1023, 'x'));
    EXPECT_EQ(ini.readString("S", "Short", {}), QString(1023, 'y'));
}

TEST(IniFileRead, GarbageGivesDefaultsWithoutHarm)
{
    QByteArray garbage;
    // Because 37 is odd, (i*37+11) mod 256 takes each of the 256 byte values once per 256 steps,
    // so the 4096 bytes hold every byte value sixteen times, NUL, CR and LF included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 37 + 11) % 256));
    IniFile ini("unused");
    // The newline before the header makes sure [ENCODER] starts its own line after the garbage's
    // last byte.
    ini.setContents(garbage + "\n[ENCODER]\nCodec=ok\n" + garbage);
    EXPECT_EQ(ini.readString("ENCODER", "Codec", "d"), "ok");
    EXPECT_EQ(ini.readInteger("DECODER", "Priority", 2), 2);
    // DECODER is missing, so this write adds a new section at the end, after the trailing garbage.
    ini.writeInteger("DECODER", "Priority", 1);
    // Every byte of the other lines survives.
    EXPECT_TRUE(ini.contents().startsWith(garbage));
    EXPECT_EQ(ini.readInteger("DECODER", "Priority", 2), 1);
}

TEST(IniFileWrite, ReplacesInPlaceAppendsKeysAndSectionsAndKeepsOtherLines)
{
    IniFile ini = HandEdited();
    // The match ignores case, but the replaced line is rewritten with the key as given ("codec")
    // and no blanks around '='.
    ini.writeString("Encoder", "codec", "Mf98Enc   (c) Marrowfield");
    ini.writeInteger("encoder", "Priority", -1);
    // The value's leading blank is written as given. The new key lands after the first ENCODER
    // section's last line, before the blank line, not under the duplicated header.
    ini.writeString("ENCODER", "New", " 128 Kbit/s");
    ini.writeBool("DECODER", "Flag", true);
    ini.writeString("CONVERTER", "OutDir", "/out/");
    // The line feed inside the value is written as a blank, so the value cannot start a line of
    // its own.
    ini.writeString("CONVERTER", "TempDir", "/tmp/\nx");

    // The expected text is the original with only the changed lines swapped, which proves that
    // comments, junk lines and duplicates are left byte for byte.
    QByteArray expected = kHandEdited;
    expected.replace("  CODEC =  BladeEnc   (c) Valtorren  \n", "codec=Mf98Enc   (c) Marrowfield\n");
    expected.replace("Priority=0x3\n", "Priority=-1\n");
    expected.replace("Mode=a second Mode is ignored\n", "Mode=a second Mode is ignored\nNew= 128 Kbit/s\n");
    // Flag follows DECODER's last line, and the new section is set off by a blank line; true is
    // written as 1.
    expected += "Flag=1\n\n[CONVERTER]\nOutDir=/out/\nTempDir=/tmp/ x\n";
    EXPECT_EQ(ini.contents(), expected);
    EXPECT_EQ(ini.readString("ENCODER", "Codec", {}), "Mf98Enc   (c) Marrowfield");
}

TEST(IniFileWrite, StartsAnEmptyFileAndKeepsCrLfLineEnds)
{
    IniFile empty("unused");
    empty.writeString("ENCODER", "Codec", "x");
    empty.writeBool("ENCODER", "Delsource", false);
    // An empty file gets the header with no blank line before it, and false is written as 0.
    EXPECT_EQ(empty.contents(), "[ENCODER]\nCodec=x\nDelsource=0\n");

    IniFile crlf("unused");
    crlf.setContents("[A]\r\nK=1\r\nlast line without end");
    crlf.writeInteger("A", "K", 2);
    // The replaced line keeps its CR LF, and the last line still has no line end after the write.
    EXPECT_EQ(crlf.contents(), "[A]\r\nK=2\r\nlast line without end");
}

TEST(IniFileSave, CreatesTheDirectoryAndWritesAtomically)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/deeper/Tonewright/MFTW.INI";
    IniFile ini(path);
    // Nothing exists at the path yet, so load reports false; save must create both missing
    // directories.
    EXPECT_FALSE(ini.load());
    ini.writeString("ENCODER", "Codec", "x");
    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();

    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.contents(), "[ENCODER]\nCodec=x\n");
    // No temporary file left behind.
    EXPECT_EQ(QDir(temp.path() + "/deeper/Tonewright").entryList(QDir::Files), QStringList{"MFTW.INI"});
}

TEST(IniFileSave, AFailedSaveLeavesTheOldFileUntouched)
{
    QTemporaryDir temp;
    // A file name so long that no temporary file can be made beside it.
    const QString path = temp.path() + "/" + QString(250, 'n');
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[ENCODER]\nCodec=old\n");
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeString("ENCODER", "Codec", "new");
    QString error;
    // Save must report failure with a reason rather than truncate the old file first.
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "[ENCODER]\nCodec=old\n");

    // A directory that cannot be made: its parent is a file.
    IniFile blocked(path + "/sub/MFTW.INI");
    blocked.writeString("A", "B", "C");
    // Save also works without an error pointer and still returns false.
    EXPECT_FALSE(blocked.save());
}

// A file that begins with a UTF-8 byte-order mark: the mark is no part of the
// first section's header, and writing the values it already holds gives the
// file back byte for byte, mark included.
struct MarkCase {
    const char *name;
    QByteArray file;
    const char *section; // the first section
    const char *key;     // its key
    const char *value;   // and value
    // gtest prints a parameter through PrintTo, so failures show the case name instead of raw
    // bytes.
    friend void PrintTo(const MarkCase &c, std::ostream *out) { *out << c.name; }
};

class IniFileByteOrderMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(IniFileByteOrderMark, IsSkippedWhenReadingAndKeptWhenWriting)
{
    const MarkCase &c = GetParam();
    IniFile ini("unused");
    ini.setContents(c.file);
    // The mark before the header must not stop the first section from being found.
    EXPECT_EQ(ini.readString(c.section, c.key, "default"), QString::fromUtf8(c.value));

    ini.writeString(c.section, c.key, QString::fromUtf8(c.value));
    // Rewriting the value already held must give the same bytes back, mark and line ends included.
    EXPECT_EQ(ini.contents(), c.file);

    ini.writeString(c.section, c.key, "changed");
    const QByteArray changed = ini.contents();
    EXPECT_TRUE(changed.startsWith("\xEF\xBB\xBF")) << changed.toStdString();
    // After a real change there is still exactly one header for the section, matched
    // case-insensitively, and the one mark still leads the file.
    EXPECT_EQ(changed.toUpper().count(QByteArray("[") + c.section + "]"), 1) << changed.toStdString();
    EXPECT_EQ(changed.count("\xEF\xBB\xBF"), 1);
}

// The cases cover LF, CR LF with a second section, blanks before a lower-case header, and a last
// line without an end.
INSTANTIATE_TEST_SUITE_P(
    Files, IniFileByteOrderMark,
    ::testing::Values(MarkCase{"Lf", "\xEF\xBB\xBF[ENCODER]\nCodec=BladeEnc   (c) Valtorren\nMode=Mono\n",
                               "ENCODER", "Codec", "BladeEnc   (c) Valtorren"},
                      MarkCase{"CrLf", "\xEF\xBB\xBF[ENCODER]\r\nPriority=6\r\n[DECODER]\r\nPriority=1\r\n",
                               "ENCODER", "Priority", "6"},
                      MarkCase{"BlanksBeforeTheHeader", "\xEF\xBB\xBF  [encoder]\nOutput=/home/ann/ünï/\n",
                               "ENCODER", "Output", "/home/ann/ünï/"},
                      MarkCase{"NoLastLineEnd", "\xEF\xBB\xBF[CONVERTER]\nTempDir=/tmp/", "CONVERTER",
                               "TempDir", "/tmp/"}));

TEST(IniFileByteOrderMark, ALoadAndSaveThatChangesNothingKeepsTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("MFTW.INI");
    const QByteArray bytes = "\xEF\xBB\xBF[ENCODER]\r\nCodec=Mf98Enc   (c) Marrowfield\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    // The section and key are given in a different case from the file, yet the line is rewritten
    // exactly as it stood.
    ini.writeString("Encoder", "Codec", ini.readString("ENCODER", "CODEC", ""));
    ASSERT_TRUE(ini.save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

// A file edited by hand keeps the line ends it was given: each line its own
// (LF, CR LF or a CR alone, mixed as they come), a file whose lines end in a
// CR alone is read line by line, and a line written anew ends as the file's
// first line does.
struct LineEndCase {
    const char *name;
    QByteArray file;
    const char *section; // a key the file holds
    const char *key;
    const char *value;        // and its value
    const char *writeSection; // the key then written
    const char *writeKey;
    const char *writeValue;
    QByteArray expected; // the file after that write
    friend void PrintTo(const LineEndCase &c, std::ostream *out) { *out << c.name; }
};

class IniFileLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(IniFileLineEnds, EachLineKeepsItsOwnEndAndNewLinesEndAsTheFileDoes)
{
    const LineEndCase &c = GetParam();
    IniFile ini("unused");
    ini.setContents(c.file);
    // setContents followed by contents gives the bytes back unchanged, before any write.
    EXPECT_EQ(ini.contents(), c.file);
    EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.value);
    ini.writeString(c.writeSection, c.writeKey, c.writeValue);
    EXPECT_EQ(ini.contents(), c.expected);
    EXPECT_EQ(ini.readString(c.writeSection, c.writeKey, "default"), c.writeValue);
    EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.value);
}

// In CrCrLf, "[A]\r" ends in CR and "\r\n" is an empty line, so L=9 goes after K=1 ending in CR,
// the first line's end. When the last line has no end, that line gets the first line's end and the
// new key is left without one; a new section instead ends every line it adds.
INSTANTIATE_TEST_SUITE_P(
    Files, IniFileLineEnds,
    ::testing::Values(
        LineEndCase{"TrailingCrKept", "[A]\nK=1\nL=2\r", "A", "L", "2", "A", "K", "3", "[A]\nK=3\nL=2\r"},
        LineEndCase{"OneCrLfAmongLfLines", "[A]\nK=1\nL=2\r\nM=3\n", "A", "M", "3", "A", "K", "4",
                    "[A]\nK=4\nL=2\r\nM=3\n"},
        LineEndCase{"CrOnlyLinesReadOneByOne", "[A]\rK=1\rL=2\r", "A", "L", "2", "A", "N", "5",
                    "[A]\rK=1\rL=2\rN=5\r"},
        LineEndCase{"CrOnlyNewSection", "[A]\rK=1\r", "A", "K", "1", "B", "K", "6", "[A]\rK=1\r\r[B]\rK=6\r"},
        LineEndCase{"MixedNewKeyAfterALastLineWithoutEnd", "[A]\r\nK=1\nL=2", "A", "L", "2", "A", "M", "7",
                    "[A]\r\nK=1\nL=2\r\nM=7"},
        LineEndCase{"MixedNewSectionTakesTheFirstLinesEnd", "[A]\r\nK=1\nx", "A", "K", "1", "B", "K", "8",
                    "[A]\r\nK=1\nx\r\n\r\n[B]\r\nK=8\r\n"},
        LineEndCase{"CrCrLfIsAnEmptyLineBetween", "[A]\r\r\nK=1\r\r\n", "A", "K", "1", "A", "L", "9",
                    "[A]\r\r\nK=1\rL=9\r\r\n"}));
