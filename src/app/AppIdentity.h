#pragma once

#include <QIcon>
#include <QString>

// What the application is to the desktop and to its own windows: the
// reverse-DNS id of its desktop entry (which docks match its windows by), its
// icon, and its version, all set in the build from the one place that also
// names the package.
QString AppDesktopId();
QIcon AppIcon();
QString AppVersion();      // "1.5.5"
QString AppVersionShort(); // "1.5", as the caption shows it
