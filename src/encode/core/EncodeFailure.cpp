#include "encode/core/EncodeFailure.h"

#include "encode/core/RunFlags.h"
#include "ui/core/Prompter.h"

void ReportEncodeFailure(const QString &source, const QString &reason)
{
    prompter().error(QStringLiteral("Error while encoding\r") + source + QStringLiteral(": ") + reason);
    EncodeRun::EncodeFailed = true;
}

QString EncoderNotRunReason(const QString &program, const QString &why)
{
    return QStringLiteral("the encoder ") + program + QStringLiteral(" could not be run (") + why
        + QLatin1Char(')');
}
