// The narrow and the wide channel, as they reach standard output.
#include <gtest/gtest.h>

#include <string>

#include "media_platform.h"
#include "stdout_capture.h"

namespace {

using test_support::StdoutCapture;

TEST(ConsoleStreamsTest, NarrowAndWideTextArriveInTheOrderWritten) {
    StdoutCapture captured;
    BSTR name = SysAllocString(OLESTR("Speakers"));
    // Neither "one " nor "two " is flushed before the other channel writes, so the text stays in
    // order only if changing channel lets nothing overtake what is waiting.
    std::cout << "one ";
    std::wcout << L"two ";
    std::cout << "three" << std::endl;
    std::wcout << "Addition of " << name << " successful..." << std::endl;
    std::cout << "last" << std::endl;
    SysFreeString(name);
    EXPECT_EQ(captured.Text(), "one two three\nAddition of Speakers successful...\nlast\n");
}

TEST(ConsoleStreamsTest, EndOfLineIsALineFeedAndAFlush) {
    StdoutCapture captured;
    std::cout << "narrow" << std::endl;
    EXPECT_EQ(captured.Text(), "narrow\n");
    std::wcout << L"wide" << std::endl;
    EXPECT_EQ(captured.Text(), "narrow\nwide\n");
}

TEST(ConsoleStreamsTest, WideTextOutsideAsciiArrivesAsUtf8) {
    StdoutCapture captured;
    // The three characters outside Latin text take two, three and four bytes: U+00FC gives C3 BC,
    // U+20AC gives E2 82 AC, and U+1D11E, a surrogate pair in UTF-16, must be joined before it
    // gives F0 9D 84 9E.
    std::wcout << u"Gr\u00FC\u00DFe \u20AC \U0001D11E" << std::endl;
    EXPECT_EQ(captured.Text(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9D\x84\x9E\n");
}

TEST(ConsoleStreamsTest, LoneSurrogatesArriveAsReplacementCharacters) {
    StdoutCapture captured;
    // The first 0xD834 is followed by a letter, both 0xDD1E lack a high half before them, and the
    // last 0xD834 meets the terminator: four lone halves, four replacements.
    const char16_t lone[] = {u'a', 0xD834, u'b', 0xDD1E, 0xDD1E, 0xD834, 0};
    std::wcout << lone << std::endl;
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(captured.Text(), "a" + replacement + "b" + replacement + replacement + replacement + "\n");
}

TEST(ConsoleStreamsTest, NarrowTextPassesAsBytes) {
    StdoutCapture captured;
    std::cout << "Front Mic \xE9\xFF" << std::endl;
    EXPECT_EQ(captured.Text(), "Front Mic \xE9\xFF\n");
}

}  // namespace
