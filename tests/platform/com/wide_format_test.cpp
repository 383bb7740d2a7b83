// The bounded wide formatter, as error reporting uses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "media_platform.h"

namespace {

// A code and the field expected for it, without the "0x" that the format string itself puts in
// front.
struct FormatCase {
    HRESULT code;
    std::u16string shown;
};

// Test names take the printed case; the default print would show the string's raw bytes.
void PrintTo(const FormatCase& formatCase, std::ostream* out) {
    *out << "0x" << std::hex << static_cast<std::uint32_t>(formatCase.code);
}

class HexFieldTest : public testing::TestWithParam<FormatCase> {};

// "%2x": the 32 bits in lowercase, no leading zeros, at least two wide, padded with spaces.
TEST_P(HexFieldTest, FormatsTheCode) {
    WCHAR buffer[MAX_ERROR_TEXT_LEN];
    EXPECT_EQ(StringCchPrintfW(buffer, MAX_ERROR_TEXT_LEN, OLESTR("0x%2x"), GetParam().code), S_OK);
    // The padding comes after the prefix, so S_OK reads "0x 0" with a space, not "0x00".
    EXPECT_EQ(std::u16string(buffer), u"0x" + GetParam().shown);
}

// The values cover one digit (padded), exactly two, and more than two, where the width has no
// effect. 0xFFFFFFFF must give eight digits, so the top bit is not extended into a wider number.
INSTANTIATE_TEST_SUITE_P(Codes, HexFieldTest,
                         testing::Values(FormatCase{S_OK, u" 0"}, FormatCase{S_FALSE, u" 1"}, FormatCase{0xAB, u"ab"},
                                         FormatCase{0x4022D, u"4022d"}, FormatCase{E_FAIL, u"80004005"},
                                         FormatCase{MakeResult(0xFFFFFFFF), u"ffffffff"}));

TEST(WideFormatTest, LongOutputIsCutToTheBufferWithItsTerminator) {
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The whole text, "Error 0x80004005", has 16 characters. A length of 6 leaves five of them and
    // the terminator at index 5, so index 6 must keep its filler.
    EXPECT_EQ(StringCchPrintfW(buffer, 6, OLESTR("Error 0x%2x"), E_FAIL), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"Error");
    EXPECT_EQ(buffer[6], u'#');
}

TEST(WideFormatTest, OutputThatJustFitsIsWhole) {
    WCHAR buffer[5];
    // "0xab" and its terminator fill the five units exactly, which is still a success; with one
    // unit less the last digit is lost and the call says so.
    EXPECT_EQ(StringCchPrintfW(buffer, 5, OLESTR("0x%2x"), 0xAB), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"0xab");
    EXPECT_EQ(StringCchPrintfW(buffer, 4, OLESTR("0x%2x"), 0xAB), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), u"0xa");
}

TEST(WideFormatTest, AFullErrorBufferKeeps159Characters) {
    WCHAR buffer[MAX_ERROR_TEXT_LEN];
    // There is no conversion in this format, so its 200 characters are also the output, more than
    // the buffer holds.
    const std::u16string longFormat(200, u'a');
    EXPECT_EQ(StringCchPrintfW(buffer, MAX_ERROR_TEXT_LEN, longFormat.c_str()), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer), longFormat.substr(0, MAX_ERROR_TEXT_LEN - 1));
}

TEST(WideFormatTest, NoBufferIsInvalid) {
    WCHAR buffer[1] = {u'#'};
    // A length of 0 is an invalid argument, not a cut: there is no room even for the terminator,
    // and the buffer stays untouched.
    EXPECT_EQ(StringCchPrintfW(buffer, 0, OLESTR("x")), E_INVALIDARG);
    EXPECT_EQ(buffer[0], u'#');
    // A null buffer is refused with the same code, although the length given is not zero.
    EXPECT_EQ(StringCchPrintfW(nullptr, 4, OLESTR("x")), E_INVALIDARG);
}

}  // namespace
