#include "tools/command_line.h"
#include "tools/device_listing.h"
#include "tools/naming_command.h"
#include "tools/naming_lines.h"

namespace {

// The command's status for a result: 0, or 1 for a failure, which it has written.
int StatusOf(HRESULT hr) { return SUCCEEDED(hr) ? 0 : 1; }

// Arguments it does not know.
const int MISUSE_STATUS = 2;

}  // namespace

int main(int argc, char* argv[], char*[]) {
    CommandLine line = ReadCommandLine(argc, argv);
    switch (line.command) {
        case DevicesCommand::List:
            return StatusOf(ListAudioDevices());
        case DevicesCommand::Use:
            return StatusOf(UseDevices(line.capture, line.render));
        case DevicesCommand::UseNone:
            return StatusOf(UseNoDevices());
        case DevicesCommand::Help:
            WriteUsage();
            return 0;
        case DevicesCommand::Misuse:
            break;
    }
    WriteMisuse();
    return MISUSE_STATUS;
}
