#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "queues/core/RemoveRows.h"

// The tag fields that one queued file carries until its MP3 file is written.
// Tag texts are raw bytes (NUL bytes kept); they may be longer than the tag
// fields and are cut only when written.
struct PendingTagEntry {
    QString sourcePath;
    QByteArray album;
    QByteArray artist;
    QByteArray title;
    QByteArray comment;
    int genre = 12; // 0 to 255 from a tag, -1 when the editor stored no genre
    QByteArray year;
};

// The pending tag entries of one queue, index-aligned with its JobList:
// entry i belongs to queue entry i.
class PendingTagSet {
public:
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const PendingTagEntry &at(int index) const { return entries_.at(index); }
    PendingTagEntry &operator[](int index) { return entries_[index]; }

    void append(PendingTagEntry entry) { entries_.append(std::move(entry)); }
    void removeAt(int index) { entries_.removeAt(index); }
    // Deletes the entries at the given rows (ascending, each once, all within
    // the set) in one pass.
    void removeRows(const QList<int> &ascendingRows) { RemoveRowsInOnePass(entries_, ascendingRows); }
    void removeFirst() { entries_.removeFirst(); }

private:
    QList<PendingTagEntry> entries_;
};
