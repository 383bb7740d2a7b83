// The pending-key test when standard input is not a terminal.
#include <gtest/gtest.h>

#include "media_platform.h"
#include "stdin_pipe.h"

namespace {

using test_support::StdinPipe;

TEST(KeyWaitTest, NothingPendingIsNoKey) {
    StdinPipe input;
    EXPECT_FALSE(_kbhit());
}

TEST(KeyWaitTest, PendingDataIsAKeyThatStaysUnread) {
    StdinPipe input;
    input.Write("k");
    // Asked twice because the first answer must not consume the byte: TakePending still finds "k",
    // and only then is nothing pending.
    EXPECT_TRUE(_kbhit());
    EXPECT_TRUE(_kbhit());
    EXPECT_EQ(input.TakePending(), "k");
    EXPECT_FALSE(_kbhit());
}

TEST(KeyWaitTest, EndOfInputIsAKey) {
    StdinPipe input;
    // Nothing was written, so the closed writer alone makes the answer true.
    input.CloseWriter();
    EXPECT_TRUE(_kbhit());
}

}  // namespace
