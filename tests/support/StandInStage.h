#pragma once

// The stand-in encoder programs, copied from the build's stage below a start
// directory of a test's or benchmark's own, under the names the application
// looks for there.
#include <QString>

namespace fixtures {

// Copies mp3.dll, bladeenc/bladeenc.exe and encoder/plugger.exe below
// `startDir` (ending in '/'). False, with the program that could not be
// copied in *failed when given, when one is missing afterwards.
bool StageStandIns(const QString &startDir, QString *failed = nullptr);

} // namespace fixtures
