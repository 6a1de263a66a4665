/*
 * Checks a text against the value rules in a fixed order, so a text breaking several reports only
 * the first: line break, blank at an end, length, then the UTF-8 round trip.
 */
#include "settings/core/StoredValue.h"

namespace {

// The characters the settings file trims from both ends of a value.
bool IsTrimmed(QChar c)
{
    // The same test as the byte trimming the settings file applies when it reads values back.
    return c.unicode() <= u' ';
}

} // namespace

StoredValueFault StoredValueFaultOf(const QString &value)
{
    for (QChar c : value)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.isNull())
            return StoredValueFault::LineBreak;
    if (!value.isEmpty() && (IsTrimmed(value.front()) || IsTrimmed(value.back())))
        return StoredValueFault::BlankAtEnd;
    if (value.size() > kMaxStoredValueLength)
        return StoredValueFault::TooLong;
    if (QString::fromUtf8(value.toUtf8()) != value)
        return StoredValueFault::NotEncodable;
    return StoredValueFault::None;
}
