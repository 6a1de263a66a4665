#pragma once

#include "encode/core/EncoderSettings.h"

#include <QString>

// The text of the box that lists the encoder options not chosen (mode,
// bitrate, layer) and where to choose them; empty when all are chosen.
QString MissingEncoderSettings(const EncoderSettings &settings);
