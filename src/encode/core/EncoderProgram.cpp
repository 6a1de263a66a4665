#include "encode/core/EncoderProgram.h"

#include "encode/core/ExistingFile.h"
#include "files/core/PathHelpers.h"

#include <QDir>
#include <QStandardPaths>

QString UserEncoderDir()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a home directory there is no such place; a relative path would
    // name something in the current directory, which is never run.
    if (data.isEmpty() || QDir::isRelativePath(data))
        return {};
    return WithTrailingSeparator(data) + QStringLiteral("Tonewright/");
}

QString EncoderProgramPath(const QString &relative, const QString &startDir)
{
    if (const QString userDir = UserEncoderDir(); !userDir.isEmpty()) {
        const QString own = userDir + relative;
        if (IsExistingFile(own))
            return own;
    }
    return startDir + relative;
}
