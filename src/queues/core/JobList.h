#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

// One queue of files: a visible list of short names (the model's rows, shown by
// the page's queue list) and a hidden list of full paths, always of equal
// length and index-aligned. Entry 0 is processed next.
//
// No two full paths are equal when the letters a to z are compared without
// regard to case; a hashed index of the upper-cased paths keeps the duplicate
// test constant-time, so queueing thousands of files stays linear.
class JobList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit JobList(QObject *parent = nullptr);

    // Appends the entry unless its full path is already queued; true when added.
    bool addFile(const QString &fullPath, const QString &shortName);

    int count() const { return int(fullPaths_.size()); }
    bool isEmpty() const { return fullPaths_.isEmpty(); }
    bool contains(const QString &fullPath) const;
    QString fullPath(int index) const { return fullPaths_.at(index); }
    QString shortName(int index) const { return shortNames_.at(index); }
    const QStringList &fullPaths() const { return fullPaths_; }
    const QStringList &shortNames() const { return shortNames_; }

    // Deletes one entry from both lists.
    void removeAt(int index);
    // Deletes the entries at the given rows (ascending, each once, all within
    // the queue) from both lists in one pass. Views see one reset, after which
    // entriesRemoved names the rows.
    void removeRows(const QList<int> &ascendingRows);
    // Where the entry at `row` before a removal of `ascendingRows` stands
    // afterwards: its new row; when it was removed, the row of the first entry
    // after it that stayed, else of the last entry (-1 when none is left).
    static int rowAfterRemoval(int row, const QList<int> &ascendingRows, int countAfter);
    // Deletes entry 0 from both lists (after it was processed).
    void removeFirst() { removeAt(0); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void entriesRemoved(const QList<int> &ascendingRows);

private:
    QStringList fullPaths_;
    QStringList shortNames_;
    QSet<QString> queuedKeys_;
};
