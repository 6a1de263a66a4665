#pragma once

// MPEG audio files for decoding tests, made with the lame program from the
// tone WAV of AudioFixtures.
#include "AudioFixtures.h"

#include <QString>

namespace fixtures {

// An MP3 file (Layer III, constant bitrate) of `seconds` of the tone.
bool WriteMp3(const QString &path, double seconds, const WavFormat &format = {}, int kbps = 128);

// An MP3 file made of `copies` copies of the MP3 file `piece` one after the
// other: a long input made in no time.
bool WriteRepeatedMp3(const QString &path, const QString &piece, int copies);

} // namespace fixtures
