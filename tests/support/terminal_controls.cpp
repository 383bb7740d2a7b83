/*
 * Walks the output once and steps over whole UTF-8 sequences, so that a continuation byte from
 * 0x80 to 0x9F is not taken for a control.
 */
#include "terminal_controls.h"

namespace test_support {

namespace {

unsigned char ByteAt(const std::string& text, size_t at) { return static_cast<unsigned char>(text[at]); }

bool IsContinuation(const std::string& text, size_t at) { return at < text.size() && (ByteAt(text, at) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at text[at] as its lead byte and continuations give it, or 0.
size_t SequenceLength(const std::string& text, size_t at) {
    unsigned char lead = ByteAt(text, at);
    // 0xC0 and 0xC1 could start only overlong forms, and 0xF5 upwards lies beyond Unicode, so none
    // of them counts as a lead byte.
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    for (size_t next = 1; next < length; ++next) {
        if (!IsContinuation(text, at + next)) return 0;
    }
    return length;
}

}  // namespace

bool OnlyLineEndsAmongControls(const std::string& output) {
    for (size_t at = 0; at < output.size();) {
        unsigned char byte = ByteAt(output, at);
        // Comes before the control test, which rejects a "\r" or "\n" on its own.
        if (output.compare(at, 2, "\r\n") == 0) {
            at += 2;
        } else if (byte < 0x20 || byte == 0x7F) {
            return false;
        } else if (byte < 0x80) {
            at += 1;
        } else if (size_t length = SequenceLength(output, at)) {
            // C2 85 is the control U+0085; C2 A0 passes.
            if (byte == 0xC2 && ByteAt(output, at + 1) <= 0x9F) return false;
            at += length;
        } else if (byte <= 0x9F) {
            return false;
        } else {
            at += 1;
        }
    }
    return true;
}

}  // namespace test_support
