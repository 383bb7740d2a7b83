// std::cout and std::wcout both write to standard output here, through one buffer, so that
// their text arrives in the order it was written; std::cerr and std::wcerr share one for standard
// error. Wide text is encoded as UTF-8. (The C streams would let only one of the two
// orientations work on the same file.)
#include <unistd.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "com/utf8.h"
#include "console/descriptor_write.h"
#include "console/terminal_text.h"
#include "console_runtime.h"

namespace {

// Text waits here for the next flush with each channel's part as it was written, so that its
// form can follow what the descriptor is at that moment. The program's own text holds only
// printable characters and line feeds, so on a terminal every other control came from a name
// and is shown as a stand-in; a pipe or a file gets the bytes unchanged.
class ConsoleOutput {
public:
    explicit ConsoleOutput(int fd) : fd_(fd) {}

    void AppendNarrow(const char* bytes, size_t count) { PieceFor(false).narrow.append(bytes, count); }
    void AppendWide(char32_t character) { PieceFor(true).wide += character; }

    // Returns false when standard output refused the bytes.
    bool Flush() {
        bool terminal = IsTerminal(fd_);
        std::string bytes;
        for (const Piece& piece : pending_) {
            if (piece.isWide) {
                for (char32_t character : piece.wide) AppendUtf8(bytes, terminal ? WideForTerminal(character) : character);
            } else if (terminal) {
                AppendNarrowForTerminal(bytes, piece.narrow);
            } else {
                bytes += piece.narrow;
            }
        }
        pending_.clear();
        return WriteAll(fd_, bytes);
    }

private:
    struct Piece {
        bool isWide;
        std::string narrow;
        std::u32string wide;
    };

    Piece& PieceFor(bool isWide) {
        if (pending_.empty() || pending_.back().isWide != isWide) pending_.push_back({isWide, {}, {}});
        return pending_.back();
    }

    int fd_;
    std::vector<Piece> pending_;
};

class NarrowBuffer final : public std::streambuf {
public:
    explicit NarrowBuffer(ConsoleOutput& output) : output_(output) {}

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            char byte = traits_type::to_char_type(ch);
            output_.AppendNarrow(&byte, 1);
        }
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        output_.AppendNarrow(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override { return output_.Flush() ? 0 : -1; }

private:
    ConsoleOutput& output_;
};

class WideBuffer final : public std::wstreambuf {
public:
    explicit WideBuffer(ConsoleOutput& output) : output_(output) {}

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) Append(traits_type::to_char_type(ch));
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const wchar_t* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) Append(s[i]);
        return n;
    }
    int sync() override { return output_.Flush() ? 0 : -1; }

private:
    void Append(wchar_t ch) { output_.AppendWide(static_cast<char32_t>(ch)); }

    ConsoleOutput& output_;
};

struct ConsoleStreams {
    ConsoleStreams() {
        // Never destroyed: the standard streams flush through these buffers at the very end.
        auto* output = new ConsoleOutput(STDOUT_FILENO);
        std::cout.rdbuf(new NarrowBuffer(*output));
        std::wcout.rdbuf(new WideBuffer(*output));
        auto* errors = new ConsoleOutput(STDERR_FILENO);
        std::cerr.rdbuf(new NarrowBuffer(*errors));
        std::wcerr.rdbuf(new WideBuffer(*errors));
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
