/*
 * Checks that a BSTR counts its characters and ends in a zero.
 */
#include <gtest/gtest.h>

#include "media_platform.h"

TEST(BstrTest, KeepsLengthAndTerminator) {
    BSTR text = SysAllocString(OLESTR("abc"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[3], 0);
    SysFreeString(text);
}
