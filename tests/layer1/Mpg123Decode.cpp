/*
 * Decodes a file with libmpg123 while standard error is redirected into a temporary file.
 * DecodeWithMpg123 creates the handle, starts the catcher, runs Decode, and frees the handle
 * before collecting the caught text. Decode limits output to signed 16-bit samples at six rates
 * and turns off resynchronising. It reads until the stream is done, keeping the first frame's
 * header facts and noting any bitrate change.
 */
#include "Mpg123Decode.h"

#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace layer1test {

namespace {

// Sends standard error to a temporary file until destroyed, then hands back
// what was written there.
class StderrCatcher {
public:
    StderrCatcher()
    {
        // Flushing before the redirect sends text that is already buffered to the real standard
        // error, not into the file.
        std::fflush(stderr);
        char name[] = "/tmp/tw_mpg123_stderr_XXXXXX";
        // The name is unlinked straight away, so the file lives only as long as its descriptor.
        file_ = ::mkstemp(name);
        ::unlink(name);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_, STDERR_FILENO);
    }
    std::string release()
    {
        // The flush happens before the descriptor is restored, so output buffered during decoding
        // still lands in the file.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::string text;
        char buffer[4096];
        ::lseek(file_, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(file_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(got));
        ::close(file_);
        return text;
    }

private:
    int file_ = -1;
    int saved_ = -1;
};

void Decode(mpg123_handle *handle, const std::string &path, Mpg123Result &result)
{
    // NO_RESYNC makes a broken frame end decoding with an error instead of being skipped.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_NO_RESYNC, 0.0);
    // Clearing every format first leaves only the listed rates, each with mono or stereo signed
    // 16-bit output.
    mpg123_format_none(handle);
    for (long rate : {16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        result.error = mpg123_strerror(handle);
        return;
    }
    unsigned char buffer[16384];
    bool first = true;
    // constantBitrate starts true and can only be cleared.
    result.constantBitrate = true;
    for (;;) {
        size_t done = 0;
        const int status = mpg123_read(handle, buffer, sizeof buffer, &done);
        const short *decoded = reinterpret_cast<const short *>(buffer);
        // Bytes are kept whatever the status; done / 2 gives the 16-bit samples.
        result.samples.insert(result.samples.end(), decoded, decoded + done / sizeof(short));
        mpg123_frameinfo2 info{};
        // A layer of 0 means no frame has been parsed yet, so nothing is recorded.
        if (mpg123_info2(handle, &info) == MPG123_OK && info.layer != 0) {
            if (first) {
                result.layer = info.layer;
                result.mode = info.mode;
                result.sampleRate = info.rate;
                result.bitrateKbps = info.bitrate;
                result.crc = (info.flags & MPG123_CRC) != 0;
                first = false;
            } else if (info.bitrate != result.bitrateKbps || info.vbr != MPG123_CBR) {
                result.constantBitrate = false;
            }
        }
        if (status == MPG123_DONE)
            break;
        // A format change is not an error: its channel count is kept and reading goes on.
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            result.channels = channels;
            continue;
        }
        if (status != MPG123_OK) {
            result.error = mpg123_strerror(handle);
            return;
        }
    }
    // ok is set only after MPG123_DONE is reached.
    result.ok = true;
}

} // namespace

Mpg123Result DecodeWithMpg123(const std::string &path)
{
    Mpg123Result result;
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle) {
        result.error = "mpg123_new failed";
        return result;
    }
    // The catcher starts after mpg123_new and is released after mpg123_delete, so messages from
    // closing and deleting are caught too.
    StderrCatcher catcher;
    Decode(handle, path, result);
    mpg123_close(handle);
    mpg123_delete(handle);
    result.messages = catcher.release();
    return result;
}

} // namespace layer1test
