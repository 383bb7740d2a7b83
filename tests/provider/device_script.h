// The script of the scripted audio test devices: which devices the provider offers, in
// which order, and what each one's element does. The provider reads the file named by
// AUDIO_TEST_DEVICES each time it is started, so a test may rewrite it between listings.
// The provider is the plugin in the build's tests/gst-plugins (GST_PLUGIN_PATH); it hides
// every other provider's devices except those named in AUDIO_TEST_SHOWN_PROVIDERS
// (comma-separated factory names). tests/support/scripted_devices.h sets all this up.
//
// One device per line; blank lines and lines starting with '#' are skipped. Three fields,
// separated by tabs, and a fourth where the device lists properties:
//
//   CLASS <tab> NAME <tab> ELEMENT [OPTION=VALUE ...] [<tab> KEY=VALUE ...]
//
// CLASS    the device class, e.g. Audio/Source (a microphone) or Audio/Sink (speakers).
// NAME     the display name, UTF-8 as a provider should give it, or any bytes to see what a
//          faulty one does. Escapes stand for what a line cannot hold: \\ \n \r \t, and \xHH
//          for any byte. Left empty, the device has no display name at all.
// ELEMENT  what gst_device_create_element gives for the device; options are separated by
//          spaces, and their values cannot hold spaces:
//   tone [frequency=HZ] [channels=N] [rate=HZ] [volume=V]
//            a live sine tone (defaults 440 Hz, 2 channels, 48000 Hz, volume 0.8).
//   record [file=PATH] [channels=N] [rate=HZ]
//            a sink that takes what it is given in real time, converted to interleaved
//            S16LE at the rate and channels given (defaults 48000 Hz, 2 channels), and
//            writes the raw samples unbuffered to PATH; without a file it drops them.
//   launch DESCRIPTION
//            any gst-launch description; its unlinked pads become the element's pads
//            (e.g. "launch filesink location=/" for a sink that cannot be opened). One
//            element is given as itself, as a sound server's device is; a chain in a bin.
//   broken   no element can be created for the device.
// KEY=VALUE  properties of the device, as a sound server's provider lists them (node.name=mic
//          media.class=Audio/Source); separated by spaces, their values cannot hold spaces.
//
// A script that cannot be read or has a malformed line keeps the provider from starting,
// which a device monitor with no other provider reports as a failure to start.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DeviceScriptEntry {
    std::string deviceClass;
    std::optional<std::string> displayName;
    // The element as a gst-launch description; none for a broken device.
    std::optional<std::string> launchDescription;
    std::vector<std::pair<std::string, std::string>> properties;
};

// Reads the script; on failure returns false and says why in error.
bool ReadDeviceScript(const std::string& path, std::vector<DeviceScriptEntry>* devices, std::string* error);

// One script line; exposed so that the format's rules are testable without a file.
bool ParseDeviceLine(const std::string& line, DeviceScriptEntry* device, std::string* error);
