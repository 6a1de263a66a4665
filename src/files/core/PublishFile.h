#pragma once

#include <QByteArray>
#include <QString>

// Gives a complete, checked file its final name: the file is flushed to disk,
// renamed over `finalPath` (an existing file of that name is replaced in one
// step, never moved away first), and the directory flushed so that the new
// name survives a power loss (where the file system can). Both paths lie on
// one file system. Empty when the file has its name, else the reason in
// words; on failure `finalPath` is as it was.
QString PublishFile(const QString &staged, const QString &finalPath);

// Makes a rename in the directory of `path` durable; a file system that
// cannot flush a directory keeps the name all the same.
void SyncDirectoryOf(const QString &path);

// Gives `from` the name `to` unless something has that name already; false
// with errno EEXIST then (and the errno of a failed rename otherwise). A file
// system that cannot tell it in one step is asked first.
bool RenameUnlessTaken(const QByteArray &from, const QByteArray &to);
