// Another client on the speakers, as a desktop has one: silence played into them for as long
// as it runs.
#pragma once

#include <memory>
#include <string>

#include "measured_tools.h"

// pacat playing silence into the speakers at the rate given, started, its messages in the work
// folder; Stop ends it, and so does its end of life.
std::unique_ptr<CommandChain> SpeakersKeptBusy(const std::string& work, int rate);
