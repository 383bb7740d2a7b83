/*
 * Puts a status text on standard error as one prefixed line, control bytes blanked.
 */
#include "sound_status.h"

#include <unistd.h>

#include <cerrno>
#include <string>

void WriteSoundStatus(std::string_view text) {
    std::string line = "audio-passthrough: ";
    for (char byte : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // blanked.
        bool control = static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
        line += control ? ' ' : byte;
    }
    line += '\n';
    size_t written = 0;
    while (written < line.size()) {
        ssize_t count = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // On other errors the rest of the line is dropped.
        if (count <= 0) return;
        written += static_cast<size_t>(count);
    }
}
