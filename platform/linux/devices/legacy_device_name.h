// Device names as the original platform's audio devices give them: its legacy device-name
// field holds 31 UTF-16 units and a terminator, so longer names arrive cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kLegacyDeviceNameUnits = 31;

// The name cut to kLegacyDeviceNameUnits, one unit shorter where the cut would split a
// surrogate pair.
std::u16string LegacyDeviceName(std::u16string_view name);
