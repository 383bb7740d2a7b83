// Text that others chose, on its way to a terminal and to a pipe or a file: the console's two
// channels, one-line texts (the sound status, the boxes) and names for listings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/terminal_text.h"
#include "media_platform.h"
#include "console_text.h"
#include "terminal_capture.h"

namespace {

using test_support::TerminalCapture;

const std::string FFFD = "\xEF\xBF\xBD";

struct HostileText {
    const char* label;
    std::u16string units;
    // The narrow channel's bytes (the low byte of each unit) as a terminal gets them.
    std::string narrowOnTerminal;
    // The wide channel's UTF-8 as a terminal gets it.
    std::string wideOnTerminal;
};

void PrintTo(const HostileText& text, std::ostream* out) { *out << text.label; }

// The low byte of each unit, as the trace of the name comparison writes a name.
std::string LowBytes(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) bytes += static_cast<char>(unit & 0xFF);
    return bytes;
}

std::string Utf8(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | (unit >> 6));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

// Narrow bytes 0x80 to 0x9F are C1 controls to a terminal in 8-bit mode, and every UTF-8 form of
// a C1 or bidirectional control holds one as its second byte, so neither kind gets through.
const HostileText HOSTILE_TEXTS[] = {
    {"WindowTitle", u"Mic \x1b]0;PWNED\x07 end", "Mic ?]0;PWNED? end", "Mic " + FFFD + "]0;PWNED" + FFFD + " end"},
    {"CursorAndColour", u"\x1b[2J\x1b[H\x1b[31mRed", "?[2J?[H?[31mRed", FFFD + "[2J" + FFFD + "[H" + FFFD + "[31mRed"},
    {"BellBackspaceReturnTab", u"a\x07" u"b\x08" u"c\rd\te", "a?b?c?d?e", "a" + FFFD + "b" + FFFD + "c" + FFFD + "d" + FFFD + "e"},
    {"Delete", u"x\x7Fy", "x?y", "x" + FFFD + "y"},
    {"C1ControlSequenceIntroducer", u"\x9B" u"2J", "?2J", FFFD + "2J"},
    {"C1AsUtf8Bytes", u"\xC2\x9B" u"2J", "\xC2?2J", "\xC3\x82" + FFFD + "2J"},
    {"BidiControlsAsUtf8Bytes", u"\xE2\x80\xAE" u"x\xE2\x81\xA6", "\xE2?\xAEx\xE2?\xA6",
     "\xC3\xA2" + FFFD + "\xC2\xAEx\xC3\xA2" + FFFD + "\xC2\xA6"},
    {"LineFeedStays", u"one\ntwo", "one\ntwo", "one\ntwo"},
    {"PrintableAndLatin1Stay", u"Gr\xFC\xDF" u"e \xA0\xFF", "Gr\xFC\xDF" "e \xA0\xFF", "Gr\xC3\xBC\xC3\x9F" "e \xC2\xA0\xC3\xBF"},
};

class HostileTextTest : public testing::TestWithParam<HostileText> {};

// Failures are told on standard output, so each test looks at what the terminal got once
// the terminal is gone.
template <typename Call>
std::string TerminalTextOf(Call call) {
    TerminalCapture terminal(STDOUT_FILENO);
    call();
    return terminal.Text();
}

TEST_P(HostileTextTest, ATerminalGetsEachControlAsAStandInOneForOne) {
    const HostileText& text = GetParam();
    std::string shown = TerminalTextOf([&] {
        std::cout << LowBytes(text.units) << std::endl;
        std::wcout << text.units.c_str() << std::endl;
    });
    EXPECT_EQ(shown, text.narrowOnTerminal + "\n" + text.wideOnTerminal + "\n");
}

