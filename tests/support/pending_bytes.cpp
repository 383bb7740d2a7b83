/*
 * Polls with a zero timeout before each read of up to 256 bytes, so it ends rather than waits once
 * nothing is left.
 */
#include "pending_bytes.h"

#include <poll.h>
#include <unistd.h>

namespace test_support {

std::string TakePendingBytes(int fd) {
    std::string pending;
    struct pollfd input = {fd, POLLIN, 0};
    while (poll(&input, 1, 0) > 0 && (input.revents & POLLIN)) {
        char bytes[256];
        ssize_t count = ::read(fd, bytes, sizeof bytes);
        if (count <= 0) break;
        pending.append(bytes, static_cast<size_t>(count));
    }
    return pending;
}

}  // namespace test_support
