#pragma once

#include <QString>

// An existing output file that an encoder run replaces is kept aside, renamed
// beside it, while the encoder writes the new one: it is removed once the new
// file is complete and put back after a failure or a cancel, so the old file
// survives byte for byte until a whole new one exists. An aside file that a
// run never came back to (the program ended in the middle) is put back by the
// next run aimed at the same output; it is never deleted unseen.

// The name an output file is kept under while aside: a hidden file beside it,
// "." + its name + ".tonewright-aside".
QString AsideNameFor(const QString &output);

// Renames `output` to its aside name. Empty when done, else the reason.
QString SetAside(const QString &output);

// Puts the aside file of `output` back in its place, replacing whatever lies
// at `output` now (a partial file of the run). Does nothing when there is no
// aside file. Empty when done or nothing to do, else the reason.
QString PutBackAside(const QString &output);

// The new output is complete: the aside file goes. Empty when done or there
// was none, else the reason.
QString DropAside(const QString &output);
