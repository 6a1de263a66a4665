/*
 * Builds the failure texts by plain concatenation; the box text separates its heading from the
 * source with a carriage return.
 */
#include "encode/core/EncodeFailure.h"

QString EncodeFailureText(const QString &source, const QString &reason)
{
    return QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ") + reason;
}

QString EncoderNotRunReason(const QString &program, const QString &why)
{
    return QStringLiteral("the encoder ") + program + QStringLiteral(" could not be run (") + why
        + QLatin1Char(')');
}
