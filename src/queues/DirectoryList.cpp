/*
 * Implements the directory list. directory_ mirrors the process's current directory after each
 * successful chdir, and rebuild fills the list from it: first the chain from the volume root down,
 * then the subdirectories sorted by name, ignoring case. Each item keeps its full path under a
 * user role, so openEntry and pathOf never parse the shown text, which is indented and has its
 * control characters replaced. setDirectory is the only place here that calls chdir; openEntry
 * goes through it and reports a failure by signal.
 */
#include "queues/DirectoryList.h"

#include "files/core/PathHelpers.h"
#include "queues/DriveBox.h"

#include <QDir>
#include <QFile>
#include <QStyle>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kPathRole = Qt::UserRole;

} // namespace

DirectoryList::DirectoryList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAccessibleName(QStringLiteral("Directories"));
    directory_ = QDir::currentPath();
    rebuild();
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openEntry(item); });
}

QString DirectoryList::directory() const
{
    return directory_;
}

QString DirectoryList::pathOf(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? entry->data(kPathRole).toString() : QString();
}

bool DirectoryList::setDirectory(const QString &dir, QString *reason)
{
    if (dir.isEmpty()) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    const QByteArray encoded = QFile::encodeName(dir);
    // A name with a NUL byte cannot be passed to chdir, so it is refused as ENOENT without the
    // call.
    if (encoded.contains('\0') || ::chdir(encoded.constData()) != 0) {
        const int error = encoded.contains('\0') ? ENOENT : errno;
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    // Read back from the process rather than kept as given, so a relative or uncleaned dir becomes
    // the absolute path Qt reports.
    directory_ = QDir::currentPath();
    rebuild();
    emit directoryChanged();
    return true;
}

void DirectoryList::update()
{
    rebuild();
    emit directoryChanged();
}

QString DirectoryList::openErrorText(const QString &dir, const QString &reason)
{
    return QStringLiteral("Unable to open directory ") + dir + QStringLiteral(": ") + reason;
}

void DirectoryList::openEntry(QListWidgetItem *entry)
{
    if (!entry)
        return;
    const QString path = entry->data(kPathRole).toString();
    QString reason;
    if (!setDirectory(path, &reason)) {
        // The entry may have gone since the list was read: show it as it is now.
        rebuild();
        emit openFailed(path, reason);
    }
}

void DirectoryList::rebuild()
{
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    clear();
    // The path from the volume root down to the directory shown.
    const QString root = DriveBox::driveOf(directory_);
    QString walked = root;
    auto addEntry = [this](const QIcon &icon, const QString &text, const QString &path, int indent) {
        // Each entry keeps to one line; its path keeps the real name.
        auto *entry = new QListWidgetItem(icon, QString(indent * 2, QLatin1Char(' ')) + ShownPath(text));
        entry->setData(kPathRole, path);
        entry->setToolTip(ShownPath(path));
        addItem(entry);
    };
    // The root entry drops its trailing separator except for "/": "/mnt/usb/" is shown and opened
    // as "/mnt/usb".
    const QString rootText = root.size() > 1 ? root.left(root.size() - 1) : root;
    addEntry(openIcon, rootText, rootText, 0);
    int depth = 1;
    // For directory_ "/home/user/music" on root "/", below is "home/user/music/", which gives the
    // entries "/home", "/home/user" and "/home/user/music" at depths 1 to 3.
    const QString below = WithTrailingSeparator(directory_).mid(root.size());
    const QStringList parts = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        walked += part;
        addEntry(openIcon, part, walked, depth++);
        walked += QLatin1Char('/');
    }
    // The last chain entry, the directory shown, becomes current; subdirectories are indented one
    // level deeper than it.
    setCurrentRow(count() - 1);

    // Then the subdirectories of the directory shown.
    QDir dir(directory_);
    const QStringList subdirectories =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QString prefix = WithTrailingSeparator(directory_);
    for (const QString &name : subdirectories)
        addEntry(closedIcon, name, prefix + name, depth);
}
