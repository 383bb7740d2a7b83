// The PipeWire node behind each device of a PipeWire desktop, as PulseAudio's device provider
// lists them through PipeWire's PulseAudio server: a source's outputs, a sink's inputs, a sink's
// monitor outputs for its monitor; none for a device of PulseAudio's own.
#include "devices/pipewire_node.h"

#include <gtest/gtest.h>

#include "gst/gst_holders.h"
#include "gst/gstreamer_runtime.h"
#include "result_codes.h"

G_BEGIN_DECLS
#define LISTED_TYPE_DEVICE (listed_device_get_type())
G_DECLARE_FINAL_TYPE(ListedDevice, listed_device, LISTED, DEVICE, GstDevice)
G_END_DECLS

struct _ListedDevice {
    // GObject's casts need the parent instance as the first member, so that a pointer to a
    // ListedDevice is also one to a GstDevice.
    GstDevice parent;
};
G_DEFINE_TYPE(ListedDevice, listed_device, GST_TYPE_DEVICE)
static void listed_device_class_init(ListedDeviceClass*) {}
// Nothing to set up: the name, class and properties a test gives are all properties of GstDevice
// itself.
static void listed_device_init(ListedDevice*) {}

namespace {

// One device as a provider would list it, the role it is asked for in, and the answer expected.
// The role may disagree with the media class, which is how the monitor and the refused rows arise.
struct Listing {
    const char* what;
    // Each none where the listing lacks it.
    const char* nodeName;
    const char* serial;
    const char* mediaClass;
    FilterRole role;
    bool isNode;
    // Compared only where isNode is true; the refused rows leave it at its zero value.
    NodePorts ports;
};

const Listing LISTINGS[] = {
    {"microphone", "frontmic", "47", "Audio/Source", FilterRole::Capture, true, NodePorts::Capture},
    {"virtual microphone", "echo-cancel-source", "48", "Audio/Source/Virtual", FilterRole::Capture, true,
     NodePorts::Capture},
    {"speakers", "speakers", "53", "Audio/Sink", FilterRole::Render, true, NodePorts::Playback},
    {"a sink's monitor, listed as a source", "speakers", "53", "Audio/Sink", FilterRole::Capture, true,
     NodePorts::Monitor},
    {"a source listed as a render device", "frontmic", "47", "Audio/Source", FilterRole::Render, false, {}},
    {"a video source", "camera", "60", "Video/Source", FilterRole::Capture, false, {}},
    {"a node without a serial", "frontmic", nullptr, "Audio/Source", FilterRole::Capture, false, {}},
    {"PulseAudio's own microphone", nullptr, nullptr, nullptr, FilterRole::Capture, false, {}},
};

GstDevice* ListedAs(const Listing& listing) {
    // A field the row lacks is left out of the structure altogether, not set to an empty string.
    GstStructure* properties = gst_structure_new_empty("pulse-proplist");
    if (listing.nodeName) gst_structure_set(properties, "node.name", G_TYPE_STRING, listing.nodeName, nullptr);
    if (listing.serial) gst_structure_set(properties, "object.serial", G_TYPE_STRING, listing.serial, nullptr);
    if (listing.mediaClass) gst_structure_set(properties, "media.class", G_TYPE_STRING, listing.mediaClass, nullptr);
    // The device class follows the role and not the media class: the sink's monitor is listed as
    // "Audio/Source" while its media.class stays "Audio/Sink".
    bool capture = listing.role == FilterRole::Capture;
    auto* device = static_cast<GstDevice*>(g_object_new(LISTED_TYPE_DEVICE, "display-name", listing.what,
                                                        "device-class", capture ? "Audio/Source" : "Audio/Sink",
                                                        "properties", properties, nullptr));
    // The device took its own copy of the structure, so this one is still ours to free.
    gst_structure_free(properties);
    // A new GstDevice has a floating reference; sinking it gives the caller an ordinary one to
    // release.
    return GST_DEVICE(gst_object_ref_sink(device));
}

class PipeWireNodeTest : public testing::TestWithParam<Listing> {
protected:
    void SetUp() override { ASSERT_EQ(StartGStreamer(), S_OK); }
};

TEST_P(PipeWireNodeTest, NamesTheNodeAndThePortsOfTheDevicesKind) {
    const Listing& listing = GetParam();
    GstHolder<GstDevice> device(ListedAs(listing));
    std::optional<NodeChoice> node = PipeWireNodeOf(device.get(), listing.role);
    ASSERT_EQ(node.has_value(), listing.isNode);
    // The rows that expect no node end here, as there is no value to look into.
    if (!node) return;
    EXPECT_EQ(node->name, listing.nodeName);
    EXPECT_EQ(node->serial, listing.serial);
    EXPECT_EQ(node->ports, listing.ports);
}

INSTANTIATE_TEST_SUITE_P(Listings, PipeWireNodeTest, testing::ValuesIn(LISTINGS),
                         [](const testing::TestParamInfo<Listing>& info) {
                             // GoogleTest wants names without spaces or punctuation, so only
                             // letters and digits are kept: "virtual microphone" becomes
                             // "virtualmicrophone". Two titles must therefore differ in more than
                             // their punctuation.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (g_ascii_isalnum(*c)) name += *c;
                             return name;
                         });

}  // namespace
