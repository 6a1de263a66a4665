#pragma once

// Opens /dev/null on each of standard input, output and error that the
// program was started without, so that no file the program opens later takes
// one of those numbers (and gets the progress or the paths written into it).
void KeepStandardDescriptorsOpen();
