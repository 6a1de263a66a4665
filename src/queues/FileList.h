#pragma once

#include <QListWidget>
#include <QStringList>

// The filtered, multi-select file list of a browser: the names (without
// directory) of the files of one directory that match one of the name
// filters ("*.wav"), letters compared without regard to case.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(const QStringList &nameFilters, QWidget *parent = nullptr);

    QStringList nameFilters() const { return nameFilters_; }
    QString directory() const { return directory_; }
    // Shows the files of dir (reads it anew).
    void setDirectory(const QString &dir);
    // Reads the directory again, after tidying the leftovers of runs that
    // never came back (files/core/Leftovers.h); clears the selection.
    void update();

private:
    QStringList nameFilters_;
    QString directory_;
};
