#pragma once

#include <QList>

#include <algorithm>
#include <utility>

// Sorts row numbers ascending and drops repeats and rows outside 0..count-1.
inline QList<int> AscendingRowsWithin(QList<int> rows, int count)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int row) { return row < 0 || row >= count; }),
               rows.end());
    return rows;
}

// Deletes the items at the given rows (ascending, each once, all within the
// list) in one pass: every kept item moves at most once, so removing any
// number of scattered rows costs time in proportion to the list's length.
template<typename T> void RemoveRowsInOnePass(QList<T> &list, const QList<int> &ascendingRows)
{
    if (ascendingRows.isEmpty())
        return;
    qsizetype write = ascendingRows.first();
    qsizetype next = 0; // the next row to delete, in ascendingRows
    for (qsizetype read = write; read < list.size(); ++read) {
        if (next < ascendingRows.size() && read == ascendingRows.at(next)) {
            ++next;
            continue;
        }
        list[write++] = std::move(list[read]);
    }
    list.resize(write);
}
