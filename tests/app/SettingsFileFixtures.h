/*
 * Pairs each starting settings file with a choice set and the bytes expected after saving over it,
 * for a parameterised test to replay. Each kSavedSettingsFiles entry points at one of the start
 * arrays and names a SettingsChoices value, and its saved bytes are the whole file to compare
 * with. Together the rows show that foreign lines, comments, sections and blank lines stay where
 * they were, that line ends and byte-order mark follow the start, and that sections and keys the
 * start lacked are added.
 */
#pragma once

// Settings files as the window wrote them before the settings were read and
// written through one Settings value: for each file a save starts from and
// each of two sets of choices, the bytes the save left. They were made by
// that version's own save, so a test that compares with them shows that the
// file's keys, their order, the hand-written lines, the byte-order mark and
// the line ends are what they were.
//
// The choices:
// - Chosen: codec "BladeEnc   (c) Valtorren", mode "Mono", bitrate " 128 Kbit/s",
//   layer "Layer III", delete source, always overwrite and leave in source on,
//   encoder output "/music/mp3 out/", encoder priority 5, decoder output
//   "/music/wäv/", decoder priority 4, format "raw", converter
//   temporary "/var/tmp/" and output "/music/converted/", browsers "/usr",
//   "/usr/share" and "/", two files at once;
// - NothingChosen: the Configure page's design texts, no list chosen, every
//   flag off, outputs "/home/ann/", temporary "/tmp/", browsers "/usr", a
//   directory whose name holds a line break (stored empty) and "/usr", one
//   file at once.

#include <QByteArray>

