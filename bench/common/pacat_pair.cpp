/*
 * Builds the two pacat command lines from the formats a running server reports. Each device is
 * looked up by name in pactl's short listing, the microphone among the sources and the speakers
 * among the sinks, and the result is a command chain ready to be measured.
 */
#include "pacat_pair.h"

#include <stdexcept>
#include <vector>

#include "device_format.h"

namespace {

const char kMicrophone[] = "frontmic";
const char kSpeakers[] = "speakers";

// kind: "sinks" or "sources".
DeviceFormat FormatOf(const test_support::PrivateSoundServer& server, const std::string& kind, const std::string& device) {
    std::string listing;
    if (server.Pactl({"list", "short", kind}, &listing) != 0) throw std::runtime_error("pactl does not list the " + kind);
    std::optional<DeviceFormat> format = FormatInListing(listing, device);
    if (!format) throw std::runtime_error("the server reports no format for " + device);
    return *format;
}

std::vector<std::string> Pacat(const std::string& direction, const std::string& device, const DeviceFormat& format) {
    // A raw pipe has no header to tell the player what the bytes are, so rate, channels and
    // encoding are spelled out for both ends.
    return {"pacat", direction, "--latency-msec=5", "--device=" + device, "--rate=" + std::to_string(format.rate),
            "--channels=" + std::to_string(format.channels), "--format=" + format.encoding};
}

}  // namespace

std::unique_ptr<MeasuredTool> PacatPair(const test_support::PrivateSoundServer& server, const std::string& logs) {
    DeviceFormat microphone = FormatOf(server, "sources", kMicrophone);
    DeviceFormat speakers = FormatOf(server, "sinks", kSpeakers);
    // The pipe carries one format: where the devices' differ, the player's stream takes the
    // microphone's, and the server converts it for the speakers.
    std::string formats = FormatText(microphone);
    // The speakers' format reaches only the tool's name; both commands below are given the
    // microphone's.
    if (FormatText(speakers) != formats) formats += ", converted for the speakers' " + FormatText(speakers);
    return std::make_unique<CommandChain>(
        "pacat -r | pacat -p --latency-msec=5, the devices' " + formats,
        std::vector<std::vector<std::string>>{Pacat("-r", kMicrophone, microphone), Pacat("-p", kSpeakers, microphone)},
        logs + "/pacat.log", false);
}
