#pragma once

#include "encode/core/EncoderSettings.h"

#include <QString>

// The output directory of a queued WAV file: the source's own directory when
// the output is left in the source directory, else the encoder output directory.
QString EncodeOutputDir(const QString &source, const EncoderSettings &settings);