namespace fixtures {

// The settings files a save starts from.
inline const QByteArray kNoFile;
// A start with a UTF-8 byte-order mark and CRLF ends. The expected bytes keep the mark, the
// comment, the foreign [MyOwn] section and the padded '  [encoder]  ' header as written. The '
// CODEC =  old one  ' and 'mode=Stereo' lines are rewritten in place as 'Codec=' and 'Mode=', so
// section and key names match without regard to case or surrounding spaces. Missing encoder keys
// follow Mode, the section's last key line, and Priority=1 in [DECODER] changes in place. The
// second [ENCODER] section is left alone, and its unterminated last line gains CRLF before the
// missing sections are appended.
inline const QByteArray kHandWritten(
    "\xEF\xBB\xBF; my own notes\r\n[MyOwn]\r\nKey=Value\r\n\r\n  [encoder]  \r\n  CODEC =  old one  \r\n"
    "a line without equals\r\nMyKey=kept\r\nmode=Stereo\r\n\r\n[DECODER]\r\nPriority=1\r\n\r\n"
    "[ENCODER]\r\nLayer=a duplicated section\r\n; last line without an end");
// LF ends, no blank line between [BATCH] and [CONVERTER], two blank lines after [CONVERTER], and a
// [DECODER] that holds only a comment. In the expected bytes the present values change in place
// and OwnKey stays. The missing CONVERTER keys go after OwnKey and before the blank lines, and the
// DECODER keys go after the comment. [ENCODER], absent from the start, is appended last after one
// blank line, with none after it, and the existing sections keep their order and spacing.
inline const QByteArray kPartial(
    "[BATCH]\nFilesAtOnce=9\n[CONVERTER]\nTempDir=/old/tmp\nOwnKey=own\n\n\n[DECODER]\n; only a comment\n");
// Lone CR ends and no trailing blank line. The save writes CR after every line, replaces Codec=x
// in place and puts the missing ENCODER keys after the '; note' comment.
inline const QByteArray kCrOnly("[ENCODER]\rCodec=x\r; note\r");

// Names the choice set a row was saved with. NothingChosen writes the Configure page's design
// texts for the text keys and -1 for Priority and OutputFormat.
enum SettingsChoices { NothingChosen, Chosen };

struct SavedSettingsFile {
    // Two rows share each name, so a row is told apart by name and choices together.
    const char *name; // the file a save starts from
    // One of the start arrays above. kNoFile is empty, and its rows expect LF ends, no byte-order
    // mark, and the sections in ENCODER, DECODER, CONVERTER, BATCH order with a blank line between
    // them.
    const QByteArray *start;
    SettingsChoices choices;
    // The whole expected file, in the start's line ending. The decoder output '/music/wäv/'
    // appears as its UTF-8 bytes.
    QByteArray saved;
};

// Eight rows: each of the four starts with NothingChosen, then Chosen. A key that already exists
// changes only its value line. Keys the start lacked are written in the order Codec, Mode,
// Bitrate, Layer, Delsource, AlwaysOverwrite, Output, Priority, Directories, Leaveinsource for
// ENCODER, and Output, Priority, OutputFormat, Directories for DECODER, with any that already
// exist skipped. Each appended section is preceded by one blank line.
inline const SavedSettingsFile kSavedSettingsFiles[] = {
    {"None", &kNoFile, NothingChosen,
     QByteArray("[ENCODER]\n"
                "Codec=Choose your codec\n"
                "Mode=Output mode\n"
                "Bitrate=Output bitrate\n"
                "Layer=MPEG Layer\n"
                "Delsource=0\n"
                "AlwaysOverwrite=0\n"
                "Output=/home/ann/\n"
                "Priority=-1\n"
                "Directories=/usr\n"
                "Leaveinsource=0\n"
                "\n"
                "[DECODER]\n"
                "Output=/home/ann/\n"
                "Priority=-1\n"
                "OutputFormat=-1\n"
                "Directories=\n"
                "\n"
                "[CONVERTER]\n"
                "TempDir=/tmp/\n"
                "OutDir=/home/ann/\n"
                "Directories=/usr\n"
                "\n"
                "[BATCH]\n"
                "FilesAtOnce=1\n")},
    {"None", &kNoFile, Chosen,
     QByteArray("[ENCODER]\n"
                "Codec=BladeEnc   (c) Valtorren\n"
                "Mode=Mono\n"
                "Bitrate= 128 Kbit/s\n"
                "Layer=Layer III\n"
                "Delsource=1\n"
                "AlwaysOverwrite=1\n"
                "Output=/music/mp3 out/\n"
                "Priority=5\n"
                "Directories=/usr\n"
                "Leaveinsource=1\n"
                "\n"
                "[DECODER]\n"
                "Output=/music/w\xC3"
                "\xA4"
                "v/\n"
                "Priority=4\n"
                "OutputFormat=1\n"
                "Directories=/usr/share\n"
                "\n"
                "[CONVERTER]\n"
                "TempDir=/var/tmp/\n"
                "OutDir=/music/converted/\n"
                "Directories=/\n"
                "\n"
                "[BATCH]\n"
                "FilesAtOnce=2\n")},
    {"HandWritten", &kHandWritten, NothingChosen,
     QByteArray("\xEF"
                "\xBB"
                "\xBF"
                "; my own notes\r\n"
                "[MyOwn]\r\n"
                "Key=Value\r\n"
                "\r\n"
                "  [encoder]  \r\n"
                "Codec=Choose your codec\r\n"
                "a line without equals\r\n"
                "MyKey=kept\r\n"
                "Mode=Output mode\r\n"
                "Bitrate=Output bitrate\r\n"
                "Layer=MPEG Layer\r\n"
                "Delsource=0\r\n"
                "AlwaysOverwrite=0\r\n"
                "Output=/home/ann/\r\n"
                "Priority=-1\r\n"
                "Directories=/usr\r\n"
                "Leaveinsource=0\r\n"
                "\r\n"
                "[DECODER]\r\n"
                "Priority=-1\r\n"
                "Output=/home/ann/\r\n"
                "OutputFormat=-1\r\n"
                "Directories=\r\n"
                "\r\n"
                "[ENCODER]\r\n"
                "Layer=a duplicated section\r\n"
                "; last line without an end\r\n"
                "\r\n"
                "[CONVERTER]\r\n"
                "TempDir=/tmp/\r\n"
                "OutDir=/home/ann/\r\n"
                "Directories=/usr\r\n"
                "\r\n"
                "[BATCH]\r\n"
                "FilesAtOnce=1\r\n")},
    {"HandWritten", &kHandWritten, Chosen,
     QByteArray("\xEF"
                "\xBB"
                "\xBF"
                "; my own notes\r\n"
                "[MyOwn]\r\n"
                "Key=Value\r\n"
                "\r\n"
                "  [encoder]  \r\n"
                "Codec=BladeEnc   (c) Valtorren\r\n"
                "a line without equals\r\n"
                "MyKey=kept\r\n"
                "Mode=Mono\r\n"
                "Bitrate= 128 Kbit/s\r\n"
                "Layer=Layer III\r\n"
                "Delsource=1\r\n"
                "AlwaysOverwrite=1\r\n"
                "Output=/music/mp3 out/\r\n"
                "Priority=5\r\n"
                "Directories=/usr\r\n"
                "Leaveinsource=1\r\n"
                "\r\n"
                "[DECODER]\r\n"
                "Priority=4\r\n"
                "Output=/music/w\xC3"
                "\xA4"
                "v/\r\n"
                "OutputFormat=1\r\n"
                "Directories=/usr/share\r\n"
                "\r\n"
                "[ENCODER]\r\n"
                "Layer=a duplicated section\r\n"
                "; last line without an end\r\n"
                "\r\n"
                "[CONVERTER]\r\n"
                "TempDir=/var/tmp/\r\n"
                "OutDir=/music/converted/\r\n"
                "Directories=/\r\n"
                "\r\n"
                "[BATCH]\r\n"
                "FilesAtOnce=2\r\n")},
    {"Partial", &kPartial, NothingChosen,
     QByteArray("[BATCH]\n"
                "FilesAtOnce=1\n"
                "[CONVERTER]\n"
                "TempDir=/tmp/\n"
                "OwnKey=own\n"
                "OutDir=/home/ann/\n"
                "Directories=/usr\n"
                "\n"
                "\n"
                "[DECODER]\n"
                "; only a comment\n"
                "Output=/home/ann/\n"
                "Priority=-1\n"
                "OutputFormat=-1\n"
                "Directories=\n"
                "\n"
                "[ENCODER]\n"
                "Codec=Choose your codec\n"
                "Mode=Output mode\n"
                "Bitrate=Output bitrate\n"
                "Layer=MPEG Layer\n"
                "Delsource=0\n"
                "AlwaysOverwrite=0\n"
                "Output=/home/ann/\n"
                "Priority=-1\n"
                "Directories=/usr\n"
                "Leaveinsource=0\n")},
    {"Partial", &kPartial, Chosen,
     QByteArray("[BATCH]\n"
                "FilesAtOnce=2\n"
                "[CONVERTER]\n"
                "TempDir=/var/tmp/\n"
                "OwnKey=own\n"
                "OutDir=/music/converted/\n"
                "Directories=/\n"
                "\n"
                "\n"
                "[DECODER]\n"
                "; only a comment\n"
                "Output=/music/w\xC3"
                "\xA4"
                "v/\n"
                "Priority=4\n"
                "OutputFormat=1\n"
                "Directories=/usr/share\n"
                "\n"
                "[ENCODER]\n"
                "Codec=BladeEnc   (c) Valtorren\n"
                "Mode=Mono\n"
                "Bitrate= 128 Kbit/s\n"
                "Layer=Layer III\n"
                "Delsource=1\n"
                "AlwaysOverwrite=1\n"
                "Output=/music/mp3 out/\n"
                "Priority=5\n"
                "Directories=/usr\n"
                "Leaveinsource=1\n")},
    {"CrOnly", &kCrOnly, NothingChosen,
     QByteArray("[ENCODER]\r"
                "Codec=Choose your codec\r"
                "; note\r"
                "Mode=Output mode\r"
                "Bitrate=Output bitrate\r"
                "Layer=MPEG Layer\r"
                "Delsource=0\r"
                "AlwaysOverwrite=0\r"
                "Output=/home/ann/\r"
                "Priority=-1\r"
                "Directories=/usr\r"
                "Leaveinsource=0\r"
                "\r"
                "[DECODER]\r"
                "Output=/home/ann/\r"
                "Priority=-1\r"
                "OutputFormat=-1\r"
                "Directories=\r"
                "\r"
                "[CONVERTER]\r"
                "TempDir=/tmp/\r"
                "OutDir=/home/ann/\r"
                "Directories=/usr\r"
                "\r"
                "[BATCH]\r"
                "FilesAtOnce=1\r")},
    {"CrOnly", &kCrOnly, Chosen,
     QByteArray("[ENCODER]\r"
                "Codec=BladeEnc   (c) Valtorren\r"
                "; note\r"
                "Mode=Mono\r"
                "Bitrate= 128 Kbit/s\r"
                "Layer=Layer III\r"
                "Delsource=1\r"
                "AlwaysOverwrite=1\r"
                "Output=/music/mp3 out/\r"
                "Priority=5\r"
                "Directories=/usr\r"
                "Leaveinsource=1\r"
                "\r"
                "[DECODER]\r"
                "Output=/music/w\xC3"
                "\xA4"
                "v/\r"
                "Priority=4\r"
                "OutputFormat=1\r"
                "Directories=/usr/share\r"
                "\r"
                "[CONVERTER]\r"
                "TempDir=/var/tmp/\r"
                "OutDir=/music/converted/\r"
                "Directories=/\r"
                "\r"
                "[BATCH]\r"
                "FilesAtOnce=2\r")},
};

} // namespace fixtures
