#pragma once

// Decodes an MPEG audio file with libmpg123, strictly: no resynchronising
// after a broken frame, and whatever the library reports on standard error
// while decoding is caught and handed back (it must stay empty for a clean
// stream). Also the header facts of the frames, for the checks.
#include <string>
#include <vector>

namespace layer1test {

struct Mpg123Result {
    bool ok = false;
    std::string error;    // mpg123's reason when !ok
    std::string messages; // what mpg123 wrote to standard error
    int layer = 0;
    int mode = -1; // MPG123_M_STEREO, _JOINT, _DUAL, _MONO
    int channels = 0;
    long sampleRate = 0;
    int bitrateKbps = 0;
    bool constantBitrate = false; // every frame had the first frame's bitrate
    bool crc = false;
    std::vector<short> samples; // interleaved
    long frames() const { return channels > 0 ? long(samples.size()) / channels : 0; }
};

Mpg123Result DecodeWithMpg123(const std::string &path);

} // namespace layer1test