TEST_P(HostileTextTest, APipeOrAFileGetsTheBytesUnchanged) {
    const HostileText& text = GetParam();
    std::string written = ConsoleTextOf([&] {
        std::cout << LowBytes(text.units) << std::endl;
        std::wcout << text.units.c_str() << std::endl;
    });
    EXPECT_EQ(written, LowBytes(text.units) + "\n" + Utf8(text.units) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Names, HostileTextTest, testing::ValuesIn(HOSTILE_TEXTS),
                         [](const testing::TestParamInfo<HostileText>& info) { return info.param.label; });

TEST(TerminalTextTest, TheWideChannelShowsC1ControlsAndOnlyThemAsStandIns) {
    std::string shown = TerminalTextOf([] { std::wcout << u"\x7F\x80\x9B\x9F\xA0\u202E" << std::endl; });
    EXPECT_EQ(shown, FFFD + FFFD + FFFD + FFFD + "\xC2\xA0\xE2\x80\xAE\n");
}

TEST(TerminalTextTest, TheChannelsKeepTheirOrderOnATerminal) {
    std::string shown = TerminalTextOf([] {
        std::cout << "one\x1b ";
        std::wcout << L"two\x1b ";
        std::cout << "three" << std::endl;
    });
    EXPECT_EQ(shown, "one? two" + FFFD + " three\n");
}

TEST(TerminalTextTest, WhatStandardOutputIsCountsWhenTheTextIsFlushed) {
    std::string inFile;
    std::string shown = TerminalTextOf([&] {
        std::cout << "\x1b[31m";
        inFile = ConsoleTextOf([] { std::cout << "\x1b[0m" << std::endl; });
        std::cout << "\x07" << std::endl;
    });
    EXPECT_EQ(inFile, "\x1b[31m\x1b[0m\n");
    EXPECT_EQ(shown, "?\n");
}

struct LineCase {
    const char* label;
    std::string utf8;
    std::string shown;
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.label; }

class LineForTerminalTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineForTerminalTest, ShowsEveryControlAndEveryStrayByteAsAQuestionMark) {
    EXPECT_EQ(LineForTerminal(GetParam().utf8), GetParam().shown);
}

const LineCase LINE_CASES[] = {
    {"Plain", "Speakers/HP (IDT High Definition Audio CODEC)", "Speakers/HP (IDT High Definition Audio CODEC)"},
    {"Utf8Stays", "K\xC3\xBC" "che \xE2\x82\xAC \xF0\x9F\x8E\xA4", "K\xC3\xBC" "che \xE2\x82\xAC \xF0\x9F\x8E\xA4"},
    {"WindowTitle", "Mic \x1b]0;PWNED\x07", "Mic ?]0;PWNED?"},
    {"LineBreaksAndTabs", "a\nb\r\nc\td", "a?b??c?d"},
    {"DeleteAndC1AsUtf8", "x\x7Fy\xC2\x9B" "2J\xC2\x80", "x?y?2J?"},
    {"StrayBytesOneForOne", "\x9B" "2J \xFF\xFE \xE2\x82", "?2J ?? ??"},
    {"OverlongAndSurrogate", "\xC0\xAF \xED\xA0\x80", "?? ???"},
};

INSTANTIATE_TEST_SUITE_P(Lines, LineForTerminalTest, testing::ValuesIn(LINE_CASES),
                         [](const testing::TestParamInfo<LineCase>& info) { return info.param.label; });

TEST(OneLineNameTest, OnAPipeOnlyTheAsciiControlsAreShownAsStandIns) {
    std::u16string shown;
    ConsoleTextOf([&] { shown = OneLineName(u"a\nb\x1b\x7F\x9B\u202E\u2066c"); });
    EXPECT_EQ(shown, u"a\uFFFDb\uFFFD\uFFFD\x9B\u202E\u2066c");
}

TEST(OneLineNameTest, OnATerminalSoAreTheC1AndTheBidirectionalControls) {
    std::u16string shown;
    TerminalTextOf([&] { shown = OneLineName(u"a\nb\x1b\x7F\x80\x9B\x9F\xA0\u2029\u202A\u202E\u202F\u2065\u2066\u2069\u206A"); });
    EXPECT_EQ(shown, u"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\xA0\u2029\uFFFD\uFFFD\u202F\u2065\uFFFD\uFFFD\u206A");
}

// A name on standard error follows what standard error is, whatever standard output is.
TEST(OneLineNameTest, OnStandardErrorItFollowsStandardError) {
    std::u16string shown;
    ConsoleTextOf([&] {
        TerminalCapture errors(STDERR_FILENO);
        shown = OneLineName(u"a\x9B\u202Eb", STDERR_FILENO);
    });
    EXPECT_EQ(shown, u"a\uFFFD\uFFFDb");
    TerminalCapture output(STDOUT_FILENO);
    int file = open("/dev/null", O_WRONLY);
    ASSERT_GE(file, 0);
    {
        test_support::DescriptorSwap errors(STDERR_FILENO, file, "redirect standard error");
        shown = OneLineName(u"a\x9B\u202Eb", STDERR_FILENO);
    }
    close(file);
    EXPECT_EQ(shown, u"a\x9B\u202Eb");
}

// Standard error's two channels are the console's too: UTF-8, in order, stand-ins on a terminal.
TEST(TerminalTextTest, StandardErrorGetsTheSameForm) {
    TerminalCapture errors(STDERR_FILENO);
    std::cerr << "one\x1b ";
    std::wcerr << u"K\u00FCche \u009B2J" << std::endl;
    EXPECT_EQ(errors.Text(), "one? K\xC3\xBC" "che " + FFFD + "2J\n");
}

}  // namespace
