/*
 * Shortens a name by UTF-16 units without leaving half a character at its end.
 */
#include "devices/legacy_device_name.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::u16string LegacyDeviceName(std::u16string_view name) {
    if (name.size() <= kLegacyDeviceNameUnits) return std::u16string(name);
    size_t kept = kLegacyDeviceNameUnits;
    // A high surrogate at index 30 would lose its partner at index 31, so 30 units are kept.
    if (IsHighSurrogate(name[kept - 1])) --kept;
    return std::u16string(name.substr(0, kept));
}
