// The platform's texts for result codes.
#include <gtest/gtest.h>

#include <string>

#include "error_text.h"
#include "media_platform.h"

namespace {

using test_support::TextOf;

// Every failure that the layer itself returns.
const HRESULT kLayerFailures[] = {
    E_NOTIMPL,       E_NOINTERFACE,     E_POINTER,
    E_FAIL,          E_UNEXPECTED,      E_ACCESSDENIED,
    E_OUTOFMEMORY,   E_INVALIDARG,      CLASS_E_NOAGGREGATION,
    REGDB_E_CLASSNOTREG, CO_E_NOTINITIALIZED, CO_E_OBJNOTREG,
    RPC_E_CHANGED_MODE, STRSAFE_E_INSUFFICIENT_BUFFER, VFW_E_ALREADY_CONNECTED,
    VFW_E_NO_ACCEPTABLE_TYPES, VFW_E_INVALID_DIRECTION, VFW_E_NOT_FOUND,
    VFW_E_NOT_IN_GRAPH,
};

class LayerFailureTextTest : public testing::TestWithParam<HRESULT> {};

TEST_P(LayerFailureTextTest, HasAWholeTerminatedText) {
    WCHAR buffer[MAX_ERROR_TEXT_LEN];
    // The filler makes units that were never written visible: a zero at buffer[count] must come
    // from the call itself.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    DWORD count = AMGetErrorTextW(GetParam(), buffer, MAX_ERROR_TEXT_LEN);
    ASSERT_GT(count, 0u);
    // The count leaves out the terminator, so it has to stay below the buffer's length.
    ASSERT_LT(count, MAX_ERROR_TEXT_LEN);
    EXPECT_EQ(buffer[count], 0);
    // Fails if a zero stands before the end that the count claims.
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer), count);
    EXPECT_EQ(buffer[count - 1], u'.') << "a whole sentence";
}

INSTANTIATE_TEST_SUITE_P(Codes, LayerFailureTextTest, testing::ValuesIn(kLayerFailures));

// Compares every code with every other one, so two codes that share a text fail here, and the
// message names both.
TEST(ErrorTextTest, TextsTellTheCodesApart) {
    for (HRESULT first : kLayerFailures) {
        for (HRESULT second : kLayerFailures) {
            if (first == second) continue;
            EXPECT_NE(TextOf(first), TextOf(second)) << std::hex << first << " " << second;
        }
    }
}

TEST(ErrorTextTest, CodesWithoutTextWriteNothing) {
    // Success codes have no text, and neither does a failure code unknown to the layer: 0x8BADF00D
    // has its top bit set, which marks a failure.
    for (HRESULT hr : {S_OK, S_FALSE, VFW_S_DUPLICATE_NAME, MakeResult(0x8BADF00D)}) {
        WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
        EXPECT_EQ(AMGetErrorTextW(hr, buffer, 4), 0u) << std::hex << hr;
        EXPECT_EQ(buffer[0], u'#');
    }
}

TEST(ErrorTextTest, TextIsCutToFitWithItsTerminator) {
    const std::u16string full = TextOf(E_NOINTERFACE);
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A length of 6 leaves five characters and the terminator at index 5; index 6 lies in the
    // array but outside the length given.
    EXPECT_EQ(AMGetErrorTextW(E_NOINTERFACE, buffer, 6), 5u);
    EXPECT_EQ(std::u16string(buffer), full.substr(0, 5));
    EXPECT_EQ(buffer[6], u'#') << "nothing written past the length given";
}

TEST(ErrorTextTest, TextThatJustFitsIsWhole) {
    const std::u16string full = TextOf(E_FAIL);
    // One unit more than the text, for the terminator.
    std::u16string buffer(full.size() + 1, u'#');
    EXPECT_EQ(AMGetErrorTextW(E_FAIL, buffer.data(), static_cast<DWORD>(buffer.size())), full.size());
    // The terminator is part of this string's size, so it has to be appended to the expected text
    // as well.
    EXPECT_EQ(buffer, full + u'\0');
}

TEST(ErrorTextTest, NoRoomMeansNothingWritten) {
    WCHAR buffer[2] = {u'#', u'#'};
    // With length 0 there is no room even for a terminator, so the buffer must stay as it was.
    EXPECT_EQ(AMGetErrorTextW(E_FAIL, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], u'#');
    // A null buffer gives 0 too, whatever length comes with it.
    EXPECT_EQ(AMGetErrorTextW(E_FAIL, nullptr, MAX_ERROR_TEXT_LEN), 0u);
}

}  // namespace
