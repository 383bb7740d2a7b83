// `pacat -r | pacat -p --latency-msec=5` from the microphone to the speakers, each end opened
// in its device's own format as the server reports it, so that the server converts nothing
// for either stream (a converted stream is resampled and plays cycles later on PipeWire).
#pragma once

#include <memory>
#include <string>

#include "measured_tools.h"
#include "private_sound_server.h"

// Throws std::runtime_error when the server does not report a device's format.
std::unique_ptr<MeasuredTool> PacatPair(const test_support::PrivateSoundServer& server, const std::string& logs);
