/*
 * Builds and starts a one-command chain whose owner decides how long the speakers stay busy.
 */
#include "busy_speakers.h"

#include <vector>

std::unique_ptr<CommandChain> SpeakersKeptBusy(const std::string& work, int rate) {
    // /dev/zero has no end and pacat does not read its standard input, hence the false: Stop goes
    // straight to the signal.
    auto busy = std::make_unique<CommandChain>(
        "silence on the speakers",
        std::vector<std::vector<std::string>>{{"pacat", "--playback", "--device=speakers", "--format=s16le",
                                               "--rate=" + std::to_string(rate), "--channels=2", "/dev/zero"}},
        work + "/busy-speakers.log", false);
    busy->Start();
    return busy;
}
