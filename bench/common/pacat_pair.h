// `pacat -r | pacat -p --latency-msec=5` from the microphone to the speakers, opened in the
// devices' own format as the server reports it, so that the server converts nothing for either
// stream (a converted stream is resampled and plays cycles later on PipeWire). Where the two
// devices' formats differ, both ends take the microphone's, for one pipe carries one format.
#pragma once

#include <memory>
#include <string>

#include "measured_tools.h"
#include "private_sound_server.h"

// Throws std::runtime_error when the server does not report a device's format.
std::unique_ptr<MeasuredTool> PacatPair(const test_support::PrivateSoundServer& server, const std::string& logs);
