#pragma once

#include <QString>

// Where one file's conversion keeps its temporary WAV: a directory of its own,
// made afresh (mkdtemp, mode 0700) inside the converter's temporary directory
// for each run, so that nothing another user prepared there is used or
// followed, and two runs never share one. The directory is locked (flock on
// its descriptor) while it lives, so that a clean-up of leftovers can tell it
// from one a killed run left, and it goes, with everything in it, when the
// workspace is removed or destroyed: after the run, whatever its outcome.
// Workspaces of this user that killed runs left (unlocked) are removed at
// start-up and when the next one is made in the same temporary directory.
class ConvertWorkspace {
public:
    ConvertWorkspace() = default;
    ~ConvertWorkspace();
    ConvertWorkspace(const ConvertWorkspace &) = delete;
    ConvertWorkspace &operator=(const ConvertWorkspace &) = delete;

    // The start of every workspace's name.
    static const QString NamePrefix; // ".tonewright-convert-"

    // Makes the directory below temporaryDir (with or without its trailing
    // separator), which must exist: it is the user's choice and is never made
    // here. Empty on success, else the reason in words.
    QString make(const QString &temporaryDir);

    // The directory, ending in '/'; empty unless made.
    const QString &path() const { return path_; }

    // The temporary WAV of a queued MP3 file: the directory followed by the
    // source's name with its suffix replaced by "wav" (files/core/PathHelpers.h:
    // "/music/song.mp3" gives "<directory>/song.wav").
    QString temporaryWavFor(const QString &source) const;

    // Removes the workspaces of this user that killed runs left (unlocked) in
    // temporaryDir, with what they hold; also done by Make.
    static void removeLeftovers(const QString &temporaryDir);

    // Removes the directory and what lies in it; never follows a link.
    void remove();

private:
    QString path_;
    int fd_ = -1; // the directory, opened and locked
};
