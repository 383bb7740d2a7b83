#include "recovery/stream_watch.h"

#include <atomic>
#include <thread>

#include "console/sound_status.h"
#include "devices/device_presence.h"
#include "gst/debug_category.h"
#include "streaming/realtime_threads.h"

namespace {

// How often a stopped graph looks for its devices, and how many looks a restart may take
// before it counts as failed.
const guint RETRY_INTERVAL_MS = 500;
const int RESTART_LIMIT_TICKS = 10;

struct SourceDestroy {
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
using SourceHolder = std::unique_ptr<GSource, SourceDestroy>;

struct ContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using ContextHolder = std::unique_ptr<GMainContext, ContextUnref>;

std::string ErrorText(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    GErrorHolder holder(error);
    return holder && holder->message ? holder->message : "streaming failed";
}

}  // namespace

class StreamWatch::Thread {
public:
    Thread(GstPipeline* pipeline, std::vector<WatchedDevice> devices)
        : pipeline_(pipeline), devices_(std::move(devices)), context_(g_main_context_new()) {
        retryTimer_ = Attach(g_timeout_source_new(RETRY_INTERVAL_MS), G_SOURCE_FUNC(OnRetryTick));
        thread_ = std::thread([this] { Main(); });
    }

    ~Thread() {
        stopping_ = true;
        g_main_context_wakeup(context_.get());
        thread_.join();
        StopMonitor();
    }

    // Any thread: what matters of the message is handed to the watch's thread, marked with
    // the start of the pipeline that it is about.
    void Notify(GstMessage* message) {
        bool wanted = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ||
                      (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED &&
                       GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_));
        if (!wanted) return;
        // Always queued, also from the watch's own thread, where stopping the pipeline posts
        // messages while it is being stopped.
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, Deliver, new Delivery{this, gst_message_ref(message), start_.load()},
                              ForgetDelivery);
        g_source_attach(idle, context_.get());
        g_source_unref(idle);
    }

