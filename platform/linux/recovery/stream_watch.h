// Keeps a started graph going through the faults of a real machine. A thread of the layer
// watches what the pipeline's bus carries and the system's devices. When streaming fails (the sound
// server is gone, a device reports an error) or one of the graph's devices disappears, the
// pipeline is stopped and one line on standard error says why. Once every device of the graph
// is present again, the devices' elements are pointed at them and the pipeline starts again,
// with another line on standard error. Standard output is never written.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

struct WatchedDevice {
    std::string deviceClass;  // "Audio/Source" or "Audio/Sink"
    std::string name;         // the device's whole display name
    GstElement* element;      // the device's element, owned by the pipeline
};

class StreamWatch {
public:
    // Starts watching a pipeline that the caller has just set playing. The pipeline and the
    // elements must outlive the watch.
    StreamWatch(GstPipeline* pipeline, std::vector<WatchedDevice> devices);
    // Stops the watch's thread; the pipeline's state is the caller's from then on. No Notify
    // may run or follow.
    ~StreamWatch();
    StreamWatch(const StreamWatch&) = delete;
    StreamWatch& operator=(const StreamWatch&) = delete;

    // Takes each message that the pipeline posts, from whichever thread posts it; the caller
    // keeps its own reference.
    void Notify(GstMessage* message);

private:
    class Thread;
    std::unique_ptr<Thread> thread_;
};
