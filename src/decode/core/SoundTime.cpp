/*
 * Formats seconds for display, as m:ss places and as lengths in tenths of a second.
 */
#include "decode/core/SoundTime.h"

#include <algorithm>
#include <cmath>

QString MinutesSeconds(double seconds)
{
    // Negative input clamps to zero: -3.2 s shows "0:00".
    const long long whole = std::max(0LL, (long long)(std::floor(seconds)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString TenthsOfSeconds(double seconds)
{
    return QString::number(std::max(0.1, std::round(seconds * 10.0) / 10.0), 'f', 1);
}
