#include "encode/core/EncodeFailure.h"

#include "ui/core/Prompter.h"

void ReportEncodeFailure(const QString &source, const QString &reason)
{
    prompter().error(QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ") + reason);
}

QString EncoderNotRunReason(const QString &program, const QString &why)
{
    return QStringLiteral("the encoder ") + program + QStringLiteral(" could not be run (") + why
        + QLatin1Char(')');
}
