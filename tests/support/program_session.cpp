/*
 * Builds the environment and options for running the program without a display, and answers the
 * error boxes it shows on its terminal. The environment is a list of changes in which later
 * entries win, so the headless defaults come first and a test's devices and server are added after
 * them. Boxes are counted by searching the terminal output read so far.
 */
#include "program_session.h"

namespace test_support {

const char kTerminalBoxFooter[] = "Press Enter to continue.";

std::vector<std::string> HeadlessProgramEnvironment() {
    return {
        "DISPLAY",
        "WAYLAND_DISPLAY",
        // The scripted devices' provider, with nothing scripted, hides every other provider.
        "GST_PLUGIN_PATH=" TEST_GST_PLUGIN_DIR,
        "GST_REGISTRY=" TEST_GST_REGISTRY,
        "AUDIO_TEST_DEVICES=/dev/null",
    };
}

std::vector<std::string> SoundServerProgramEnvironment(const ScriptedDevices& devices, const PrivateSoundServer& server) {
    std::vector<std::string> environment = HeadlessProgramEnvironment();
    // The scripted devices' own AUDIO_TEST_DEVICES must come after the /dev/null default to
    // replace it.
    for (const std::string& entry : devices.Environment()) environment.push_back(entry);
    environment.push_back("AUDIO_TEST_SHOWN_PROVIDERS=" + server.DeviceProviders());
    for (const std::string& entry : server.Environment()) environment.push_back(entry);
    return environment;
}

PtyOptions SoundServerProgramOptions(const ScriptedDevices& devices, const PrivateSoundServer& server) {
    PtyOptions options;
    options.environment = SoundServerProgramEnvironment(devices, server);
    options.separateStdout = true;
    return options;
}

size_t TerminalBoxesShown(const PtyProcess& program) {
    const std::string& output = program.TerminalOutput();
    size_t count = 0;
    for (size_t at = output.find(kTerminalBoxFooter); at != std::string::npos;
         at = output.find(kTerminalBoxFooter, at + 1)) {
        ++count;
    }
    return count;
}

bool AnswerBoxesUntil(PtyProcess& program, const std::string& text, std::chrono::milliseconds timeout) {
    // Kept outside the condition, which runs after each read, so a box gets one Enter only: with
    // two shown and one answered, one more is typed.
    size_t answered = 0;
    return program.WaitUntil(
        [&] {
            for (size_t shown = TerminalBoxesShown(program); answered < shown; ++answered) program.Type("\r");
            return program.TerminalOutput().find(text) != std::string::npos ||
                   program.StandardOutput().find(text) != std::string::npos;
        },
        timeout);
}

}  // namespace test_support
