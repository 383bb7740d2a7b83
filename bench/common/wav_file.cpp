/*
 * Converts between PcmAudio and 16-bit WAV files. Writing puts a fixed 44-byte header before the
 * samples; reading loads the whole file and walks its chunks until the data chunk, so it also
 * takes files with other chunks in between. Samples are copied in memory order, which is the
 * file's order on a little-endian machine.
 */
#include "wav_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Each byte goes through unsigned char first: a plain char of 0xff could be negative and would
// fill the higher bits with ones. The caller makes sure that at + bytes lies inside the string.
uint32_t GetLittleEndian(const std::string& in, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return value;
}

}  // namespace

void WriteWav(const std::string& path, const PcmAudio& audio) {
    uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
    std::string header = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 gives 36, plus the
    // samples.
    PutLittleEndian(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);
    PutLittleEndian(header, static_cast<uint32_t>(audio.channels), 2);
    PutLittleEndian(header, static_cast<uint32_t>(audio.rate), 4);
    PutLittleEndian(header, static_cast<uint32_t>(audio.rate * audio.channels * 2), 4);
    PutLittleEndian(header, static_cast<uint32_t>(audio.channels * 2), 2);
    PutLittleEndian(header, 16, 2);
    header += "data";
    PutLittleEndian(header, dataBytes, 4);
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(audio.samples.data()), static_cast<std::streamsize>(dataBytes));
    if (!out) throw std::runtime_error("cannot write " + path);
}

PcmAudio ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error(path + " is not a WAV file");
    PcmAudio audio;
    size_t at = 12;
    // A chunk needs 8 bytes for its name and size; a shorter rest at the end of the file is
    // ignored.
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        size_t size = GetLittleEndian(bytes, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            // Format code 1 is plain PCM, and the bits per sample stand 14 bytes into the chunk.
            // Any other code is refused, even when its samples are 16 bits wide.
            if (GetLittleEndian(bytes, body, 2) != 1 || GetLittleEndian(bytes, body + 14, 2) != 16)
                throw std::runtime_error(path + " is not 16-bit PCM");
            audio.channels = static_cast<int>(GetLittleEndian(bytes, body + 2, 2));
            audio.rate = static_cast<int>(GetLittleEndian(bytes, body + 4, 4));
        } else if (id == "data") {
            // A writer stopped before its end leaves the size unset: the data runs to the end.
            size_t available = bytes.size() - body;
            if (size == 0 || size > available) size = available;
            // An odd byte at the end is half a sample and is dropped: 7 bytes give 3 samples.
            audio.samples.resize(size / 2);
            std::memcpy(audio.samples.data(), bytes.data() + body, audio.samples.size() * 2);
            break;
        }
        // Chunks start at even offsets, so a body of 5 bytes is followed by one byte of padding.
        at = body + size + (size & 1);
    }
    // The walk ends at the data chunk, so the format has to come before it. A file with a format
    // but no data returns without samples.
    if (audio.channels == 0 || audio.rate == 0) throw std::runtime_error(path + " has no format chunk");
    return audio;
}
