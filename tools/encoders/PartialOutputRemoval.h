#pragma once

// Process-wide signal handling of a stand-in encoder program, set up once in
// its main: a reader that went away (SIGPIPE) does not end the program, and
// SIGTERM, SIGINT and SIGHUP remove the output being written before the
// program ends, so that a stopped encoder leaves no partial file.
#include "StandInEncoder.h"

namespace standin {

void InstallPartialOutputRemoval();

// The watch to pass to Encode: it tells the handlers which file to remove.
OutputWatch PartialOutputWatch();

} // namespace standin
