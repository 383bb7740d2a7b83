/*
 * Records two sound server monitors into raw files, one recorder and one list of length notes for
 * each. The caller notes the lengths repeatedly while sound plays, then stops both recorders and
 * reads the samples. The clocks are built from whatever notes have been gathered when they are
 * asked for.
 */
#include <memory>

#include "server_recorder.h"
#include "soak_recordings.h"
#include "soak_signal.h"
#include "tone_analysis.h"

namespace {

class ServerRecordings : public SoakRecordings {
public:
    ServerRecordings(const std::vector<std::string>& environment, const test_support::ScriptedDevices& folder)
        : speakersPath_(folder.FileNamed("speakers.raw")), microphonePath_(folder.FileNamed("microphone.raw")),
          speakers_("speakers.monitor", speakersPath_, environment, soak::RATE),
          microphone_("feed.monitor", microphonePath_, environment, soak::RATE) {}

    void NoteLengths() override {
        NoteFileLength(speakersPath_, sizeof(int16_t), &speakersNotes_);
        NoteFileLength(microphonePath_, sizeof(int16_t), &microphoneNotes_);
    }
    void Stop() override {
        speakers_.Stop();
        microphone_.Stop();
    }
    std::vector<int16_t> Speakers() const override { return test_support::ReadSamples(speakersPath_); }
    std::vector<int16_t> Microphone() const override { return test_support::ReadSamples(microphonePath_); }
    soak::RecordingClock SpeakersClock() const override { return soak::RecordingClock(speakersNotes_); }
    soak::RecordingClock MicrophoneClock() const override { return soak::RecordingClock(microphoneNotes_); }

private:
    // The paths must stay declared before the recorders: members are initialised in declaration
    // order, and the recorders' constructors take these strings.
    std::string speakersPath_, microphonePath_;
    test_support::ServerRecorder speakers_, microphone_;
    // Kept apart because each clock is fitted to its own file's growth.
    std::vector<soak::RecordingNote> speakersNotes_, microphoneNotes_;
};

}  // namespace

std::unique_ptr<SoakRecordings> StartServerRecordings(const std::vector<std::string>& environment,
                                                      const test_support::ScriptedDevices& folder) {
    return std::make_unique<ServerRecordings>(environment, folder);
}
