#pragma once

#include <QListWidget>

// A directory list: the path from the volume root down to the directory
// shown, then that directory's subdirectories; a double-click or Enter opens
// an entry. The directory shown is always the process's current directory:
// every move changes it.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget *parent = nullptr);

    // The directory shown: no trailing separator except for a root ("/").
    QString directory() const;
    // Moves to dir (made the process's current directory). On failure nothing
    // changes and reason (if given) tells why. Emits directoryChanged on success.
    bool setDirectory(const QString &dir, QString *reason = nullptr);
    // Reads the directory again (its subdirectories may have changed) and
    // emits directoryChanged.
    void update();

    // The directory an entry opens (the full path behind its text).
    QString pathOf(int row) const;
    // The error text for a directory that cannot be entered.
    static QString openErrorText(const QString &dir, const QString &reason);

signals:
    void directoryChanged();
    // An entry the user opened could not be entered (it may have gone); the
    // list was read again and stays where it was.
    void openFailed(const QString &dir, const QString &reason);

private:
    void openEntry(QListWidgetItem *entry);
    void rebuild();

    QString directory_;
};
