#pragma once

#include <QString>

// Lengths and places in a sound as the user reads them.

// A place: minutes and seconds, the part of a second cut off ("1:05" for
// 65.9 s, "75:03" past an hour).
QString MinutesSeconds(double seconds);

// A length that is not nothing: seconds with one decimal, to the nearest
// tenth, and at least "0.1".
QString TenthsOfSeconds(double seconds);
