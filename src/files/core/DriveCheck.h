#pragma once

#include <QString>

// The drive-ready check run whenever the user picks another volume. drive is a
// volume root; when it is the volume of the current directory the check passes
// at once. Otherwise the volume's root is made the process's current directory;
// when that fails, the error box "Drive " + name + ": is not ready" is shown,
// drive becomes the volume of the current directory and the result is false.
bool CheckDriveReady(QString &drive);
