// Running audio-passthrough itself under a pseudo-terminal (see pty_process.h).
#pragma once

#include <string>
#include <vector>

#include "private_sound_server.h"
#include "pty_process.h"
#include "scripted_devices.h"

namespace test_support {

// What the program's error box on a terminal ends with; it waits for Enter after it.
extern const char kTerminalBoxFooter[];

// Environment changes for a quick run that is the same on every machine: no display, so
// that no window box waits for a person, and the system's own sound devices hidden. A test
// that brings its own sound server adds its variables after these.
std::vector<std::string> HeadlessProgramEnvironment();

// The environment of a run that sees a private sound server's devices, through the providers a
// desktop on that server has, beside the scripted devices only.
std::vector<std::string> SoundServerProgramEnvironment(const ScriptedDevices& devices, const PrivateSoundServer& server);

// Options for a run on a private sound server: headless, the devices listed those of the
// server's own providers and of the scripted devices, standard output kept apart from the terminal.
PtyOptions SoundServerProgramOptions(const ScriptedDevices& devices, const PrivateSoundServer& server);

// Answers each error box that appears on the terminal with Enter, until text appears on the
// terminal or on the separate standard output. False on time-out.
bool AnswerBoxesUntil(PtyProcess& program, const std::string& text, std::chrono::milliseconds timeout = kGenerousWait);

// How many error boxes the terminal has shown so far.
size_t TerminalBoxesShown(const PtyProcess& program);

}  // namespace test_support
