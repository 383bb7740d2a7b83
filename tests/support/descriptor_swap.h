// Puts another descriptor in place of one of the process's own (its standard input or
// output) while it lives, and the original back after.
#pragma once

#include <string>

namespace test_support {

class DescriptorSwap {
public:
    // The replacement stays its caller's to close. Throws std::runtime_error naming what when
    // the swap cannot be made, leaving the descriptor as it was.
    DescriptorSwap(int target, int replacement, const std::string& what);
    ~DescriptorSwap();

    DescriptorSwap(const DescriptorSwap&) = delete;
    DescriptorSwap& operator=(const DescriptorSwap&) = delete;

private:
    int target_;
    int saved_;
};

}  // namespace test_support
