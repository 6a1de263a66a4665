#pragma once

#include <QString>

#include <memory>

// A private directory in which one run writes its new file before the file is
// published under its final name (see PublishFile.h). It lies inside the
// output directory, so the final rename stays on one file system, and is made
// with mkdtemp: a fresh directory of this run alone, mode 0700, that no link
// or other user's file can be planted in.
//
// While the object lives it holds an flock on the lock file inside it; the
// tidying of leftovers (Leftovers.h) never touches a locked staging
// directory, so the runs of other running instances are left alone. The
// destructor removes whatever the run left in it, then the directory, and
// drops the lock last.
class StagingDirectory {
public:
    // Makes a staging directory inside `directory` (empty for the current
    // directory, with or without a trailing separator). Null with *reason set
    // when it cannot be made.
    static std::unique_ptr<StagingDirectory> make(const QString &directory, QString *reason);

    ~StagingDirectory();
    StagingDirectory(const StagingDirectory &) = delete;
    StagingDirectory &operator=(const StagingDirectory &) = delete;

    // The directory's path, ending in '/'.
    const QString &path() const { return path_; }

    // What every staging directory's name starts with (a hidden name).
    static const QString NamePrefix; // ".tonewright-staging-"
    // The lock file inside each.
    static const QString LockName; // ".tonewright-lock"

    // Removes the files directly inside `path` and then the directory
    // itself; links are removed, never followed.
    static void removeWithContents(const QString &path);

private:
    StagingDirectory(QString path, int lockFd)
        : path_(std::move(path))
        , lockFd_(lockFd)
    {}

    QString path_;
    int lockFd_ = -1;
};
