#pragma once

#include "tags/core/PendingTagSet.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog in which the user views and changes the pending tag fields
// of the queued files, one entry at a time, stepping back and forth through
// the queue. It works directly on the entries of the set it is given: "Next >"
// and "< Prevous" store the entry on display before moving, "OK" stores it and
// closes, "Cancel" and the close box close without storing it. Nothing is
// written to a file here.
//
// The texts are bytes, shown as Latin-1 up to their first NUL byte. A field the
// user leaves untouched keeps its bytes exactly (NUL bytes and what follows
// them included); a changed field is stored as the Latin-1 bytes of its text.
// The length limits (30, 4 for the year) bind typing only: a longer stored
// text is shown whole and stays whole unless the user shortens it.
class TagEditor : public QDialog {
    Q_OBJECT
public:
    explicit TagEditor(QWidget *parent = nullptr);

    // Opens the dialog modally on the set at entry `start` and returns when it
    // is closed; the stored edits are then in the set. A start below 0 (an
    // empty queue) or past the last entry shows nothing.
    void editPendingTags(PendingTagSet &set, int start);

    // For tests: binds the set and shows entry `start` in the controls without
    // running a modal loop (show() the dialog to drive it). False, and nothing
    // bound, when the start index names no entry.
    bool beginEdit(PendingTagSet &set, int start);

    int current() const { return current_; }
    // True unless the dialog was last closed with OK.
    bool cancelled() const { return cancelled_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void onPrevious();
    void onNext();
    void onOk();
    void onCancel();

    void showEntry();
    void storeEntry();
    void unbind();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QLabel *MP3Filename;
    QLineEdit *MP3Album, *MP3Artist, *MP3Title, *MP3Comment, *MP3Year;
    QComboBox *MP3Genres;
    QPushButton *MP3Prev, *MP3Ok, *MP3Cancel, *MP3Next;

    PendingTagSet *set_ = nullptr;
    int current_ = -1;
    bool cancelled_ = true;
};
