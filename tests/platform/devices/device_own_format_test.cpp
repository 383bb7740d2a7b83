// The format each device runs at, read from a private sound server whose devices run at
// formats of their own.
#include "devices/device_own_format.h"

#include <gst/audio/audio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com/com_ptr.h"
#include "graph/device_filter.h"
#include "gst/gst_holders.h"
#include "private_pulse.h"

namespace {

const char DEVICES[] =
    "load-module module-null-sink sink_name=studio format=float32le rate=48000 channels=2 "
    "sink_properties=device.description=Studio\n"
    "load-module module-null-sink sink_name=phone format=s16le rate=16000 channels=1 "
    "sink_properties=device.description=Phone\n"
    "load-module module-null-sink sink_name=deck format=s24le rate=96000 channels=2 "
    "sink_properties=device.description=Deck\n"
    "load-module module-remap-source source_name=line master=deck.monitor "
    "source_properties=device.description=Line\n";

// The device of that description, from GStreamer's own listing of the server's devices.
GstDevice* DeviceNamed(const std::string& description) {
    GstHolder<GstDeviceMonitor> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Audio/Source", nullptr);
    gst_device_monitor_add_filter(monitor.get(), "Audio/Sink", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    GstDevice* found = nullptr;
    for (GList* item = devices; item; item = item->next) {
        GCharHolder name(gst_device_get_display_name(GST_DEVICE(item->data)));
        if (!found && name && description == name.get()) found = GST_DEVICE(gst_object_ref(item->data));
    }
    g_list_free_full(devices, gst_object_unref);
    return found;
}

class DeviceOwnFormatTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pulse_ = new test_support::PrivatePulse(DEVICES);
        pulse_->ApplyEnvironment();
        gst_init(nullptr, nullptr);
    }
    static void TearDownTestSuite() {
        delete pulse_;
        pulse_ = nullptr;
    }
    static test_support::PrivatePulse* pulse_;
};

test_support::PrivatePulse* DeviceOwnFormatTest::pulse_ = nullptr;

// Each device's caps name the format, rate and channels the server runs it at, though the
// device itself lists every format it could take.
TEST_F(DeviceOwnFormatTest, EachDeviceGivesTheFormatItsServerRunsItAt) {
    struct Case {
        const char* description;
        GstAudioFormat format;
        gint rate;
        gint channels;
    } cases[] = {
        {"Studio", GST_AUDIO_FORMAT_F32LE, 48000, 2},
        {"Phone", GST_AUDIO_FORMAT_S16LE, 16000, 1},
        {"Monitor of Deck", GST_AUDIO_FORMAT_S24LE, 96000, 2},
        {"Line", GST_AUDIO_FORMAT_S24LE, 96000, 2},
    };
    for (const Case& c : cases) {
        GstHolder<GstDevice> device(DeviceNamed(c.description));
        ASSERT_TRUE(device) << c.description;
        GstCapsHolder caps(DeviceOwnCaps(device.get()));
        ASSERT_TRUE(caps) << c.description;
        GstAudioInfo info;
        ASSERT_TRUE(gst_audio_info_from_caps(&info, caps.get())) << c.description;
        EXPECT_EQ(GST_AUDIO_INFO_FORMAT(&info), c.format) << c.description;
        EXPECT_EQ(GST_AUDIO_INFO_RATE(&info), c.rate) << c.description;
        EXPECT_EQ(GST_AUDIO_INFO_CHANNELS(&info), c.channels) << c.description;
    }
}

// The sample formats of the server's streams of that kind ("source-outputs", "sink-inputs")
// that clients opened, not its modules: the last column of each line of pactl's short listing
// (index, device, client, driver, format).
std::vector<std::string> ClientStreamFormats(const test_support::PrivatePulse& pulse, const std::string& kind) {
    std::string listing;
    pulse.Pactl({"list", "short", kind}, &listing);
    std::vector<std::string> formats;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\tprotocol-native.c\t") == std::string::npos) continue;
        formats.push_back(line.substr(line.rfind('\t') + 1));
    }
    return formats;
}

