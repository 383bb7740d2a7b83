// The microphone and the speakers' monitor taken by two recorders of their own, each a child
// process writing raw mono 16-bit samples to a file: the microphone by parecord at 10 ms
// fragments, the monitor by the command given (the way of taking it, monitor_taking.h).
// Neither recorder stamps its sound, so each file's growth is watched: the moments it grew,
// and how long it was then, fitted by a line, give each sample's time on the steady clock, and
// the two files are laid side by side by those times into one two-channel WAV file.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "two_channel_recording.h"

class SeparateRecording : public TwoChannelRecording {
public:
    SeparateRecording(std::string microphone, std::vector<std::string> monitorRecorder, int rate, std::string path);
    ~SeparateRecording() override;
    SeparateRecording(const SeparateRecording&) = delete;
    SeparateRecording& operator=(const SeparateRecording&) = delete;

    // Starts both and waits until both files grow; throws std::runtime_error.
    void Start() override;
    // Seconds on the steady clock.
    double Now() const override;
    // Stops both, and writes the two-channel file from the moment Start returned.
    void Finish() override;
    double FirstFrameTime() const override { return origin_; }

    // A moment the file grew, and the samples it held then.
    struct Growth {
        double seconds;
        double samples;
    };

private:
    void WatchGrowth();
    void StopRecorders();

    std::string microphone_;
    std::vector<std::string> monitorRecorder_;
    int rate_;
    std::string path_;
    std::string microphonePath_, monitorPath_;
    pid_t microphonePid_ = -1, monitorPid_ = -1;
    double origin_ = 0;
    std::atomic<bool> watching_{false};
    std::thread watcher_;
    std::mutex growthLock_;
    std::vector<Growth> microphoneGrowth_, monitorGrowth_;
};

// The sample that a recording held at this moment, by a line fitted to the moments it grew;
// throws std::runtime_error from fewer than two such moments.
double SampleAt(const std::vector<SeparateRecording::Growth>& growth, double seconds);
