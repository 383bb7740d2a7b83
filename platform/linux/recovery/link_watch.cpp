#include "recovery/link_watch.h"

#include <chrono>

#include "console/sound_status.h"
#include "gst/debug_category.h"

namespace {

// As for a pipeline: how often a stopped watch looks for its devices, and how many looks the
// links may take to carry sound before the restart counts as failed.
constexpr std::chrono::milliseconds RETRY_INTERVAL{500};
constexpr int RESTART_LIMIT_TICKS = 10;

}  // namespace

LinkWatch::LinkWatch(PipeWireSession& session, NodeLinks& links, std::string captureName, std::string renderName)
    : session_(session),
      links_(links),
      captureName_(std::move(captureName)),
      renderName_(std::move(renderName)),
      timer_(session, RETRY_INTERVAL, [this] { Tick(); }) {
    session_.SetListener(this);
}

LinkWatch::~LinkWatch() { session_.SetListener(nullptr); }

void LinkWatch::GlobalRemoved(uint32_t id) {
    if (sound_ != Sound::Flowing) return;
    if (id == links_.CaptureNode()) {
        StopSound(captureName_ + " was removed");
    } else if (id == links_.RenderNode()) {
        StopSound(renderName_ + " was removed");
    }
}

void LinkWatch::ConnectionLost(const std::string& reason) { StopSound("PipeWire: " + reason); }

// Only the end of sound that flowed is told; a restart that fails stays quiet.
void LinkWatch::StopSound(const std::string& reason) {
    if (sound_ == Sound::Stopped) return;
    GST_INFO("sound stopped: %s", reason.c_str());
    if (sound_ == Sound::Flowing) WriteSoundStatus("sound stopped: " + reason);
    sound_ = Sound::Stopped;
    dropDue_ = true;
}

void LinkWatch::Tick() {
    if (sound_ == Sound::Flowing && FAILED(links_.State())) {
        StopSound("the link from " + captureName_ + " to " + renderName_ + " was removed");
    }
    if (dropDue_) {
        links_.Drop();
        dropDue_ = false;
    }
    if (sound_ == Sound::Restarting) FollowRestart();
    if (sound_ == Sound::Stopped) TryToRestart();
}

void LinkWatch::FollowRestart() {
    HRESULT state = links_.State();
    if (state == S_OK) {
        sound_ = Sound::Flowing;
        WriteSoundStatus("sound resumed");
        return;
    }
    if (FAILED(state) || ++restartTicks_ > RESTART_LIMIT_TICKS) {
        GST_INFO("restart failed (0x%08x)", static_cast<unsigned>(state));
        links_.Drop();
        sound_ = Sound::Stopped;
    }
}

// A device that comes back, or comes back with the server, is another node of the same name.
void LinkWatch::TryToRestart() {
    if (!session_.Connected()) {
        if (session_.Reconnect()) GST_INFO("connected to PipeWire again");
        return;
    }
    if (!session_.Settled()) return;
    if (FAILED(links_.Make(false))) {
        GST_DEBUG("restart waits for both devices");
        return;
    }
    GST_INFO("both devices present, linking again");
    sound_ = Sound::Restarting;
    restartTicks_ = 0;
}
