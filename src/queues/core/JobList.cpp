/*
 * Keeps the two index-aligned lists and the set of upper-cased keys in step and presents the short
 * names as a flat list model. Each change is wrapped in the model's begin/end calls so attached
 * views stay consistent.
 */
#include "queues/core/JobList.h"

#include "files/core/PathHelpers.h"
#include "queues/core/RemoveRows.h"

#include <algorithm>

JobList::JobList(QObject *parent)
    : QAbstractListModel(parent)
{}

bool JobList::contains(const QString &fullPath) const
{
    return queuedKeys_.contains(UpperAscii(fullPath));
}

bool JobList::addFile(const QString &fullPath, const QString &shortName)
{
    // Paths that differ only in ASCII letter case, for example "/a/x.wav" and "/A/X.WAV", share
    // one key and count as the same entry.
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

void JobList::removeRows(const QList<int> &ascendingRows)
{
    if (ascendingRows.isEmpty())
        return;
    // One reset instead of a notice per row: a view then lays out its rows
    // and drops its selection once, instead of once per removed row.
    beginResetModel();
    // Keys are removed first, while the rows still index the lists as they were before removal.
    for (int row : ascendingRows)
        queuedKeys_.remove(UpperAscii(fullPaths_.at(row)));
    RemoveRowsInOnePass(fullPaths_, ascendingRows);
    RemoveRowsInOnePass(shortNames_, ascendingRows);
    endResetModel();
    emit entriesRemoved(ascendingRows);
}

int JobList::rowAfterRemoval(int row, const QList<int> &ascendingRows, int countAfter)
{
    if (countAfter <= 0)
        return -1;
    // The removed rows below `row` shift it up. For row 3, removed rows {1,3,4} and 6 entries
    // before: one row lies below 3, so the result is 2, the entry that stood at row 5 and stayed,
    // capped at countAfter - 1 = 2.
    const auto removedBefore =
        std::lower_bound(ascendingRows.begin(), ascendingRows.end(), row) - ascendingRows.begin();
    return std::min(int(row - removedBefore), countAfter - 1);
}

int JobList::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list, so any valid parent has no children.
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
