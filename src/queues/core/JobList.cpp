#include "queues/core/JobList.h"

#include "queues/core/PathHelpers.h"

JobList::JobList(QObject *parent)
    : QAbstractListModel(parent)
{
}

bool JobList::contains(const QString &fullPath) const
{
    return queuedKeys_.contains(UpperAscii(fullPath));
}

bool JobList::addFile(const QString &fullPath, const QString &shortName)
{
    QString key = UpperAscii(fullPath);
    if (queuedKeys_.contains(key))
        return false;
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    fullPaths_.append(fullPath);
    shortNames_.append(shortName);
    queuedKeys_.insert(std::move(key));
    endInsertRows();
    return true;
}

void JobList::removeAt(int index)
{
    beginRemoveRows(QModelIndex(), index, index);
    queuedKeys_.remove(UpperAscii(fullPaths_.at(index)));
    fullPaths_.removeAt(index);
    shortNames_.removeAt(index);
    endRemoveRows();
}

int JobList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant JobList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return shortNames_.at(index.row());
    return {};
}
