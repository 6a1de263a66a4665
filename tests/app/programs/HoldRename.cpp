// Preloaded into tw_convert_runner by the tests that kill it just before an
// output is published: a rename out of a staging directory to a name outside
// it prints "rename" and never returns. Renames inside a staging directory
// (the stand-in encoders' part files) and all others go through.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const char *staging = ".tonewright-staging-";
    if (std::strstr(from, staging) && !std::strstr(to, staging)) {
        std::printf("rename\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    return real(from, to);
}
