#pragma once

// Small files for the tag tests: audio-like bytes, tag blocks, and reading back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <stdexcept>

namespace fixtures {

// n bytes that never start a tag block ("x", "y", ... repeating).
inline QByteArray Body(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char('x' + i % 3);
    return bytes;
}

// A 128-byte block laid out field by field, each text padded with `pad`.
inline QByteArray Block(const QByteArray &marker, const QByteArray &title, const QByteArray &artist,
                        const QByteArray &album, const QByteArray &year, const QByteArray &comment,
                        unsigned char genre, char pad = '\0')
{
    auto field = [pad](const QByteArray &text, int width) {
        QByteArray f = text.left(width);
        f.append(width - f.size(), pad);
        return f;
    };
    QByteArray block = field(marker, 3) + field(title, 30) + field(artist, 30) + field(album, 30)
                       + field(year, 4) + field(comment, 30);
    block.append(char(genre));
    return block;
}

inline void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write fixture");
    file.write(bytes);
}

inline QByteArray Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace fixtures

#include <QFileDevice>
#include <optional>
#include <sys/fsuid.h>
#include <unistd.h>

namespace fixtures {

// Takes the privileges of root away from file access for its lifetime, so that
// permission bits bind in tests that run as root. Only file-system ids change.
class PlainFileUser {
public:
    PlainFileUser()
    {
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            ::setfsgid(65534);
            dropped_ = true;
        }
    }
    ~PlainFileUser()
    {
        if (dropped_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    PlainFileUser(const PlainFileUser &) = delete;
    PlainFileUser &operator=(const PlainFileUser &) = delete;

private:
    bool dropped_ = false;
};

// Makes the directory searchable by everyone, so that a file in it still
// exists for a plain user.
inline void OpenDirectory(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOther | QFileDevice::ExeOther
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

// Makes a file read-only (readable by everyone) until destroyed; `active()` is
// false where it stays writable. Its directory must be open (OpenDirectory).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        user_.emplace();
        QFile probe(path_);
        active_ = !probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }
    ~ReadOnlyFile()
    {
        user_.reset();
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool active() const { return active_; }

private:
    QString path_;
    std::optional<PlainFileUser> user_;
    bool active_ = false;
};

// Makes a file unreadable while it still exists, until destroyed; `active()`
// is false where it stays readable. Its directory must be open (OpenDirectory).
class UnreadableFile {
public:
    explicit UnreadableFile(const QString &path) : path_(path)
    {
        QFile::setPermissions(path_, QFileDevice::Permissions());
        user_.emplace();
        QFile probe(path_);
        active_ = !probe.open(QIODevice::ReadOnly);
    }
    ~UnreadableFile()
    {
        user_.reset();
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool active() const { return active_; }

private:
    QString path_;
    std::optional<PlainFileUser> user_;
    bool active_ = false;
};

} // namespace fixtures
