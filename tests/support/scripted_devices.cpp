/*
 * Gives a test its own script file in a fresh directory and points GStreamer at it through
 * environment variables. The constructor makes the directory and writes the first script, Write
 * replaces it, and the destructor removes the directory with all it holds. Environment serves a
 * child process, while ApplyEnvironment sets the same entries in this one.
 */
#include "scripted_devices.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "subprocess.h"

namespace test_support {

std::string DeviceLine(const std::string& deviceClass, const std::string& name, const std::string& element,
                       const std::string& properties) {
    std::string field;
    for (char byte : name) {
        // Tabs separate the fields and a line break ends the line, so neither may stand raw in a
        // name. Doubling the backslash keeps a backslash followed by n distinct from a real line
        // break.
        if (byte == '\\') field += "\\\\";
        else if (byte == '\n') field += "\\n";
        else if (byte == '\r') field += "\\r";
        else if (byte == '\t') field += "\\t";
        else field += byte;
    }
    return deviceClass + "\t" + field + "\t" + element + (properties.empty() ? "" : "\t" + properties) + "\n";
}

ScriptedDevices::ScriptedDevices(const std::string& script) {
    char pattern[] = "/tmp/ap-devices-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory for the device script");
    directory_ = pattern;
    scriptPath_ = directory_ + "/devices";
    Write(script);
}

ScriptedDevices::~ScriptedDevices() { test_support::Run({"rm", "-rf", directory_}, {}); }

void ScriptedDevices::Write(const std::string& script) const {
    // Written beside the script and renamed, so that a listing never reads half a script.
    std::string partPath = scriptPath_ + ".part";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the rename.
    std::ofstream(partPath) << script;
    if (std::rename(partPath.c_str(), scriptPath_.c_str()) != 0) {
        throw std::runtime_error("cannot write the device script");
    }
}

std::vector<std::string> ScriptedDevices::Environment() const {
    // A registry of its own keeps the test plugin out of the user's GStreamer cache.
    return {"GST_PLUGIN_PATH=" TEST_GST_PLUGIN_DIR, "GST_REGISTRY=" TEST_GST_REGISTRY,
            "AUDIO_TEST_DEVICES=" + scriptPath_};
}

void ScriptedDevices::ApplyEnvironment() const {
    for (const std::string& entry : Environment()) {
        // Splits at the first equals sign, so a value may hold more of them.
        size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

}  // namespace test_support
