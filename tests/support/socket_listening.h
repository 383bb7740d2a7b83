// Whether a server listens on its Unix socket yet. Asked before a client is run, so that the
// wait for a starting server does not fill standard error with the client's refused connections.
#pragma once

#include <string>

namespace test_support {

// True too when the path cannot be asked (too long, no socket to ask with): the client decides.
bool Listening(const std::string& socketPath);

}  // namespace test_support
