/*
 * Copies each program the encoder table lists from the build's stage directory to the same
 * relative path below startDir, stopping with false at the first copy that fails.
 */
#include "StandInStage.h"

#include "encode/core/EncoderTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixtures {

bool StageStandIns(const QString &startDir, QString *failed)
{
    const QString stage = QStringLiteral(TW_STAGE_DIR "/");
    for (const EncoderSpec &spec : EncoderTable()) {
        const QString &program = spec.program;
        const QString target = startDir + program;
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a target that already exists also counts as a failed
        // copy.
        if (!QFile::copy(stage + program, target)) {
            if (failed)
                *failed = program;
            return false;
        }
    }
    return true;
}

} // namespace fixtures
