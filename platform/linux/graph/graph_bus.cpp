/*
 * Takes the pipeline's messages in the threads that post them and keeps the outcome in fields
 * guarded by one mutex. WaitForStart sleeps on changed_ until a recorded state or error decides
 * the start, while a worker thread sleeps on latencyWork_ until a latency change needs handling. A
 * StreamWatch, when there is one, is told of each message before it is sorted by type.
 */
#include "graph/graph_bus.h"

#include "graph/start_failure.h"
#include "gst/debug_category.h"
#include "streaming/realtime_threads.h"

namespace {

// An element's state moves on only once a step has succeeded, so one that fails on its way out of
// NULL still reads NULL here. The source may also be a pad or another object, which counts as not
// opening.
bool IsStillOpening(GstObject* source) {
    if (!GST_IS_ELEMENT(source)) return false;
    GST_OBJECT_LOCK(source);
    bool opening = GST_STATE(source) == GST_STATE_NULL;
    GST_OBJECT_UNLOCK(source);
    return opening;
}

// A streaming thread tells of itself as it enters its loop, from that thread: it is raised there,
// before it carries any sound.
void RaiseEnteringThread(GstMessage* message) {
    GstStreamStatusType type = GST_STREAM_STATUS_TYPE_CREATE;
    gst_message_parse_stream_status(message, &type, nullptr);
    // Other kinds, such as CREATE, may be posted from a different thread, and raising on them
    // would raise the wrong one.
    if (type == GST_STREAM_STATUS_TYPE_ENTER) RaiseThreadToRealtime();
}

}  // namespace

GraphBus::GraphBus(GstPipeline* pipeline)
    : pipeline_(pipeline), bus_(gst_pipeline_get_bus(pipeline)) {
    // Installed before the old messages are drained, so that nothing posted in between is left in
    // the queue.
    gst_bus_set_sync_handler(bus_.get(), &GraphBus::OnMessage, this, nullptr);
    // What was posted before the watch began is of no use now.
    while (GstMessage* stale = gst_bus_pop(bus_.get())) gst_message_unref(stale);
    latencyWorker_ = std::thread(&GraphBus::ShareOutLatency, this);
}

GraphBus::~GraphBus() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    latencyWork_.notify_all();
    latencyWorker_.join();
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

void GraphBus::ForgetFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    // playing_ stays as it is, so Run on a pipeline that already plays is answered without a new
    // message.
    failure_ = S_OK;
}

HRESULT GraphBus::WaitForStart(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so an outcome recorded during the state change
    // returns at once. A failure outranks playing.
    changed_.wait_for(lock, limit, [this] { return playing_ || FAILED(failure_); });
    if (FAILED(failure_)) return failure_;
    return playing_ ? S_OK : S_FALSE;
}

HRESULT GraphBus::StartFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return FAILED(failure_) ? failure_ : E_FAIL;
}

void GraphBus::HandTo(StreamWatch* watch) {
    std::lock_guard<std::mutex> lock(mutex_);
    watch_ = watch;
}

// Runs in whichever thread posted the message.
GstBusSyncReply GraphBus::OnMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* bus = static_cast<GraphBus*>(self);
    {
        // Held throughout Notify, which makes HandTo wait for it. Notify must therefore not call
        // back into this object, and the lock must end before the handlers below take it again.
        std::lock_guard<std::mutex> lock(bus->mutex_);
        if (bus->watch_) bus->watch_->Notify(message);
    }
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            bus->RecordError(message);
            break;
        case GST_MESSAGE_STATE_CHANGED:
            bus->RecordState(message);
            break;
        case GST_MESSAGE_LATENCY:
            bus->NoteLatencyChange();
            break;
        case GST_MESSAGE_STREAM_STATUS:
            RaiseEnteringThread(message);
            break;
        default:
            break;
    }
    // A sync handler that answers DROP has to release the message itself.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GraphBus::RecordError(GstMessage* message) {
    GError* parsed = nullptr;
    gst_message_parse_error(message, &parsed, nullptr);
    GErrorHolder error(parsed);
    HRESULT hr = ResultFromStartError(error.get(), IsStillOpening(GST_MESSAGE_SRC(message)));
    GST_WARNING_OBJECT(GST_MESSAGE_SRC(message), "error: %s (0x%08x)", error->message, static_cast<unsigned>(hr));
    std::lock_guard<std::mutex> lock(mutex_);
    // The first error is the cause; the ones after it are its consequences.
    if (SUCCEEDED(failure_)) failure_ = hr;
    changed_.notify_all();
}

void GraphBus::RecordState(GstMessage* message) {
    GstState old = GST_STATE_NULL, state = GST_STATE_NULL;
    gst_message_parse_state_changed(message, &old, &state, nullptr);
    GST_DEBUG_OBJECT(GST_MESSAGE_SRC(message), "%s to %s", gst_element_state_get_name(old),
                     gst_element_state_get_name(state));
    // The elements inside the pipeline report their states here too; only the pipeline's own
    // decides.
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline_)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = state == GST_STATE_PLAYING;
    changed_.notify_all();
}

void GraphBus::NoteLatencyChange() {
    std::lock_guard<std::mutex> lock(mutex_);
    latencyChanged_ = true;
    latencyWork_.notify_all();
}

// An element's latency changed: the pipeline works out the new total and shares it out.
void GraphBus::ShareOutLatency() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        latencyWork_.wait(lock, [this] { return latencyChanged_ || stopping_; });
        if (stopping_) return;
        // Cleared before the work, so a change arriving meanwhile causes another round, while
        // several that arrive before it share one.
        latencyChanged_ = false;
        // Messages posted during the recalculation pass through OnMessage, which needs this mutex.
        lock.unlock();
        gst_bin_recalculate_latency(GST_BIN(pipeline_));
        lock.lock();
    }
}
