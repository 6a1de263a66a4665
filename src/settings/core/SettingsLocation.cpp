/*
 * Joins the configuration base, cleaned so a trailing slash or "." segment adds nothing, with the
 * Tonewright folder and the settings file name.
 */
#include "settings/core/SettingsLocation.h"

#include <QDir>

QString SettingsFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/Tonewright/") + QLatin1String(kSettingsFileName);
}
