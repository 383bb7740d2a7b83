#pragma once

#include <string>

// What the devices command is asked to do.
enum class DevicesCommand {
    // No arguments: list the devices.
    List,
    // --use CAPTURE RENDER: give the two devices the names the program looks for.
    Use,
    // --use-none: remove what --use made.
    UseNone,
    // --help.
    Help,
    // Anything else.
    Misuse,
};

struct CommandLine {
    DevicesCommand command;
    // The two names given to --use.
    std::string capture;
    std::string render;
};

CommandLine ReadCommandLine(int argc, char* argv[]);
