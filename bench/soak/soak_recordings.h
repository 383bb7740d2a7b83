// The soak's two recordings, the speakers' monitor and the microphone's sound, mono at the
// soak's rate, and when each of their samples arrived on the steady clock. Their files are
// kept in the folder given, the program's private one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recording_clock.h"
#include "scripted_devices.h"

class SoakRecordings {
public:
    virtual ~SoakRecordings() = default;

    // Notes how long the recordings have grown; called about once a second while sound plays.
    virtual void NoteLengths() = 0;
    // Ends both recordings; throws std::runtime_error when one was not finished.
    virtual void Stop() = 0;

    virtual std::vector<int16_t> Speakers() const = 0;
    virtual std::vector<int16_t> Microphone() const = 0;
    virtual soak::RecordingClock SpeakersClock() const = 0;
    virtual soak::RecordingClock MicrophoneClock() const = 0;
};

// Through the server's PulseAudio protocol: parec on the speakers' monitor and on the feed's.
// Each device runs at a rate of its own, so each recording is timed by notes of its own.
std::unique_ptr<SoakRecordings> StartServerRecordings(const std::vector<std::string>& environment,
                                                      const test_support::ScriptedDevices& folder);

// Inside a PipeWire graph: one node takes the speakers' monitor and the microphone in the same
// cycle of the graph's one clock, so one clock, from the notes of that one file, times both.
// Throws std::runtime_error when the node is not linked or writes nothing.
std::unique_ptr<SoakRecordings> StartGraphRecordings(const std::vector<std::string>& environment,
                                                     const test_support::ScriptedDevices& folder);

// The file at path holds this many samples now (bytes over bytesPerSample), noted with the
// time; nothing is noted before its first sound.
void NoteFileLength(const std::string& path, size_t bytesPerSample, std::vector<soak::RecordingNote>* notes);
