/*
 * Keeps a duplicate of the target descriptor while another stands in its place, and restores the
 * target from it on destruction.
 */
#include "descriptor_swap.h"

#include <unistd.h>

#include "system_failure.h"

namespace test_support {

DescriptorSwap::DescriptorSwap(int target, int replacement, const std::string& what)
    : target_(target), saved_(dup(target)) {
    if (saved_ >= 0 && dup2(replacement, target_) >= 0) return;
    // Saved because close may overwrite errno before the failure is reported.
    int error = errno;
    if (saved_ >= 0) ::close(saved_);
    errno = error;
    FailWithErrno(what);
}

DescriptorSwap::~DescriptorSwap() {
    dup2(saved_, target_);
    ::close(saved_);
}

}  // namespace test_support
