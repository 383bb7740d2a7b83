/*
 * Tells whether something accepts connections on a Unix socket by connecting to it and hanging up
 * at once.
 */
#include "socket_listening.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace test_support {

bool Listening(const std::string& socketPath) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must fit with its closing zero; one too long is answered with true, without an
    // attempt.
    if (socketPath.size() >= sizeof address.sun_path) return true;
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return true;
    bool listening = connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(connection);
    return listening;
}

}  // namespace test_support
