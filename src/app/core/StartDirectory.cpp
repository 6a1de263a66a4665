#include "app/core/StartDirectory.h"

#include "queues/core/PathHelpers.h"

#include <QCoreApplication>

QString ProgramStartDir()
{
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}
