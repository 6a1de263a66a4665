#pragma once

#include "encode/core/EncoderLineRules.h"

#include <QtGlobal>

// The state of the current encoder run, shared by the batch, the run's
// preparation and its progress window. Touched on the user-interface thread only.
namespace EncodeRun {
// Raised by Cancel; lowered when a run is prepared.
inline bool EncodeCanceled = false;
// Raised when the encoder reports an error or the run cannot be carried out;
// lowered before each run.
inline bool EncodeFailed = false;
// The encoder of the current run; selects the rules for its output lines.
inline ::EncoderKind EncoderKind = ::EncoderKind::Mf98Enc;
// Mf98Enc runs: the source file's length in bytes div 1024, the progress scale.
inline qint64 SourceSizeKB = 0;
} // namespace EncodeRun
