/*
 * Writes one pending entry through the shared tag component. setFilename first reads the target
 * file, the setters replace every field of the record, and writeTag puts the record into the file.
 */
#include "tags/core/Id3v1TagWriter.h"

#include "tags/core/Id3v1File.h"
#include "tags/core/PendingTags.h"

QString Id3v1TagWriter::write(const PendingTagEntry &entry, const QString &file, const QString &shownAs)
{
    tag_.setFilename(file);
    tag_.setAlbum(entry.album);
    tag_.setArtist(entry.artist);
    tag_.setTitle(entry.title);
    tag_.setComment(entry.comment);
    tag_.setGenreID(GenreByte(entry.genre));
    tag_.setYear(entry.year);

    QString failure;
    if (!tag_.writeTag()) {
        // The system's reason wins over the component's own text.
        const QString reason = tag_.fileError().isEmpty() ? tag_.error() : tag_.fileError();
        failure =
            QStringLiteral("Could not write the MP3 tag into ") + shownAs + QStringLiteral("\r") + reason;
    }
    // Runs after success and after failure alike.
    tag_.clearFilename();
    return failure;
}
