/*
 * Builds pending tag entries for the encode and convert queues, and writes the first entry of a
 * set into its output file. Encode entries are parsed from the WAV file's name, and convert
 * entries are read from the source MP3's tag through the shared component. Writing goes through a
 * TagWriter, and a failure is shown through the prompter.
 */
#include "tags/core/PendingTags.h"

#include "files/core/PathHelpers.h"
#include "tags/core/TagText.h"
#include "ui/core/Prompter.h"

#include <QDate>

const QByteArray DefaultTagComment("Encoded with MF's Tonewright");

namespace {
constexpr int kTitleChars = 30;

bool IsNameSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_');
}
} // namespace

void AddEncodePendingTags(PendingTagSet &set, const QString &fullPath)
{
    AddEncodePendingTags(set, fullPath, QDate::currentDate().year());
}

void AddEncodePendingTags(PendingTagSet &set, const QString &fullPath, int year)
{
    QString name = OutputFileName(fullPath, QStringLiteral("wav"));
    QString artist;
    // "(Band) - Song.wav" gives the artist "Band", leaves " - Song.wav", and the skip loop below
    // drops the leading blanks, hyphens and underscores. Without a ')', nothing is cut, and the
    // '(' itself stops the skip.
    if (name.startsWith(QLatin1Char('('))) {
        const qsizetype close = name.indexOf(QLatin1Char(')'));
        if (close >= 0) {
            artist = name.mid(1, close - 1);
            name = name.mid(close + 1);
        }
        qsizetype skip = 0;
        while (skip < name.size() && IsNameSeparator(name.at(skip)))
            ++skip;
        name = name.mid(skip);
    }
    // Drops the last four characters, so "Song.wav" gives "Song". A name of four characters or
    // fewer gives an empty title.
    const QString title = name.size() > 4 ? name.left(name.size() - 4) : QString();

    PendingTagEntry entry;
    entry.sourcePath = fullPath;
    entry.artist = Latin1TagBytes(artist);
    entry.title = Latin1TagBytes(title, kTitleChars);
    entry.comment = DefaultTagComment;
    entry.genre = 12;
    entry.year = QByteArray::number(year);
    set.append(std::move(entry));
}

void AddConvertPendingTags(PendingTagSet &set, Id3v1File &tag, const QString &fullPath)
{
    // readTag never clears error_, so clearing here keeps an old error from outliving this read.
    tag.clearFilename();
    tag.setFilename(fullPath);

    // A source that cannot be read at all reads as one without a tag, so the
    // entry is appended in every case and the set stays aligned with its queue.
    PendingTagEntry entry;
    entry.sourcePath = fullPath;
    entry.album = tag.album();
    entry.artist = tag.artist();
    entry.title = tag.title();
    entry.comment = tag.comment().isEmpty() ? DefaultTagComment : tag.comment();
    entry.genre = tag.genreID();
    entry.year = tag.year();
    set.append(std::move(entry));

    // Leaves the component with no file named. Reading the empty path sets "File does not exist!"
    // and raises onError when a handler is set.
    tag.setFilename(QString());
}

std::uint8_t GenreByte(int genre)
{
    // The second modulo makes negative numbers wrap into 0 to 255: for -1, -1 % 256 is -1, plus
    // 256 is 255, and 255 % 256 is 255. 300 gives 44.
    return std::uint8_t(((genre % 256) + 256) % 256);
}

bool WritePendingEntry(const PendingTagEntry &entry, TagWriter &writer, const QString &file,
                       const QString &shownAs)
{
    const QString failure = writer.write(entry, file, shownAs);
    if (!failure.isEmpty())
        prompter().error(failure);
    return failure.isEmpty();
}

bool WritePendingTags(PendingTagSet &set, TagWriter &writer, const QString &outputDirectory)
{
    if (set.isEmpty())
        return false;

    // A copy, not a reference, because removeFirst would leave a reference dangling.
    const PendingTagEntry entry = set.at(0);
    const QString target = outputDirectory + OutputFileName(entry.sourcePath, QStringLiteral("mp3"));
    // The pending entry leaves now, whatever the write gives: the batch deletes
    // the queue entry next, so queue and set stay aligned.
    set.removeFirst();
    return WritePendingEntry(entry, writer, target, target);
}
