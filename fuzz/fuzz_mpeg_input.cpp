// The decoding engine's input: any bytes as an MPEG audio file give samples
// to their end or a failure with its reason, in a bounded number of steps,
// never a crash or a hang; an opened input has a sound's channel count and
// rate, and never consumes more than the file holds.
#include "FuzzCheck.h"
#include "MemoryFile.h"
#include "decode/core/MpegInput.h"

#include <QString>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryFile file(data, size);
    FUZZ_CHECK(file.ok());
    MpegInput input;
    const QString opened = input.open(QString::fromStdString(file.path()));
    if (!opened.isEmpty()) {
        FUZZ_CHECK(!input.isOpen());
        return 0;
    }
    FUZZ_CHECK(input.isOpen());
    FUZZ_CHECK(input.channels() == 1 || input.channels() == 2);
    FUZZ_CHECK(input.sampleRate() >= 8000 && input.sampleRate() <= 48000);
    FUZZ_CHECK(input.size() == size);

    // The most samples a file of that size can give: every frame header
    // (4 bytes at least) yields at most 1152 stereo samples.
    const std::size_t most = (size / 4 + 2) * 1152 * 2 * 2;
    std::vector<unsigned char> buffer(16384);
    std::size_t total = 0;
    for (int step = 0;; ++step) {
        FUZZ_CHECK(step <= int(most / 4) + 16);
        std::size_t got = 0;
        QString reason;
        const MpegInput::Read read = input.readSamples(buffer.data(), buffer.size(), got, &reason);
        FUZZ_CHECK(got <= buffer.size());
        FUZZ_CHECK(got % (2 * std::size_t(input.channels())) == 0);
        total += got;
        FUZZ_CHECK(total <= most);
        FUZZ_CHECK(input.consumed() <= size);
        if (read == MpegInput::Read::Failed) {
            FUZZ_CHECK(!reason.isEmpty());
            break;
        }
        if (read == MpegInput::Read::End)
            break;
    }
    input.close();
    FUZZ_CHECK(!input.isOpen());
    return 0;
}
