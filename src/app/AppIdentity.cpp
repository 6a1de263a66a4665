#include "app/AppIdentity.h"

#include <QDirIterator>

QString AppDesktopId()
{
    return QStringLiteral(TW_APP_ID);
}

QIcon AppIcon()
{
    // Every rendering in the resource, one per size: the desktop's own icon.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QLatin1Char('/') + AppDesktopId() + QStringLiteral(".png"));
    return icon;
}

QString AppVersion()
{
    return QStringLiteral(TW_VERSION);
}

QString AppVersionShort()
{
    return QStringLiteral(TW_VERSION_SHORT);
}
