#pragma once

#include <string>

#include "media_platform.h"

// The full names the devices that --use makes carry: what a desktop calls the sound card the
// program was made for. Their first 31 units are the names the program looks for.
extern const char CAPTURE_FULL_NAME[];
extern const char RENDER_FULL_NAME[];

// Gives the devices named capture and render (full names as the listing shows them, or node
// names) the names the program looks for, in place of those given before, says so, lists the
// devices again and shows how to keep the names. Returns S_OK, or the failure that stopped it,
// which is also written on standard error; then nothing was made.
HRESULT UseDevices(const std::string& capture, const std::string& render);

// Removes what UseDevices made, says so and lists the devices again. Returns as UseDevices does.
HRESULT UseNoDevices();
