#pragma once

#include "media_platform.h"

// True when the device's friendly name is exactly the wanted one. Names of equal length
// leave a trace on the console: the positions compared, then both names as 8-bit text.
bool CompareFriendlyNames(BSTR candidate, BSTR wanted);

// The rule CompareFriendlyNames decides by, without its trace: the same length and every
// 16-bit unit equal.
bool FriendlyNamesEqual(BSTR candidate, BSTR wanted);
