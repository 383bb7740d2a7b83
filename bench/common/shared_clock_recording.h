// Records two sound server sources into one two-channel WAV file on one clock. Each source
// is read by its own pulsesrc that gives no clock and stamps each buffer with the pipeline
// clock's time (slave-method re-timestamp), behind an unbounded queue, and audiointerleave
// lays the two side by side by those stamps; without this the same source recorded twice
// came out hundreds of milliseconds apart.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <string>

#include "two_channel_recording.h"

class SharedClockRecording : public TwoChannelRecording {
public:
    SharedClockRecording(const std::string& firstSource, const std::string& secondSource, int rate,
                         const std::string& path);
    ~SharedClockRecording() override;
    SharedClockRecording(const SharedClockRecording&) = delete;
    SharedClockRecording& operator=(const SharedClockRecording&) = delete;

    // Starts and waits until sound is being written; throws std::runtime_error.
    void Start() override;
    // The pipeline's running time now, in seconds, the time base of the file's frames.
    double Now() const override;
    // Ends the file and stops; throws std::runtime_error when the file was not finished.
    void Finish() override;
    // The running time of the file's first frame, in seconds.
    double FirstFrameTime() const override { return firstFrameTime_.load(); }

private:
    static GstPadProbeReturn NoteFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void Build();
    void TearDown();
    // The error that stopped the start before the first frame, or "" once sound is written.
    std::string TryStart();
    std::string FirstError() const;

    std::string description_;
    GstElement* pipeline_ = nullptr;
    std::atomic<bool> writing_{false};
    std::atomic<double> firstFrameTime_{0};
};
