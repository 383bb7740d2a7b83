// What a terminal got, checked for bytes it would act on.
#pragma once

#include <string>

namespace test_support {

// True when the only controls in the output are the line ends that a terminal makes of line
// feeds ("\r\n"): no other C0 control, no DEL, no C1 control, neither as UTF-8 (C2 80 to C2 9F)
// nor as a byte of its own (0x80 to 0x9F outside a UTF-8 sequence, as 8-bit terminals read it).
bool OnlyLineEndsAmongControls(const std::string& output);

}  // namespace test_support
