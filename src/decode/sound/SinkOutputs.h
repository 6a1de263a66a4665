#pragma once

#include "decode/core/SoundOutputs.h"

#include <memory>

// Sound plays through QAudioSink for one engine: each play a SoundOutput on a
// sound thread that these outputs own, so that no command waits for the sound
// device. Destroying them stops and destroys every sink still alive and ends
// the thread; do that before the application object goes.
std::unique_ptr<SoundOutputs> MakeSinkOutputs();
