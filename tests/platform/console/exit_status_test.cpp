// What a result code becomes as the exit status of a process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media_platform.h"

namespace {

struct StatusCase {
    HRESULT code;
    int status;
};

class ExitStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatusTest, ProcessEndsWithIt) {
    EXPECT_EXIT(std::exit(ExitStatusFromResult(GetParam().code)), testing::ExitedWithCode(GetParam().status), "");
}

// Only the low 8 bits of a status reach the parent; a failure whose low 8 bits are zero must
// not read as success.
INSTANTIATE_TEST_SUITE_P(Codes, ExitStatusTest,
                         testing::Values(StatusCase{S_OK, 0}, StatusCase{E_OUTOFMEMORY, 0x0E},
                                         StatusCase{CLASS_E_NOAGGREGATION, 0x10}, StatusCase{RPC_E_CHANGED_MODE, 0x06},
                                         StatusCase{E_UNEXPECTED, 0xFF}, StatusCase{MakeResult(0x80040100), 1},
                                         StatusCase{MakeResult(0x80000000), 1}));

TEST(ExitStatusFromResultTest, IsTheCodeItselfWhenItsLowBitsShow) {
    EXPECT_EQ(ExitStatusFromResult(E_OUTOFMEMORY), E_OUTOFMEMORY);
    EXPECT_EQ(ExitStatusFromResult(RPC_E_CHANGED_MODE), RPC_E_CHANGED_MODE);
}

}  // namespace
