// The processes whose processor time is a private sound server's: PulseAudio's daemon, or
// PipeWire's daemon, WirePlumber, pipewire-pulse and their session bus.
#pragma once

#include <sys/types.h>

#include <vector>

#include "private_sound_server.h"

std::vector<pid_t> ServerProcesses(const test_support::PrivateSoundServer& server);
