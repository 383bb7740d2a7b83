// std::cout and std::wcout both write to standard output here, through one buffer, so that
// their text arrives in the order it was written. Wide text is encoded as UTF-8.
// (The C streams would let only one of the two orientations work on the same file.)
#include <unistd.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "com/utf8.h"
#include "console/descriptor_write.h"
#include "console_runtime.h"

namespace {

class StandardOutput {
public:
    void Append(const char* bytes, size_t count) { pending_.append(bytes, count); }
    void Append(const std::string& bytes) { pending_ += bytes; }

    // Returns false when standard output refused the bytes.
    bool Flush() {
        bool complete = WriteAll(STDOUT_FILENO, pending_);
        pending_.clear();
        return complete;
    }

private:
    std::string pending_;
};

class NarrowBuffer final : public std::streambuf {
public:
    explicit NarrowBuffer(StandardOutput& output) : output_(output) {}

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            char byte = traits_type::to_char_type(ch);
            output_.Append(&byte, 1);
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        output_.Append(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override { return output_.Flush() ? 0 : -1; }

private:
    StandardOutput& output_;
};

class WideBuffer final : public std::wstreambuf {
public:
    explicit WideBuffer(StandardOutput& output) : output_(output) {}

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) Encode(traits_type::to_char_type(ch));
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const wchar_t* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) Encode(s[i]);
        return n;
    }
    int sync() override { return output_.Flush() ? 0 : -1; }

private:
    void Encode(wchar_t ch) {
        std::string bytes;
        AppendUtf8(bytes, static_cast<char32_t>(ch));
        output_.Append(bytes);
    }

    StandardOutput& output_;
};

struct ConsoleStreams {
    ConsoleStreams() {
        // Never destroyed: the standard streams flush through these buffers at the very end.
        auto* output = new StandardOutput;
        std::cout.rdbuf(new NarrowBuffer(*output));
        std::wcout.rdbuf(new WideBuffer(*output));
    }
};

const ConsoleStreams installed;

}  // namespace

// Named at link time so that every program linking the layer gets these streams.
extern "C" const int audio_passthrough_console_streams = 1;

std::wostream& operator<<(std::wostream& out, const OLECHAR* text) {
    if (!text) return out;
    std::u16string_view units(text);
    for (char32_t codePoint : CodePointsFromUtf16(units)) out.put(static_cast<wchar_t>(codePoint));
    return out;
}
