/*
 * Chooses between the source's own directory and the configured output directory.
 */
#include "encode/core/EncodeOutputDir.h"

#include "files/core/PathHelpers.h"

QString EncodeOutputDir(const QString &source, const EncoderSettings &settings)
{
    if (settings.leaveInSource)
        return DirectoryPart(source);
    return settings.outputDir;
}
