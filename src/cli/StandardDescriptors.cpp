/*
 * Fills each of descriptors 0, 1 and 2 that is closed with /dev/null, read-only for input.
 */
#include "cli/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

void KeepStandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}
