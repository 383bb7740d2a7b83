/*
 * Builds the whole line first, in the form that suits standard error, and passes it on in one
 * WriteAll call.
 */
#include "console/sound_status.h"

#include <unistd.h>

#include <string>

#include "console/descriptor_write.h"
#include "console/terminal_text.h"

namespace {

std::string SpacedOut(std::string_view text) {
    std::string spaced(text);
    for (char& byte : spaced) {
        // Bytes from 0x80 up are left alone, so UTF-8 names stay intact.
        if (IsAsciiControl(static_cast<unsigned char>(byte))) byte = ' ';
    }
    return spaced;
}

}  // namespace

void WriteSoundStatus(std::string_view text) {
    std::string line = "audio-passthrough: ";
    line += IsTerminal(STDERR_FILENO) ? LineForTerminal(text) : SpacedOut(text);
    line += '\n';
    WriteAll(STDERR_FILENO, line);
}
