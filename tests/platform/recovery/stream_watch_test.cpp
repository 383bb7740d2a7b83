// The layer's watch over a started graph, on a real pipeline between the private sound
// server's devices: faults stop the sound with one line on standard error, and the sound
// comes back by itself with the device or the server.
#include "recovery/stream_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "gst/gst_holders.h"
#include "gst/gstreamer_runtime.h"
#include "result_codes.h"
#include "private_pulse.h"

namespace {

using namespace std::chrono_literals;

// The same text stands in the description inside CAPTURE_MODULE; change both together, or the
// reloaded source comes back under another name than the one watched.
const char CAPTURE_NAME[] = "Front Mic (IDT High Definition Audio CODEC)";
const char RENDER_NAME[] = "Speakers/HP (IDT High Definition Audio CODEC)";
const char CAPTURE_MODULE[] =
    "source_name=frontmic master=feed.monitor "
    "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"";

// Standard error goes to a file for the length of a test.
class StandardErrorCapture {
public:
    // The process number keeps tests running at the same time in separate processes from sharing a
    // file.
    StandardErrorCapture() : path_(testing::TempDir() + "stderr-" + std::to_string(getpid()) + ".txt") {
        // Text still buffered belongs to the old standard error, so it is written out before the
        // descriptor changes.
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int file = open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        // Replaces the descriptor itself, so output from any thread or library in the process
        // lands in the file, not just what goes through one stream object.
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorCapture() {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        unlink(path_.c_str());
    }
    std::string Text() const {
        // Opened anew on each call, so the text is everything written up to now, from the
        // beginning.
        std::ifstream file(path_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string path_;
    int saved_;
};

// Checks the condition about every 20 ms and looks at the deadline only after a failed check, so a
// condition that already holds succeeds even with a limit of zero. The limit does not interrupt a
// condition that is itself slow.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Runs a microphone-to-speakers pipeline on a private sound server with a StreamWatch fed from its
// bus. Tests break the server or a device, then judge the watch by its lines on standard error and
// by the streams the server lists.
class StreamWatchTest : public testing::Test {
protected:
    void SetUp() override {
        // Must precede the elements below, which find their server through the environment.
        pulse_.ApplyEnvironment();
        ASSERT_EQ(StartGStreamer(), S_OK);
        pipeline_.reset(GST_PIPELINE(gst_object_ref_sink(gst_pipeline_new(nullptr))));
        source_ = Add("pulsesrc");
        g_object_set(source_, "device", "frontmic", nullptr);
        GstElement* queue = Add("queue");
        GstElement* convert = Add("audioconvert");
        GstElement* resample = Add("audioresample");
        sink_ = Add("pulsesink");
        g_object_set(sink_, "device", "speakers", nullptr);
        ASSERT_TRUE(gst_element_link_many(source_, queue, convert, resample, sink_, nullptr));
        ASSERT_NE(gst_element_set_state(Element(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        // Made before the handler is set, because the handler is given its bare pointer. Each
        // entry ties a device's class and name to the element that uses it.
        watch_ = std::make_unique<StreamWatch>(
            pipeline_.get(), std::vector<WatchedDevice>{{"Audio/Source", CAPTURE_NAME, source_},
                                                        {"Audio/Sink", RENDER_NAME, sink_}});
        GstHolder<GstBus> bus(gst_pipeline_get_bus(pipeline_.get()));
        gst_bus_set_sync_handler(bus.get(), &StreamWatchTest::HandOver, watch_.get(), nullptr);
        // Tests start only once both streams are up, so that the fault they cause meets running
        // sound.
        ASSERT_TRUE(WaitUntil([this] { return StreamsOnSpeakers(); }));
    }

    void TearDown() override {
        if (pipeline_) {
            GstHolder<GstBus> bus(gst_pipeline_get_bus(pipeline_.get()));
            // The handler goes first, then the watch, then the pipeline's state: messages posted
            // while the pipeline stops must not reach a watch that has been destroyed.
            gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        }
        watch_.reset();
        if (pipeline_) gst_element_set_state(Element(), GST_STATE_NULL);
    }

    // As the graph does: every message goes to the watch as it is posted, and is dropped.
    static GstBusSyncReply HandOver(GstBus*, GstMessage* message, gpointer watch) {
        static_cast<StreamWatch*>(watch)->Notify(message);
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    GstElement* Add(const char* factory) {
        GstElement* element = gst_element_factory_make(factory, nullptr);
        // The bin takes the element's floating reference, so source_ and sink_ are borrowed and
        // are valid only as long as the pipeline keeps them.
        gst_bin_add(GST_BIN(pipeline_.get()), element);
        return element;
    }
    GstElement* Element() const { return GST_ELEMENT(pipeline_.get()); }

    // Sound flows when the server has a playback stream of ours on the speakers and a
    // recording stream on the microphone.
    bool StreamsOnSpeakers() const {
        std::string playback, recording;
        // A failed pactl, as while the server is down, counts as no sound, so WaitUntil simply
        // goes on asking.
        if (pulse_.Pactl({"list", "short", "sink-inputs"}, &playback) != 0) return false;
        if (pulse_.Pactl({"list", "short", "source-outputs"}, &recording) != 0) return false;
        return playback.find("protocol-native") != std::string::npos &&
               recording.find("protocol-native") != std::string::npos;
    }

    // The watch's own lines; the sound server's clients may add theirs.
    std::string StatusLines() const {
        std::istringstream text(stderr_.Text());
        std::string lines;
        for (std::string line; std::getline(text, line);) {
            // rfind from position 0 can match only at the start of the line, which makes it a
            // prefix test.
            if (line.rfind("audio-passthrough: ", 0) == 0) lines += line + "\n";
        }
        return lines;
    }
    bool Said(const std::string& part) const { return StatusLines().find(part) != std::string::npos; }

    // Declared first and so destroyed last: what the server, the pipeline and the watch write
    // while they are torn down still goes to the file.
    StandardErrorCapture stderr_;
    test_support::PrivatePulse pulse_;
    GstHolder<GstPipeline> pipeline_;
    GstElement* source_ = nullptr;
    GstElement* sink_ = nullptr;
    std::unique_ptr<StreamWatch> watch_;
};

TEST_F(StreamWatchTest, ServerKilledStopsTheSoundAndItsReturnStartsItAgain) {
    pulse_.Kill();
    ASSERT_TRUE(WaitUntil([this] { return Said("sound stopped: "); })) << StatusLines();
    // Keeps the server away for a while after the stop is reported, so the watch has to get
    // through a real absence.
    std::this_thread::sleep_for(1s);
    pulse_.Start();
    ASSERT_TRUE(WaitUntil([this] { return Said("audio-passthrough: sound resumed\n"); })) << StatusLines();
    // The line is only the watch's word; the server's own list shows that the streams are back.
    EXPECT_TRUE(WaitUntil([this] { return StreamsOnSpeakers(); }));
    // Which element notices first, and so the reason given, depends on timing.
    std::string lines = StatusLines();
    EXPECT_EQ(lines.rfind("audio-passthrough: sound stopped: ", 0), 0u) << lines;
    // Exactly one stop and one resume: a second element reporting the same fault, or a retry that
    // prints, would add a line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
    EXPECT_NE(lines.find("\naudio-passthrough: sound resumed\n"), std::string::npos) << lines;
}

TEST_F(StreamWatchTest, CaptureSourceUnloadedStopsTheSoundAndItsReturnStartsItAgain) {
    std::string modules;
    ASSERT_EQ(pulse_.Pactl({"list", "short", "modules"}, &modules), 0);
    size_t remap = modules.find("module-remap-source");
    ASSERT_NE(remap, std::string::npos);
    // Cuts out the row's first field, the module's index. For a row "23<tab>module-remap-source",
    // the text after the preceding line break starts at 23, and the next step drops everything
    // from the tab on. In the first row rfind gives npos, and npos + 1 wraps to 0, the start of
    // the text.
    std::string index = modules.substr(modules.rfind('\n', remap) + 1);
    index = index.substr(0, index.find('\t'));
    ASSERT_EQ(pulse_.Pactl({"unload-module", index}), 0);
    ASSERT_TRUE(WaitUntil([this] { return Said("sound stopped: "); })) << StatusLines();
    ASSERT_EQ(pulse_.Pactl({"load-module", "module-remap-source", CAPTURE_MODULE}), 0);
    ASSERT_TRUE(WaitUntil([this] { return Said("audio-passthrough: sound resumed\n"); })) << StatusLines();
    EXPECT_TRUE(WaitUntil([this] { return StreamsOnSpeakers(); }));
    // Here the server stays up and just the microphone goes, so the reason is known and the whole
    // text can be compared.
    EXPECT_EQ(StatusLines(), std::string("audio-passthrough: sound stopped: ") + CAPTURE_NAME +
                                 " was removed\n"
                                 "audio-passthrough: sound resumed\n");
}

}  // namespace
