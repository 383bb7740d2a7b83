/*
 * Checks the verdict and the console trace of the name comparison, row by row. A trace holds the
 * position of each compared unit, a line break, then both names with a space between; names of
 * different length leave none.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_text.h"
#include "devices/friendly_name_match.h"

namespace {

// The positions 0 to 30 written one after another.
const char POSITIONS_OF_31[] = "0123456789101112131415161718192021222324252627282930";
static_assert(sizeof(POSITIONS_OF_31) - 1 == 52, "ten one-digit and twenty-one two-digit positions");

struct NameCase {
    const char* title;
    std::u16string candidate;
    std::u16string wanted;
    bool equal;
    std::string trace;
};

// Lets GoogleTest print the title in place of the row's bytes.
std::ostream& operator<<(std::ostream& out, const NameCase& nameCase) { return out << nameCase.title; }

class CompareFriendlyNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(CompareFriendlyNamesTest, DecidesAndTraces) {
    const NameCase& nameCase = GetParam();
    // Explicit lengths, so the strings hold exactly the units of the row.
    BSTR candidate = SysAllocStringLen(nameCase.candidate.data(), static_cast<UINT>(nameCase.candidate.size()));
    BSTR wanted = SysAllocStringLen(nameCase.wanted.data(), static_cast<UINT>(nameCase.wanted.size()));
    bool equal = false;
    std::string trace = ConsoleTextOf([&] { equal = CompareFriendlyNames(candidate, wanted); });
    SysFreeString(candidate);
    SysFreeString(wanted);

    EXPECT_EQ(equal, nameCase.equal);
    EXPECT_EQ(trace, nameCase.trace);
}

// Units are compared whole but written as their low byte: U+0141 appears as A (0x41) yet differs
// from it, and U+0100 becomes a zero that ends the written name. A mismatch doesn't stop the
// trace: "Front mic" differs at position 6 and still runs to 8.
INSTANTIATE_TEST_SUITE_P(
    Names, CompareFriendlyNamesTest,
    testing::Values(
        NameCase{"equal 31-unit names", u"Front Mic (IDT High Definition ", u"Front Mic (IDT High Definition ", true,
                 std::string(POSITIONS_OF_31) + "\nFront Mic (IDT High Definition  Front Mic (IDT High Definition \n"},
        NameCase{"different lengths", u"Speakers/HP (IDT High Definition", u"Speakers/HP (IDT High Definitio", false,
                 ""},
        NameCase{"two empty names", u"", u"", true, "\n \n"},
        NameCase{"letter case", u"Front mic", u"Front Mic", false, "012345678\nFront mic Front Mic\n"},
        NameCase{"a unit outside 7 bits as its low byte", u"Caf\u00E9", u"Caf\u00E9", true,
                 "0123\nCaf\xE9 Caf\xE9\n"},
        NameCase{"a zero low byte ends the written copy", u"ab\u0100d", u"ab\u0100d", true, "0123\nab ab\n"},
        NameCase{"units after a zero low byte still compared", u"ab\u0100d", u"ab\u0100e", false, "0123\nab ab\n"},
        NameCase{"an upper-byte difference", u"\u0141BC", u"ABC", false, "012\nABC ABC\n"}));

}  // namespace
