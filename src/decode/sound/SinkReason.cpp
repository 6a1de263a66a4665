/*
 * Puts sound failures into words; an empty reason means nothing failed.
 */
#include "decode/sound/SinkReason.h"

QString NoSoundDeviceReason()
{
    return QStringLiteral("no audio output device is available");
}

QString SinkReason(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("The sound output device cannot be opened");
    case QAudio::IOError:
        return QStringLiteral("The sound output device failed while playing");
    case QAudio::FatalError:
        return QStringLiteral("The sound output device is not usable");
    // An underrun only means the sink ran dry, so like NoError it yields an empty reason.
    case QAudio::NoError:
    case QAudio::UnderrunError:
        break;
    }
    return {};
}
