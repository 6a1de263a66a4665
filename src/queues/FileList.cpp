#include "queues/FileList.h"

#include "files/core/Leftovers.h"

#include <QDir>

FileList::FileList(const QStringList &nameFilters, QWidget *parent)
    : QListWidget(parent)
    , nameFilters_(nameFilters)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAccessibleName(QStringLiteral("Files"));
    setMouseTracking(true);
}

void FileList::setDirectory(const QString &dir)
{
    directory_ = dir;
    update();
}

void FileList::update()
{
    clear();
    if (directory_.isEmpty())
        return;
    // What a run that never came back left here goes before the names are read.
    TidyLeftovers(directory_);
    QDir dir(directory_);
    dir.setNameFilters(nameFilters_);
    // Without QDir::CaseSensitive the filters ignore letter case.
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList names = dir.entryList();
    for (const QString &name : names) {
        auto *entry = new QListWidgetItem(name);
        entry->setToolTip(name);
        addItem(entry);
    }
}