private:
    enum class Sound { Flowing, Stopped, Restarting };

    struct Delivery {
        Thread* thread;
        GstMessage* message;
        unsigned start;
    };

    static gboolean Deliver(gpointer data) {
        auto* delivery = static_cast<Delivery*>(data);
        // Messages from before the pipeline was last stopped are about a start that is over.
        if (delivery->start == delivery->thread->start_) delivery->thread->PipelineMessage(delivery->message);
        return G_SOURCE_REMOVE;
    }

    static void ForgetDelivery(gpointer data) {
        auto* delivery = static_cast<Delivery*>(data);
        gst_message_unref(delivery->message);
        delete delivery;
    }

    SourceHolder Attach(GSource* source, GSourceFunc callback) {
        g_source_set_callback(source, callback, this, nullptr);
        g_source_attach(source, context_.get());
        return SourceHolder(source);
    }

    void Main() {
        g_main_context_push_thread_default(context_.get());
        StartMonitor();
        while (!stopping_) g_main_context_iteration(context_.get(), TRUE);
        g_main_context_pop_thread_default(context_.get());
    }

    // The monitor tells of devices that go away while sound flows; it runs only then.
    void StartMonitor() {
        StopMonitor();
        monitor_.reset(gst_device_monitor_new());
        for (const WatchedDevice& device : devices_) {
            gst_device_monitor_add_filter(monitor_.get(), device.deviceClass.c_str(), nullptr);
        }
        GstHolder<GstBus> bus(gst_device_monitor_get_bus(monitor_.get()));
        monitorWatch_ = Attach(gst_bus_create_watch(bus.get()), G_SOURCE_FUNC(OnMonitorMessage));
        monitorStarted_ = gst_device_monitor_start(monitor_.get());
    }

    void StopMonitor() {
        monitorWatch_.reset();
        if (monitorStarted_) gst_device_monitor_stop(monitor_.get());
        monitorStarted_ = false;
        monitor_.reset();
    }

    static gboolean OnMonitorMessage(GstBus*, GstMessage* message, gpointer self) {
        static_cast<Thread*>(self)->MonitorMessage(message);
        return G_SOURCE_CONTINUE;
    }

    static gboolean OnRetryTick(gpointer self) {
        static_cast<Thread*>(self)->RetryTick();
        return G_SOURCE_CONTINUE;
    }

    void PipelineMessage(GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            StopSound(ErrorText(message));
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED &&
                   GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_)) {
            GstState reached;
            gst_message_parse_state_changed(message, nullptr, &reached, nullptr);
            GST_DEBUG("graph reached %s", gst_element_state_get_name(reached));
            if (reached == GST_STATE_PLAYING && sound_ == Sound::Restarting) {
                sound_ = Sound::Flowing;
                WriteSoundStatus("sound resumed");
                StartMonitor();
            }
        }
    }

    void MonitorMessage(GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_DEVICE_REMOVED) return;
        GstDevice* removed = nullptr;
        gst_message_parse_device_removed(message, &removed);
        GstHolder<GstDevice> holder(removed);
        for (const WatchedDevice& device : devices_) {
            GCharHolder shown(gst_device_get_display_name(removed));
            if (gst_device_has_classes(removed, device.deviceClass.c_str()) && shown && device.name == shown.get()) {
                StopSound(device.name + " was removed");
                return;
            }
        }
    }

    // Only the end of sound that flowed is told; a restart that fails stays quiet. A device
    // provider is shared by all monitors and, while started, answers every listing from what
    // it saw last, which may be from before the server went: it is stopped here so that the
    // listings that look for the devices ask the server again.
    void StopSound(const std::string& reason) {
        if (sound_ == Sound::Stopped) return;
        GST_INFO("sound stopped: %s", reason.c_str());
        if (sound_ == Sound::Flowing) WriteSoundStatus("sound stopped: " + reason);
        sound_ = Sound::Stopped;
        ++start_;
        StopMonitor();
        gst_element_set_state(GST_ELEMENT(pipeline_), GST_STATE_NULL);
    }

    void RetryTick() {
        if (sound_ == Sound::Restarting && ++restartTicks_ > RESTART_LIMIT_TICKS) StopSound("restart timed out");
        if (sound_ == Sound::Stopped) TryToRestart();
    }

    void TryToRestart() {
        // Without a device to look for, nothing tells when a restart could work.
        if (devices_.empty()) return;
        std::vector<GstHolder<GstDevice>> present;
        for (const WatchedDevice& device : devices_) {
            present.push_back(FindPresentDevice(device.deviceClass, device.name));
            if (!present.back()) {
                GST_DEBUG("restart waits for \"%s\"", device.name.c_str());
                return;
            }
        }
        GST_INFO("both devices present, restarting");
        // The device may have come back under another identity behind the same name.
        for (size_t index = 0; index < devices_.size(); ++index) {
            gst_device_reconfigure_element(present[index].get(), devices_[index].element);
        }
        sound_ = Sound::Restarting;
        restartTicks_ = 0;
        GstStateChangeReturn change = GST_STATE_CHANGE_FAILURE;
        RaiseThreadsStartedBy([&] { change = gst_element_set_state(GST_ELEMENT(pipeline_), GST_STATE_PLAYING); });
        if (change == GST_STATE_CHANGE_FAILURE) StopSound("restart failed");
    }

    GstPipeline* pipeline_;
    std::vector<WatchedDevice> devices_;
    Sound sound_ = Sound::Flowing;
    int restartTicks_ = 0;
    std::atomic<unsigned> start_{0};
    ContextHolder context_;
    SourceHolder retryTimer_;
    GstHolder<GstDeviceMonitor> monitor_;
    SourceHolder monitorWatch_;
    bool monitorStarted_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

StreamWatch::StreamWatch(GstPipeline* pipeline, std::vector<WatchedDevice> devices)
    : thread_(std::make_unique<Thread>(pipeline, std::move(devices))) {}

StreamWatch::~StreamWatch() = default;

void StreamWatch::Notify(GstMessage* message) { thread_->Notify(message); }
