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
// one). It opens at the process's current directory and its drive; the drive
// box always shows the volume of the directory the list shows.
class DirectoryChooser : public QDialog {
    Q_OBJECT
public:
    explicit DirectoryChooser(ChosenDirectory &result, QWidget *parent = nullptr);

    DriveBox *cdrive;
    DirectoryList *cdirlist;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnMakeDir;

    // Hands back the directory shown, unless the settings file could not store
    // its path exactly: then a box says why and the chooser stays open.
    void onOk();
    void onCancel();
    void onMakeDirectory();
    void onDriveChange();

    // Every way of closing other than "OK" (the Cancel button, Esc, a close by
    // the window system) is Cancel, so an earlier choice is never handed back.
    void reject() override;

private:
    ChosenDirectory &result_;
};

// Shows a new chooser modally and returns the result pair.
ChosenDirectory ChooseDirectory(QWidget *parent);
