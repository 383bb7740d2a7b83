// The graph's message bus, drained for as long as the graph lives: every message is taken
// as it is posted, what starting the graph needs (whether the pipeline plays, why it
// failed) is kept and the message dropped, so that a run of hours piles nothing up.
// A change of latency is acted on by a thread of its own, since it calls for queries that
// the posting streaming thread must not make. Each streaming thread is raised to real-time
// priority as it starts (streaming/realtime_threads.h).
#pragma once

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gst/gst_holders.h"
#include "recovery/stream_watch.h"
#include "result_codes.h"

class GraphBus {
public:
    // The pipeline outlives its bus watch.
    explicit GraphBus(GstPipeline* pipeline);
    ~GraphBus();
    GraphBus(const GraphBus&) = delete;
    GraphBus& operator=(const GraphBus&) = delete;

    // Forgets the failure of an earlier start.
    void ForgetFailure();
    // Waits until the pipeline plays (S_OK), fails (the failure's result code) or the limit
    // passes (S_FALSE).
    HRESULT WaitForStart(std::chrono::milliseconds limit);
    // The result code of the failure since ForgetFailure; E_FAIL when none said why.
    HRESULT StartFailure();
    // Hands every message from now on to the watch as well; none stops that. Once this
    // returns, no message goes to a watch that was replaced.
    void HandTo(StreamWatch* watch);

private:
    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer self);
    void RecordError(GstMessage* message);
    void RecordState(GstMessage* message);
    void NoteLatencyChange();
    void ShareOutLatency();

    GstPipeline* pipeline_;
    GstHolder<GstBus> bus_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool playing_ = false;
    HRESULT failure_ = S_OK;
    bool latencyChanged_ = false;
    bool stopping_ = false;
    StreamWatch* watch_ = nullptr;
    std::condition_variable latencyWork_;
    std::thread latencyWorker_;
};
