/*
 * Matches the option together with the exact argument count, which includes the program's name, so
 * a word too few or too many ends in Misuse.
 */
#include "tools/command_line.h"

#include <string_view>

CommandLine ReadCommandLine(int argc, char* argv[]) {
    std::string_view option = argc > 1 ? argv[1] : "";
    if (argc == 1) return {DevicesCommand::List, "", ""};
    if (argc == 2 && option == "--help") return {DevicesCommand::Help, "", ""};
    if (argc == 2 && option == "--use-none") return {DevicesCommand::UseNone, "", ""};
    if (argc == 4 && option == "--use") return {DevicesCommand::Use, argv[2], argv[3]};
    return {DevicesCommand::Misuse, "", ""};
}
