#pragma once

// The encoders by name: one enumerator per row of the encoder table
// (encode/core/EncoderTable.h), which holds everything else about each one.
enum class EncoderKind { Mf98Enc, BladeEnc, Plugger };
