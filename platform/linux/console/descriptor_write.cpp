/*
 * Repeats write from the first byte not yet taken until all are out.
 */
#include "console/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

bool WriteAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // A count of zero ends the loop too, which could otherwise spin without progress.
        if (count <= 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}
