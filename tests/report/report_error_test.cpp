// What the user is shown when a platform call fails.
#include "report/report_error.h"

#include <gtest/gtest.h>

#include <string>

#include "error_text.h"
#include "recorded_boxes.h"
#include "stdout_capture.h"

namespace {

using test_support::RecordedBoxes;
using test_support::StdoutCapture;
using test_support::TextOf;

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters and digits.
struct ReportCase {
    const char* name;
    HRESULT code;
    std::u16string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReportCase.
void PrintTo(const ReportCase& row, std::ostream* out) { *out << row.name; }

// Codes with a platform text expect that text; the rest expect lowercase hex without leading
// zeros. S_FALSE is 1 and shows a blank before its single digit.
const ReportCase kReportCases[] = {
    {"PlatformText", E_NOINTERFACE, TextOf(E_NOINTERFACE)},
    {"PlatformTextOfAnotherCode", REGDB_E_CLASSNOTREG, TextOf(REGDB_E_CLASSNOTREG)},
    {"NegativeWithoutText", MakeResult(0x8BADF00D), u"Unknown Error: 0x8badf00d"},
    {"NegativeWithZerosInside", MakeResult(0x80000001), u"Unknown Error: 0x80000001"},
    {"FalseWithoutText", S_FALSE, u"Unknown Error: 0x 1"},
    {"SuccessWithoutText", VFW_S_DUPLICATE_NAME, u"Unknown Error: 0x4022d"},
};

class ReportErrorTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportErrorTest, ShowsOneErrorBoxAndWritesNothing) {
    StdoutCapture captured;
    RecordedBoxes boxes;
    ReportError(GetParam().code);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Keeps an empty lookup from matching an equally empty box.
    EXPECT_FALSE(GetParam().text.empty());
    EXPECT_EQ(boxes.Shown()[0].text, GetParam().text);
    EXPECT_EQ(boxes.Shown()[0].caption, u"Error!");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONERROR);
    // Pushes out text still buffered in the stream, which the capture would otherwise miss.
    std::cout.flush();
    EXPECT_EQ(captured.Text(), "");
}

INSTANTIATE_TEST_SUITE_P(Codes, ReportErrorTest, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

}  // namespace
