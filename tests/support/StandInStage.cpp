#include "StandInStage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixtures {

bool StageStandIns(const QString &startDir, QString *failed)
{
    const QString stage = QStringLiteral(TW_STAGE_DIR "/");
    for (const QString &program : {QStringLiteral("mp3.dll"), QStringLiteral("bladeenc/bladeenc.exe"),
                                   QStringLiteral("encoder/plugger.exe")}) {
        const QString target = startDir + program;
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(stage + program, target)) {
            if (failed)
                *failed = program;
            return false;
        }
    }
    return true;
}

} // namespace fixtures
