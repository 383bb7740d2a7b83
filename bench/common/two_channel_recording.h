// Two sources recorded side by side on one clock into one two-channel WAV file: through a
// sound server's PulseAudio protocol (SharedClockRecording) or inside a PipeWire graph
// (GraphRecording). Times are in seconds on the recording's own time base.
#pragma once

class TwoChannelRecording {
public:
    virtual ~TwoChannelRecording() = default;

    // Starts and waits until sound is being written; throws std::runtime_error.
    virtual void Start() = 0;
    // Now, on the recording's time base.
    virtual double Now() const = 0;
    // Ends the file and stops; throws std::runtime_error when the file was not finished.
    virtual void Finish() = 0;
    // When the file's first frame was taken, on the same time base.
    virtual double FirstFrameTime() const = 0;
};
