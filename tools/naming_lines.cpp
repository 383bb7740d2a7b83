/*
 * Words the messages of the naming commands on the wide streams: outcomes and help go to standard
 * output, failures to standard error. Failure lines start with the shared prefix, and device names
 * pass through OneLineName, so that a control character in one cannot break up the line.
 * WriteQuoted and WriteDeviceEntry are the building blocks that the longer messages share.
 */
#include "tools/naming_lines.h"

#include <unistd.h>

// The device's own kind comes first, then the opposite one, which only the wrong-kind message
// uses.
const DeviceKind CAPTURE_KIND = {"capture", "render"};
const DeviceKind RENDER_KIND = {"render", "capture"};

namespace {

// Narrow text is widened character by character when it goes into a wide stream, so this and the
// usage text keep to ASCII.
const char PREFIX[] = "audio-passthrough-devices: ";

const char USAGE[] =
    "audio-passthrough-devices\n"
    "    lists the capture and the render devices as audio-passthrough sees them\n"
    "audio-passthrough-devices --use CAPTURE RENDER\n"
    "    gives the two devices (full names as listed, or node names) the names it looks for\n"
    "audio-passthrough-devices --use-none\n"
    "    removes the names that --use gave\n";

// The name between quotes, on its line of the stream.
void WriteQuoted(std::wostream& out, int fd, const std::string& name) {
    // The descriptor has to be the one behind the stream, because OneLineName replaces more
    // controls when the text goes to a terminal.
    out << "\"" << OneLineName(name, fd).c_str() << "\"";
}

// "  "<full name>" (<node name>)", on standard error.
void WriteDeviceEntry(const ServerDevice& device) {
    std::wcerr << "  ";
    WriteQuoted(std::wcerr, STDERR_FILENO, device.fullName);
    // The node name tells apart devices that share a full name, and --use accepts it in place of
    // the full name.
    std::wcerr << " (" << OneLineName(device.nodeName, STDERR_FILENO).c_str() << ")" << std::endl;
}

}  // namespace

void WriteMadeLine(const DeviceKind& kind, const ServerDevice& device, const char* szMadeName) {
    std::wcout << "The " << kind.szName << " device ";
    WriteQuoted(std::wcout, STDOUT_FILENO, device.fullName);
    std::wcout << " is now also named \"" << szMadeName << "\"." << std::endl;
}

void WriteLastingSetUp(const LastingSetUp& lasting) {
    std::wcout << "The names last until the sound server restarts; "
                  "\"audio-passthrough-devices --use-none\" removes them sooner."
               << std::endl;
    std::wcout << "To keep them, write these lines in " << lasting.file.c_str() << ", then run \""
               << lasting.restart.c_str() << "\":" << std::endl;
    for (const std::string& line : lasting.lines) std::wcout << OneLineName(line).c_str() << std::endl;
}

void WriteRemovedLine(int removed) {
    // Only zero or not matters here. Finding nothing to remove is no failure: UseNoDevices goes on
    // to the listing either way.
    if (removed > 0) {
        std::wcout << "The names that --use gave are removed." << std::endl;
    } else {
        std::wcout << "No names given by --use were there to remove." << std::endl;
    }
}

// Finishes the line that the prefix starts, according to how the name matched. The meaning of
// choice.others depends on the match: near misses for None, the devices sharing the name for
// Several. NotCarried reads choice.device instead.
void WriteChoiceFailure(const DeviceKind& kind, const std::string& given, const NameChoice& choice) {
    std::wcerr << PREFIX;
    switch (choice.match) {
        case NameMatch::None:
            std::wcerr << "no " << kind.szName << " device is named ";
            WriteQuoted(std::wcerr, STDERR_FILENO, given);
            // With no near miss to offer, the message says that the server has no devices of this
            // kind, and no list follows.
            if (choice.others.empty()) {
                std::wcerr << "; the sound server has no " << kind.szName << " devices" << std::endl;
                return;
            }
            std::wcerr << "; the closest:" << std::endl;
            for (const ServerDevice& device : choice.others) WriteDeviceEntry(device);
            return;
        case NameMatch::OtherKind:
            WriteQuoted(std::wcerr, STDERR_FILENO, given);
            // For the capture argument szOther is "render", so giving Headphones first yields:
            // "Headphones" is a render device.
            std::wcerr << " is a " << kind.szOther << " device; give the capture device first, then the render device"
                       << std::endl;
            return;
        case NameMatch::Several:
            std::wcerr << choice.others.size() << " " << kind.szName << " devices are named ";
            WriteQuoted(std::wcerr, STDERR_FILENO, given);
            std::wcerr << "; give one by its node name:" << std::endl;
            for (const ServerDevice& device : choice.others) WriteDeviceEntry(device);
            return;
        case NameMatch::NotCarried:
            std::wcerr << "the " << kind.szName << " device ";
            WriteQuoted(std::wcerr, STDERR_FILENO, given);
            std::wcerr << " has a node name that cannot be passed to the sound server safely: ";
            WriteQuoted(std::wcerr, STDERR_FILENO, choice.device.nodeName);
            std::wcerr << std::endl;
            return;
        case NameMatch::One:
            // A match has no failure text, and a call with it would leave a bare prefix on the
            // line; WriteNamingFailure therefore calls only for the other values.
            return;
    }
}

void WriteServerFailure(HRESULT hr, const std::string& words) {
    std::wcerr << PREFIX;
    // WriteNamingFailure passes either this code or E_FAIL, so the other branch stands for a
    // server that was reached but failed.
    if (hr == VFW_E_NO_AUDIO_HARDWARE) {
        std::wcerr << "no sound server to reach (PulseAudio, or PipeWire's pipewire-pulse): ";
    } else {
        std::wcerr << "the sound server failed: ";
    }
    std::wcerr << OneLineName(words, STDERR_FILENO).c_str() << std::endl;
}

// The usage text ends with its own line break, so a flush is enough and std::endl would add an
// empty line.
void WriteUsage() { std::wcout << USAGE << std::flush; }

// Goes to standard error, so that a caller reading the listing from standard output gets nothing
// there; main then returns status 2.
void WriteMisuse() { std::wcerr << PREFIX << "unknown arguments; its forms are:\n" << USAGE << std::flush; }
