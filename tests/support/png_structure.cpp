/*
 * Checks a PNG held in memory by walking its chunks from the signature on, testing each one's
 * bounds and checksum, without decompressing the image data.
 */
#include "png_structure.h"

#include <cstdint>

namespace test_support {

namespace {

const char SIGNATURE[] = "\x89PNG\r\n\x1a\n";
const size_t SIGNATURE_SIZE = 8;
const uint32_t HEADER_SIZE = 13;

uint32_t Big32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The cast keeps bytes of 0x80 and up from sign-extending into the higher bits.
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The CRC-32 of ISO 3309, which each chunk carries over its type and data.
uint32_t Crc32(const std::string& bytes, size_t at, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at; i < at + count; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        // Subtracting the low bit from zero gives a mask of all ones or none, so the polynomial
        // goes in only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

bool IsWholePng(const std::string& bytes) {
    if (bytes.compare(0, SIGNATURE_SIZE, SIGNATURE, SIGNATURE_SIZE) != 0) return false;
    bool imageData = false;
    for (size_t at = SIGNATURE_SIZE; at + 12 <= bytes.size();) {
        uint32_t length = Big32(bytes, at);
        size_t end = at + 12 + length;
        // The bounds test comes first, so the checksum reads stay inside the string. A 13-byte
        // header at 8 ends at 33, its CRC at 29.
        if (end > bytes.size() || Crc32(bytes, at + 4, 4 + length) != Big32(bytes, at + 8 + length)) return false;
        std::string type = bytes.substr(at + 4, 4);
        if (at == SIGNATURE_SIZE &&
            (type != "IHDR" || length != HEADER_SIZE || Big32(bytes, at + 8) == 0 || Big32(bytes, at + 12) == 0)) {
            return false;
        }
        if (type == "IDAT") imageData = true;
        // Bytes after the end chunk fail too.
        if (type == "IEND") return imageData && end == bytes.size();
        at = end;
    }
    return false;
}

}  // namespace test_support
