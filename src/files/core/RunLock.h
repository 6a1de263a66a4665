#pragma once

#include <QByteArray>

// A run marks the files and directories it is still working on with an
// exclusive flock held on an open descriptor; the lock goes with the run,
// however it ends. What a killed run left is what no one holds locked.

// Takes the lock on `fd` (a file or directory this run has just made) without
// waiting: 0, or the errno (EWOULDBLOCK: someone else holds it).
int HoldRunLock(int fd);

enum class LeftoverKind { File, Directory };

// Opens `name` (relative to the directory `directoryFd`, or AT_FDCWD) without
// following a link and takes its lock when no run holds it. The descriptor,
// lock held, or -1: missing, not a regular file (File) or directory
// (Directory), or locked by a live run.
int LockLeftover(int directoryFd, const QByteArray &name, LeftoverKind kind);

// Removes the regular file `path` that no run holds locked, checking under
// the lock that the name still names the file locked. True when it is gone;
// false for a file another run still writes, or anything else of that name
// (a link, a directory), which stays.
bool RemoveUnlockedFile(const QByteArray &path);

// Removes the directory open as `fd`, named `name` in the directory
// `parentFd` (or AT_FDCWD), after the entries it holds (plain files of the
// run's own; a link among them is removed, never followed).
void RemoveOpenDirectory(int fd, int parentFd, const char *name);

// Removes, with what they hold, the directories of this user in `directory`
// whose names begin with `prefix` and whose lock no run holds: what killed
// runs left. A live run's directory is locked and stays.
void RemoveUnlockedDirectories(const QByteArray &directory, const QByteArray &prefix);
