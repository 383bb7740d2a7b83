/*
 * Converts in both directions by way of single code points: one is taken from the input, by
 * DecodeUtf8 or by joining surrogates, and then appended in the other encoding. Malformed input
 * does not stop a conversion; a replacement character takes its place and the walk goes on.
 * DecodeUtf8 only reports a bad sequence, and its caller decides how far to skip.
 */
#include "com/utf8.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
    // give 0xDE00.
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

}  // namespace

// The caller must keep at below text.size(), since the lead byte is read unchecked. On failure
// codePoint may already hold a partial value.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // C0 and C1 could only start overlong forms, and leads above F4 only values past U+10FFFF, so
    // they get length 0, as a stray continuation byte does.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                    : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    codePoint = lead & kLeadMask[length];
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // A code point has one valid length: E0 80 80 decodes to 0, which is below the 0x800 that
    // three bytes must reach, and is refused.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = kReplacementCharacter;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::u32string CodePointsFromUtf16(std::u16string_view text) {
    std::u32string codePoints;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            codePoints += 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            codePoints += kReplacementCharacter;
        } else {
            codePoints += unit;
        }
    }
    return codePoints;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    for (char32_t codePoint : CodePointsFromUtf16(text)) AppendUtf8(out, codePoint);
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    size_t at = 0;
    while (at < text.size()) {
        char32_t codePoint = 0;
        size_t length = DecodeUtf8(text, at, codePoint);
        if (length == 0) {
            out += static_cast<char16_t>(kReplacementCharacter);
            // Moving past the lead first guarantees progress. For E2 82 41, E2 is passed here and
            // 82 by the loop below, so the result is one replacement character and then "A".
            ++at;
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
            continue;
        }
        AppendUtf16(out, codePoint);
        at += length;
    }
    return out;
}
