/*
 * Gives the running program's directory, ending in a separator for joining names.
 */
#include "app/core/StartDirectory.h"

#include "files/core/PathHelpers.h"

#include <QCoreApplication>

QString ProgramStartDir()
{
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}
