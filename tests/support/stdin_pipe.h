// Puts the read end of a new pipe in place of the process's standard input while it lives,
// so that a test decides what is pending there.
//
//   test_support::StdinPipe input;
//   input.Write("k");        // a key is pending
//   input.CloseWriter();     // the end of input
#pragma once

#include <optional>
#include <string>

#include "descriptor_swap.h"

namespace test_support {

class StdinPipe {
public:
    StdinPipe();
    // Puts the original standard input back.
    ~StdinPipe();

    StdinPipe(const StdinPipe&) = delete;
    StdinPipe& operator=(const StdinPipe&) = delete;

    void Write(const std::string& bytes);
    void CloseWriter();
    // Reads what is pending (never waits), as the next reader of standard input would.
    std::string TakePending();

private:
    int writer_ = -1;
    std::optional<DescriptorSwap> swap_;
};

}  // namespace test_support