// The sample format the server shows for the one client stream of that kind, once it is the
// one expected or the time is up. While it opens, the render device's element has a probe
// stream of its own there for a moment, at the server's default format.
std::string StreamFormat(const test_support::PrivatePulse& pulse, const std::string& kind, const std::string& expected) {
    std::string seen;
    for (int attempt = 0; attempt < 100 && seen != expected; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> formats = ClientStreamFormats(pulse, kind);
        if (formats.size() == 1) seen = formats[0];
    }
    return seen;
}

// The server lets go of a stream a little after its client: the next case waits for that, or
// it would read the stream before.
bool NoStreamLeft(const test_support::PrivatePulse& pulse, const std::string& kind) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (ClientStreamFormats(pulse, kind).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A device filter, its device's element and own format from the listing, in a pipeline
// with a neighbour that takes or gives sound of any format.
class FilterInPipeline {
public:
    FilterInPipeline(GstDevice* device, FilterRole role) : pipeline_(gst_pipeline_new(nullptr)) {
        GstCapsHolder format(DeviceOwnCaps(device));
        DeviceFilter* created = nullptr;
        EXPECT_EQ(DeviceFilter::Create(gst_device_create_element(device, nullptr), role, DeviceTraits{format.get(), false}, &created), S_OK);
        filter_ = ComPtr<DeviceFilter>::Adopt(created);
        GstElement* neighbour =
            gst_element_factory_make(role == FilterRole::Capture ? "fakesink" : "audiotestsrc", nullptr);
        if (role == FilterRole::Render) g_object_set(neighbour, "is-live", TRUE, nullptr);
        // The pipeline takes a reference of its own to the filter's bin, as a graph does.
        gst_bin_add_many(GST_BIN(pipeline_.get()), GST_ELEMENT(filter_->Bin()), neighbour, nullptr);
        GstHolder<GstPad> pad(gst_element_get_static_pad(neighbour, role == FilterRole::Capture ? "sink" : "src"));
        EXPECT_EQ(role == FilterRole::Capture ? gst_pad_link(filter_->Pad(), pad.get()) : gst_pad_link(pad.get(), filter_->Pad()),
                  GST_PAD_LINK_OK);
        gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    }
    ~FilterInPipeline() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

private:
    GstHolder<GstElement> pipeline_;
    ComPtr<DeviceFilter> filter_;
};

// Each stream opens at its device's own format, sound of another format converted in the
// graph, so that the server resamples and converts nothing.
TEST_F(DeviceOwnFormatTest, EachStreamOpensAtItsDevicesOwnFormat) {
    struct Case {
        const char* description;
        FilterRole role;
        const char* streams;
        const char* format;
    } cases[] = {
        {"Line", FilterRole::Capture, "source-outputs", "s24le 2ch 96000Hz"},
        {"Studio", FilterRole::Render, "sink-inputs", "float32le 2ch 48000Hz"},
        {"Phone", FilterRole::Render, "sink-inputs", "s16le 1ch 16000Hz"},
    };
    for (const Case& c : cases) {
        GstHolder<GstDevice> device(DeviceNamed(c.description));
        ASSERT_TRUE(device) << c.description;
        {
            FilterInPipeline running(device.get(), c.role);
            EXPECT_EQ(StreamFormat(*pulse_, c.streams, c.format), c.format) << c.description;
        }
        ASSERT_TRUE(NoStreamLeft(*pulse_, c.streams)) << c.description;
    }
}

// A server gone since the listing has nothing to say: the device's stream is then opened as
// it and its neighbour agree, and the question does not hang.
TEST_F(DeviceOwnFormatTest, AServerThatDoesNotAnswerGivesNoFormat) {
    GstHolder<GstDevice> device(DeviceNamed("Studio"));
    ASSERT_TRUE(device);
    pulse_->Kill();
    GstCapsHolder caps(DeviceOwnCaps(device.get()));
    pulse_->Start();
    EXPECT_FALSE(caps);
}

}  // namespace
