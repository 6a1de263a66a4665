#pragma once

#include <QListWidget>

// The masked, multi-select file list of a browser: the names (without
// directory) of the files of one directory that match the mask, letters
// compared without regard to case.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(const QString &mask, QWidget *parent = nullptr);

    QString mask() const { return mask_; }
    QString directory() const { return directory_; }
    // Shows the files of dir (reads it anew).
    void setDirectory(const QString &dir);
    // Reads the directory again, after tidying the leftovers of runs that
    // never came back (files/core/Leftovers.h); clears the selection.
    void update();

private:
    QString mask_;
    QString directory_;
};
