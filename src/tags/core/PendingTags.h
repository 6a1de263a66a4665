#pragma once

#include "tags/core/Id3v1File.h"
#include "tags/core/PendingTagSet.h"
#include "tags/core/TagWriter.h"

#include <QString>

// Gathering and writing the pending tag fields of the encode and convert queues.
//
// The main window owns two sets, one aligned with the encode queue and one with
// the convert queue, and one Id3v1File that reads the convert queue's tags and
// that its tag writer (tags/core/Id3v1TagWriter.h) writes through. Every way
// a file joins one of those queues (the add button, a double-click in the
// browser, a drop) calls the matching Add function right after the queue took
// the new entry; every removal from the queue removes the same index from the
// set. Those two steps keep the set exactly as long as its queue, also when a
// tag cannot be read or written.
//
// The batches write a file's entry through a TagWriter (tags/core/TagWriter.h)
// into each new MP3 file while it is still staged, before it is published
// under its final name, and drop the entry as the queue entry leaves.

// The comment that a queued file gets when its source has none.
extern const QByteArray DefaultTagComment; // "Encoded with MF's Tonewright"

// Appends the entry of the encode queue's newest file (a WAV) to the set: fields
// parsed from its name "(artist) title.wav" (artist empty without the
// parentheses, the title cut to 30 characters, the artist kept whole), the
// default comment, genre 12 and the year. Names become bytes as Latin-1, one
// "?" for each character outside it.
void AddEncodePendingTags(PendingTagSet &set, const QString &fullPath); // year from the system clock
void AddEncodePendingTags(PendingTagSet &set, const QString &fullPath, int year); // testable form

// Appends the entry of the convert queue's newest file (an MP3): fields read
// from its tag through `tag`. A file without a tag, or one that cannot be read,
// gets its own name as title, genre 12 and the default comment; an empty
// comment is replaced by the default. Always appends exactly one entry.
void AddConvertPendingTags(PendingTagSet &set, Id3v1File &tag, const QString &fullPath);

// Writes `entry` into `file` through `writer`. A write that fails is shown in
// an error box, the writer's text (it names `shownAs`, the file's final path,
// and the reason). True when the tag was written.
bool WritePendingEntry(const PendingTagEntry &entry, TagWriter &writer, const QString &file,
                       const QString &shownAs);

// Writes entry 0 through `writer` into outputDirectory + OutputFileName(entry
// 0 path, "mp3") and removes entry 0, whether or not the write succeeds. A
// write that fails (no such file, read-only, disk full) is shown in an error
// box naming the file and the reason. True when the tag was written. Does
// nothing on an empty set.
bool WritePendingTags(PendingTagSet &set, TagWriter &writer, const QString &outputDirectory);

// The genre byte of a pending genre number: taken modulo 256, so -1 gives 255.
std::uint8_t GenreByte(int genre);
