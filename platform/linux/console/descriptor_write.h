// Writing bytes to a file descriptor in full, past interrupted and partial writes.
#pragma once

#include <string_view>

// Returns false when the descriptor refused some of the bytes; what it took stays written.
bool WriteAll(int fd, std::string_view bytes);
