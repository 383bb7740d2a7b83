// The wine latency benchmark's command line.
#pragma once

#include <optional>
#include <string>

struct WineLatencyOptions {
    std::string underWine;       // the script that runs the Windows build in the Debian 13 root
    std::string windowsProgram;  // the built audio-passthrough.exe
    std::optional<std::string> linuxProgram;  // the built audio-passthrough, measured once, with pacat's pair
    int starts = 20;
    double clicksSeconds = 10;
    // Tone alone before the clicks, while Wine starts; the settling time is added to it.
    double leadInSeconds = 6;
    // How long the devices have carried sound when the Windows build starts: 0 is a start
    // with the devices, a few seconds one where they already run, as on a desktop.
    double settleSeconds = 0;
    bool speakersBusy = false;
    std::optional<std::string> keepDirectory;
    std::optional<std::string> wineDebug;  // WINEDEBUG for Wine's trace of each start
};

extern const char kWineLatencyUsage[];

std::optional<WineLatencyOptions> ParseWineLatencyOptions(int argc, char** argv, std::string* error);
