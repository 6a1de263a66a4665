#include "decode/core/OutputTarget.h"

OutputTarget OutputTarget::Parse(const QString &text)
{
    OutputTarget target;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? QString() : text.left(colon).trimmed();
    target.path = colon < 0 ? text : text.mid(colon + 1);
    if (name.isEmpty())
        target.error = QStringLiteral("No output format was chosen");
    else if (name.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        target.format = Format::Wav;
    else if (name.compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0)
        target.format = Format::Raw;
    else
        target.error =
            QStringLiteral("Unknown output format \"%1\" (known are \"wav\" and \"raw\")").arg(name);
    if (target.error.isEmpty() && target.path.isEmpty())
        target.error = QStringLiteral("No output file was named");
    return target;
}
