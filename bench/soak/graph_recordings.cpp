/*
 * Records the microphone and the speakers' monitor as two channels of one WAV file through a node
 * in the graph. Recording starts on construction, NoteLengths is called while the file grows, and
 * Stop reads the file back for the sample getters.
 */
#include <memory>
#include <stdexcept>

#include "graph_recording.h"
#include "soak_recordings.h"
#include "soak_signal.h"
#include "wav_file.h"

namespace {

// The node's first input takes the microphone, its second the speakers' monitor.
const int MICROPHONE = 0;
const int SPEAKERS = 1;
// One 16-bit sample for each of the two channels, so lengths are noted in frames: 192000 bytes are
// 48000.
const size_t FRAME_BYTES = 2 * sizeof(int16_t);

class GraphRecordings : public SoakRecordings {
public:
    GraphRecordings(const std::vector<std::string>& environment, const test_support::ScriptedDevices& folder)
        : path_(folder.FileNamed("recording.wav")),
          recording_(environment, "frontmic:capture_FL", "speakers:monitor_FL", soak::RATE, path_) {
        recording_.Start();
    }

    // A WAV header's bytes make a constant count of frames more, the same for both channels.
    void NoteLengths() override { NoteFileLength(path_, FRAME_BYTES, &notes_); }
    // Must come before Speakers or Microphone, since audio_ is filled only here. The recording is
    // finished first so that the whole file is read.
    void Stop() override {
        recording_.Finish();
        audio_ = ReadWav(path_);
        if (audio_.channels != 2 || audio_.rate != soak::RATE) throw std::runtime_error(path_ + " is not as recorded");
    }
    std::vector<int16_t> Speakers() const override { return Channel(SPEAKERS); }
    std::vector<int16_t> Microphone() const override { return Channel(MICROPHONE); }
    // Both channels grow together in one file, so both clocks are fitted to the same notes.
    soak::RecordingClock SpeakersClock() const override { return soak::RecordingClock(notes_); }
    soak::RecordingClock MicrophoneClock() const override { return soak::RecordingClock(notes_); }

private:
    std::vector<int16_t> Channel(int channel) const {
        std::vector<int16_t> samples(audio_.Frames());
        for (size_t frame = 0; frame < samples.size(); ++frame) samples[frame] = audio_.At(frame, channel);
        return samples;
    }

    // Must stay declared before recording_, whose constructor is given this path: members are
    // built in order of declaration.
    std::string path_;
    GraphRecording recording_;
    std::vector<soak::RecordingNote> notes_;
    PcmAudio audio_;
};

}  // namespace

std::unique_ptr<SoakRecordings> StartGraphRecordings(const std::vector<std::string>& environment,
                                                     const test_support::ScriptedDevices& folder) {
    return std::make_unique<GraphRecordings>(environment, folder);
}
