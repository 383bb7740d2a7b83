// UTF-8 and UTF-16 conversions of the layer. Text that cannot be converted becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// The length of the well-formed UTF-8 sequence at text[at], whose code point it stores, or 0
// when the bytes there are malformed.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint);

// UTF-16 to code points: surrogate pairs joined, a lone surrogate as U+FFFD.
std::u32string CodePointsFromUtf16(std::u16string_view text);

std::string Utf8FromUtf16(std::u16string_view text);

// A malformed UTF-8 sequence, with the continuation bytes that follow it, becomes one U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
