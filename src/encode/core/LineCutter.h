#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Cuts an encoder's output byte stream into lines as it arrives in reads of
// any size. CR, LF and the pair CR LF each end a line (also when the pair is
// split between two reads), so LF CR and CR CR enclose an empty line; empty
// lines are dropped. The bytes after the last line end are kept for the next
// read; an unfinished line at the end of the stream is never returned.
//
// Memory stays bounded: of a line that does not end, only the first
// MaxLineBytes bytes are kept; the rest of it is skipped up to its line end,
// and the line is returned cut to that length.
class LineCutter {
public:
    static constexpr qsizetype MaxLineBytes = 64 * 1024;

    // Adds the bytes of one read and appends each line it completes to lines.
    void feed(const char *data, qsizetype size, QByteArrayList &lines);
    void feed(const QByteArray &bytes, QByteArrayList &lines)
    {
        feed(bytes.constData(), bytes.size(), lines);
    }

    // The unfinished line kept so far (at most MaxLineBytes bytes).
    const QByteArray &pending() const { return pending_; }
    void clear();

private:
    void append(const char *data, qsizetype size); // keeps at most MaxLineBytes

    QByteArray pending_;
};
