/*
 * Replaces characters a terminal would act on. The three ForTerminal functions only transform and
 * leave the terminal check to their caller, while OneLineName asks IsTerminal itself and picks its
 * test by the answer. They share IsControlCharacter, so a change to its ranges alters narrow, wide
 * and UTF-8 output together.
 */
#include "console/terminal_text.h"

#include <unistd.h>

#include "com/utf8.h"
#include "console_runtime.h"

namespace {

const char NARROW_STAND_IN = '?';

}  // namespace

bool IsTerminal(int fd) {
    // Only here does text reach a terminal that acts on what it holds: a Windows console
    // interprets no sequences unless a program asks it to, which this one never does.
    return isatty(fd) == 1;
}

bool IsAsciiControl(char32_t character) { return character < 0x20 || character == 0x7F; }

bool IsControlCharacter(char32_t character) {
    return IsAsciiControl(character) || (character >= 0x80 && character <= 0x9F);
}

bool IsBidiControl(char32_t character) {
    return (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
}

void AppendNarrowForTerminal(std::string& out, std::string_view bytes) {
    for (char byte : bytes) {
        // Without the cast, a signed char holding 0x9B would widen to 0xFFFFFF9B and miss the C1
        // range.
        bool control = byte != '\n' && IsControlCharacter(static_cast<unsigned char>(byte));
        out += control ? NARROW_STAND_IN : byte;
    }
}

char32_t WideForTerminal(char32_t character) {
    bool control = character != U'\n' && IsControlCharacter(character);
    return control ? kReplacementCharacter : character;
}

std::string LineForTerminal(std::string_view utf8) {
    std::string shown;
    for (size_t at = 0; at < utf8.size();) {
        char32_t character = 0;
        size_t length = DecodeUtf8(utf8, at, character);
        // A failed decode has length 0, so one byte is skipped to keep the loop moving.
        if (length == 0 || IsControlCharacter(character)) {
            shown += NARROW_STAND_IN;
            at += length == 0 ? 1 : length;
            continue;
        }
        shown.append(utf8.substr(at, length));
        at += length;
    }
    return shown;
}

std::u16string OneLineName(std::u16string_view name, int fd) {
    bool terminal = IsTerminal(fd);
    std::u16string shown(name);
    for (char16_t& unit : shown) {
        // No tested range meets the surrogates, so pairs pass intact and the length stays the
        // same. Line feeds are replaced too, unlike in WideForTerminal.
        bool hidden = terminal ? IsControlCharacter(unit) || IsBidiControl(unit) : IsAsciiControl(unit);
        if (hidden) unit = static_cast<char16_t>(kReplacementCharacter);
    }
    return shown;
}

std::u16string OneLineName(std::string_view utf8Name, int fd) { return OneLineName(Utf16FromUtf8(utf8Name), fd); }
