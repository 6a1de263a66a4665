#pragma once

#include <QAudio>
#include <QString>

// A sound sink's error in plain words; empty for none (an underrun is none).
QString SinkReason(QAudio::Error error);

// No sound device to play on: none is listed, or the sound server that
// listed it cannot be reached (a sink that cannot start for that reason
// fails with FatalError at once).
QString NoSoundDeviceReason();
