/*
 * Builds MP3 fixtures from files. WriteMp3 writes the tone as a WAV in a scratch directory, which
 * is removed on return, and has the lame program encode it. WriteRepeatedMp3 concatenates one
 * file's bytes.
 */
#include "Mp3Files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace fixtures {

bool WriteMp3(const QString &path, double seconds, const WavFormat &format, int kbps)
{
    QTemporaryDir scratch;
    const QString wav = scratch.filePath(QStringLiteral("tone.wav"));
    if (!WriteWavSeconds(wav, seconds, format))
        return false;
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                        QString::number(kbps), wav, path});
    // Returns false when lame cannot start, runs past 60 seconds, crashes or exits nonzero.
    return lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit
        && lame.exitCode() == 0;
}

bool WriteRepeatedMp3(const QString &path, const QString &piece, int copies)
{
    QFile in(piece);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    for (int i = 0; i < copies; ++i) {
        if (out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace fixtures
