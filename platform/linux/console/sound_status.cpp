#include "console/sound_status.h"

#include <unistd.h>

#include <string>

#include "console/descriptor_write.h"

void WriteSoundStatus(std::string_view text) {
    std::string line = "audio-passthrough: ";
    for (char byte : text) {
        bool control = static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F;
        line += control ? ' ' : byte;
    }
    line += '\n';
    WriteAll(STDERR_FILENO, line);
}
