/*
 * Turns a WAV file into interleaved samples. ReadWav loads the whole file, checks its 12-byte
 * header and walks the chunks: the format chunk sets channels and rate, and the first data chunk
 * ends the walk. The format has to come before the data, and a channel count still at 0 is how its
 * absence shows.
 */
#include "wav_reading.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

namespace {

const uint16_t PCM = 1;

// The casts through unsigned char keep a byte of 0x80 or more from being sign-extended over the
// higher ones where char is signed: bytes 44 AC 00 00 give 44100.
uint32_t Little32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

uint16_t Little16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Needs 16 readable bytes at the offset, which ReadWav makes sure of from the chunk's size.
void ReadFormat(const std::string& bytes, size_t at, WavSound* sound) {
    uint16_t tag = Little16(bytes, at);
    if (tag != PCM || Little16(bytes, at + 14) != 16) {
        throw std::runtime_error("not 16-bit PCM");
    }
    sound->channels = Little16(bytes, at + 2);
    sound->rate = static_cast<int>(Little32(bytes, at + 4));
}

}  // namespace

WavSound ReadWav(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and is refused here too.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        throw std::runtime_error(path + ": not a WAV file");
    }
    WavSound sound;
    // Chunks follow one another, each padded to an even length.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        size_t size = Little32(bytes, at + 4);
        size_t body = at + 8;
        if (body + size > bytes.size()) throw std::runtime_error(path + ": a chunk runs past the end");
        if (id == "fmt " && size >= 16) ReadFormat(bytes, body, &sound);
        if (id == "data") {
            if (sound.channels == 0) throw std::runtime_error(path + ": data before its format");
            // An odd last byte makes no sample: a size of 5 gives two.
            for (size_t sample = body; sample + 2 <= body + size; sample += 2) {
                sound.samples.push_back(static_cast<int16_t>(Little16(bytes, sample)));
            }
            return sound;
        }
        at = body + size + size % 2;
    }
    throw std::runtime_error(path + ": no sound in it");
}

}  // namespace test_support
