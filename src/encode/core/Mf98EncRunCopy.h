#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The copy of the Mf98Enc program that one run starts, named "codec.exe" as
// that encoder needs, made in a fresh private directory of the user's own
// (mkdtemp, mode 0700): never in the start directory, which an installed
// program cannot write and other users share. The copy and its directory go
// when the object does; the directory is locked (flock) while the object
// lives, so that what a killed run left can be told from a live run's copy.
class Mf98EncRunCopy {
public:
    // The directories the private one may be made in, in the order tried:
    // $XDG_RUNTIME_DIR, then Tonewright/ in the user's cache directory
    // ($XDG_CACHE_HOME, by default ~/.cache), made when missing.
    static QStringList candidateBases();

    // Copies `stored` as codec.exe into a fresh directory inside the first of
    // `bases` that exists, is the user's own (no one else may write in it)
    // and lies on a file system that lets programs run (one mounted noexec is
    // passed over). Null with the reason in *why when
    // no copy could be made.
    static std::unique_ptr<Mf98EncRunCopy> make(const QString &stored, const QStringList &bases,
                                                QString *why);

    // Removes the run copies of this user that killed runs left (unlocked)
    // in the runtime and cache directories; also done by Make in its place.
    static void removeLeftovers();

    ~Mf98EncRunCopy();
    Mf98EncRunCopy(const Mf98EncRunCopy &) = delete;
    Mf98EncRunCopy &operator=(const Mf98EncRunCopy &) = delete;

    QString program() const { return directory_ + QStringLiteral("/codec.exe"); }
    QString directory() const { return directory_; }

private:
    explicit Mf98EncRunCopy(const QString &directory)
        : directory_(directory)
    {}

    QString directory_;
    int fd_ = -1; // the directory, opened and locked
};

// True when programs may be started from files in `directory`: it exists and
// its file system is not mounted noexec.
bool AllowsRunningPrograms(const QString &directory);
