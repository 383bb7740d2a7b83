// Which listed device a name given on the command line selects: an exact match of its full
// name or of its node name, and where there is none, the names nearest to what was given.
#pragma once

#include <string>
#include <vector>

#include "device_naming.h"

// How many of the closest names a failed choice offers.
constexpr size_t kClosestNames = 3;

// The device among sameKind that the name selects, as the match says (One, None, OtherKind or
// Several; whether it can be carried is for the caller). Devices are in the server's order.
NameChoice ChooseDevice(const std::string& given, const std::vector<ServerDevice>& sameKind,
                        const std::vector<ServerDevice>& otherKind);
