#pragma once

#include <QDialog>
#include <QString>

class DirectoryList;
class DriveBox;
class QPushButton;

// The result of the directory chooser; it outlives the window and keeps its
// values from one use to the next until "OK" or "Cancel" sets them again.
struct ChosenDirectory {
    bool chosen = false;
    QString directory;
};

// A small modal dialog in which the user picks a directory (and may create
// one). It opens at the process's current directory and its drive.
class Tchoosedirform : public QDialog {
    Q_OBJECT
public:
    explicit Tchoosedirform(ChosenDirectory &result, QWidget *parent = nullptr);

    DriveBox *cdrive;
    DirectoryList *cdirlist;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnMakeDir;

    void btnOKClick();
    void btnCancelClick();
    void btnMakeDirClick();
    void cdriveChange();

private:
    ChosenDirectory &result_;
};

// Shows a new chooser modally and returns the result pair.
ChosenDirectory ChooseDirectory(QWidget *parent);
