#include "streaming/realtime_threads.h"

#include <dirent.h>
#include <gio/gio.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "gst/debug_category.h"
#include "gst/gst_holders.h"

namespace {

// Round robin at this priority: above every ordinary process, below the sound server's own
// threads (PulseAudio runs its devices' threads at 5), which must run for ours to be given or
// take sound.
constexpr int STREAMING_PRIORITY = 4;

// RealtimeKit's service on the system bus.
constexpr const char* REALTIME_KIT = "org.freedesktop.RealtimeKit1";
constexpr const char* REALTIME_KIT_PATH = "/org/freedesktop/RealtimeKit1";
constexpr gint REALTIME_KIT_TIMEOUT_MS = 1000;

// Threads the thread starts, and processes, go back to ordinary priority.
bool SetRoundRobin(pid_t thread) {
    sched_param param{};
    param.sched_priority = STREAMING_PRIORITY;
    return sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

GVariantHolder CallRealtimeKit(GDBusConnection* bus, const char* interface, const char* method,
                               GVariant* arguments, GError** error) {
    return GVariantHolder(g_dbus_connection_call_sync(bus, REALTIME_KIT, REALTIME_KIT_PATH, interface, method,
                                                      arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                      REALTIME_KIT_TIMEOUT_MS, nullptr, error));
}

// RealtimeKit grants real-time priority only to a process that bounds the processor time its
// real-time threads may take without sleeping to at most its own bound: a thread that spins
// would otherwise hold the machine.
bool BoundRealtimeTime(GDBusConnection* bus, GError** error) {
    GVariantHolder reply = CallRealtimeKit(bus, "org.freedesktop.DBus.Properties", "Get",
                                           g_variant_new("(ss)", REALTIME_KIT, "RTTimeUSecMax"), error);
    if (!reply) return false;
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    GVariantHolder most(boxed);
    if (!g_variant_is_of_type(most.get(), G_VARIANT_TYPE_INT64)) return false;
    auto mostUs = static_cast<rlim_t>(g_variant_get_int64(most.get()));
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= mostUs) return true;
    limit.rlim_cur = limit.rlim_max = mostUs;
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool AskRealtimeKit(pid_t thread, GError** error) {
    GObjectHolder<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error));
    if (!bus || !BoundRealtimeTime(bus.get(), error)) return false;
    return CallRealtimeKit(bus.get(), REALTIME_KIT, "MakeThreadRealtime",
                           g_variant_new("(tu)", static_cast<guint64>(thread), static_cast<guint32>(STREAMING_PRIORITY)),
                           error) != nullptr;
}

bool RunsAtRealtime(pid_t thread) {
    int policy = sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_RR || policy == SCHED_FIFO;
}

// A thread may be met twice: one that tells of itself as it enters its loop may do so after the
// scan of the start has found it, as GStreamer 1.26's PulseAudio sink does.
bool RaiseThread(pid_t thread) {
    if (RunsAtRealtime(thread)) {
        GST_DEBUG("thread %d runs at real-time priority already", static_cast<int>(thread));
        return true;
    }
    if (SetRoundRobin(thread)) {
        GST_INFO("thread %d runs at real-time priority %d", static_cast<int>(thread), STREAMING_PRIORITY);
        return true;
    }
    GError* error = nullptr;
    bool granted = AskRealtimeKit(thread, &error);
    GErrorHolder held(error);
    if (granted) {
        GST_INFO("thread %d runs at real-time priority %d, granted by RealtimeKit", static_cast<int>(thread),
                 STREAMING_PRIORITY);
    } else {
        GST_INFO("thread %d stays at ordinary priority: %s", static_cast<int>(thread),
                 held ? held->message : "RealtimeKit refused");
    }
    return granted;
}

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The ids of the process's threads, by the kernel's list of them.
std::set<pid_t> ProcessThreads() {
    std::set<pid_t> threads;
    std::unique_ptr<DIR, DirClose> dir(opendir("/proc/self/task"));
    if (!dir) return threads;
    while (dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] != '.') threads.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    return threads;
}

}  // namespace

bool RaiseThreadToRealtime() { return RaiseThread(gettid()); }

void RaiseThreadsStartedBy(const std::function<void()>& start) {
    std::set<pid_t> before = ProcessThreads();
    start();
    for (pid_t thread : ProcessThreads()) {
        if (before.count(thread) == 0) RaiseThread(thread);
    }
}
