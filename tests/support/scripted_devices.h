// The scripted audio test devices (tests/provider/device_script.h) for one test: a private
// script file, and the environment under which GStreamer loads their provider, which hides
// the system's own devices.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// One script line; the name may hold any bytes, line breaks and tabs among them. properties:
// "KEY=VALUE ..." that the device lists, if any.
std::string DeviceLine(const std::string& deviceClass, const std::string& name, const std::string& element,
                       const std::string& properties = "");

class ScriptedDevices {
public:
    explicit ScriptedDevices(const std::string& script = "");
    ~ScriptedDevices();
    ScriptedDevices(const ScriptedDevices&) = delete;
    ScriptedDevices& operator=(const ScriptedDevices&) = delete;

    // Replaces the script; the next device listing sees the new one.
    void Write(const std::string& script) const;
    const std::string& ScriptPath() const { return scriptPath_; }
    // A file in the test's private directory, for a recording device to write to.
    std::string FileNamed(const std::string& name) const { return directory_ + "/" + name; }

    // "NAME=value" entries for the built program.
    std::vector<std::string> Environment() const;
    // The same for this process. GStreamer reads most of it when it starts, so this comes
    // before the first platform call that starts it.
    void ApplyEnvironment() const;

private:
    std::string directory_;
    std::string scriptPath_;
};

}  // namespace test_support
