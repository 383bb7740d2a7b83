// A link that PipeWire refuses answers as a sound server's start failure would.
#include "pipewire/link_result.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(LinkResultTest, EachRefusalHasTheCodeOfItsCause) {
    const struct {
        int res;
        HRESULT expected;
    } cases[] = {
        {-EACCES, E_ACCESSDENIED},          {-EPERM, E_ACCESSDENIED},
        {-EBUSY, E_BUSY},                   {-ENOENT, E_DEVICE_NOT_CONNECTED},
        {-EINVAL, E_DEVICE_NOT_CONNECTED},  {-EPIPE, VFW_E_NO_AUDIO_HARDWARE},
        {-ENOTSUP, VFW_E_NO_ACCEPTABLE_TYPES}, {-ENOMEM, E_FAIL},
    };
    for (const auto& refusal : cases) {
        SCOPED_TRACE(refusal.res);
        EXPECT_EQ(ResultFromLinkError(refusal.res), refusal.expected);
    }
}

}  // namespace
