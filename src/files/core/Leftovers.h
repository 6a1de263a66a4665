#pragma once

#include <QString>

// Tidies what runs that never came back (the program was killed, the power
// failed) left in one directory, while never touching the files of a run
// that is still going, in this or another running instance:
//  - staging directories (StagingDirectory.h) whose lock no run holds are
//    removed with what they hold;
//  - part files (".NAME.tonewright-part", files/core/PartialName.h) that no
//    writer holds locked are removed;
//  - a file an earlier version of the program set aside while it replaced
//    it (".NAME.tonewright-aside") is put back under NAME, but only when
//    nothing of that name exists: it never replaces a file.
// Locks are tested as RunLock.h says, on what is opened without
// following a link. Called at start-up for the directories the application
// knows and whenever a file browser lists a directory.
void TidyLeftovers(const QString &directory);
