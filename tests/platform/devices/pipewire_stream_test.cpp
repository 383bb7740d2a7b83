// PipeWire's own stream elements for the devices of a PipeWire desktop, as PulseAudio's device
// provider lists them through PipeWire's PulseAudio server: a stream at the device's node, by
// its name, for the node's own class only; none for PulseAudio's own devices or a monitor.
#include "devices/pipewire_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "gst/gst_holders.h"
#include "gst/gstreamer_runtime.h"
#include "result_codes.h"

// GstDevice is abstract, so the tests need a concrete subclass that g_object_new can make. It
// overrides nothing: a ListedDevice only carries the name, class and properties given to it at
// construction.
G_BEGIN_DECLS
#define LISTED_TYPE_DEVICE (listed_device_get_type())
G_DECLARE_FINAL_TYPE(ListedDevice, listed_device, LISTED, DEVICE, GstDevice)
G_END_DECLS

struct _ListedDevice {
    // Must stay the first member, because GObject's casts treat a pointer to the instance as a
    // pointer to its parent.
    GstDevice parent;
};
G_DEFINE_TYPE(ListedDevice, listed_device, GST_TYPE_DEVICE)
static void listed_device_class_init(ListedDeviceClass*) {}
static void listed_device_init(ListedDevice*) {}

namespace {

struct Listing {
    const char* what;
    const char* nodeName;     // none for a device of PulseAudio's own
    // Read only when nodeName is set. It is the class of the node itself, which can differ from
    // the class the device is listed under.
    const char* mediaClass;
    FilterRole role;
    const char* factory;      // none where PulseAudio's element stays
};

// The third row is the mismatch case: its Capture role lists the device as "Audio/Source", while
// its node says "Audio/Sink", so no stream element is expected.
const Listing LISTINGS[] = {
    {"microphone", "frontmic", "Audio/Source", FilterRole::Capture, "pipewiresrc"},
    {"speakers", "speakers", "Audio/Sink", FilterRole::Render, "pipewiresink"},
    {"a sink's monitor, listed as a source", "feed", "Audio/Sink", FilterRole::Capture, nullptr},
    {"PulseAudio's own microphone", nullptr, nullptr, FilterRole::Capture, nullptr},
};

// The caller owns the reference that is returned. A row without a node name gives a device whose
// property structure is empty.
GstDevice* ListedAs(const Listing& listing) {
    GstStructure* properties = gst_structure_new_empty("pulse-proplist");
    if (listing.nodeName) {
        // The serial is deliberately unlike any node name, so a stream aimed by serial would give
        // "52" and fail the comparison of target-object.
        gst_structure_set(properties, "node.name", G_TYPE_STRING, listing.nodeName, "media.class", G_TYPE_STRING,
                          listing.mediaClass, "object.serial", G_TYPE_STRING, "52", nullptr);
    }
    bool capture = listing.role == FilterRole::Capture;
    auto* device = static_cast<GstDevice*>(g_object_new(LISTED_TYPE_DEVICE, "display-name", listing.what,
                                                        "device-class", capture ? "Audio/Source" : "Audio/Sink",
                                                        "properties", properties, nullptr));
    // g_object_new took its own copy of the boxed structure, so this one is still ours to free.
    gst_structure_free(properties);
    // A new GstObject starts with a floating reference. Sinking it makes it an ordinary one, which
    // the caller's holder can release.
    return GST_DEVICE(gst_object_ref_sink(device));
}

// g_object_get hands back an allocated string, which the holder frees once the result is built. A
// null value becomes an empty string, so the caller's comparison fails instead of reading null.
std::string StringProperty(GstElement* element, const char* name) {
    gchar* value = nullptr;
    g_object_get(element, name, &value, nullptr);
    GCharHolder holder(value);
    return value ? value : "";
}

class PipeWireStreamTest : public testing::TestWithParam<Listing> {
protected:
    void SetUp() override {
        ASSERT_EQ(StartGStreamer(), S_OK);
        // The lookup needs GStreamer's registry, so it comes after the start. Skipping here also
        // keeps the test body from running.
        GstHolder<GstElementFactory> factory(gst_element_factory_find("pipewiresrc"));
        if (!factory) GTEST_SKIP() << "PipeWire's GStreamer elements are not installed";
    }
};

TEST_P(PipeWireStreamTest, GivesAStreamAtTheDevicesOwnNodeOnly) {
    const Listing& listing = GetParam();
    GstHolder<GstDevice> device(ListedAs(listing));
    GstHolder<GstElement> element(CreatePipeWireStreamElement(device.get(), listing.role));
    if (!listing.factory) {
        EXPECT_FALSE(element);
        return;
    }
    ASSERT_TRUE(element);
    // The holder's reference, not a floating one.
    gst_object_ref_sink(element.get());
    EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(element.get())), listing.factory);
    EXPECT_EQ(StringProperty(element.get(), "target-object"), listing.nodeName);
    GstStructure* properties = nullptr;
    g_object_get(element.get(), "stream-properties", &properties, nullptr);
    // Taken over before the assertion below, so that an early return still frees the structure.
    GstStructureHolder held(properties);
    ASSERT_TRUE(properties);
    EXPECT_STREQ(gst_structure_get_string(properties, "media.type"), "Audio");
    EXPECT_STREQ(gst_structure_get_string(properties, "node.dont-reconnect"), "true");
    // Only the presence of a latency is checked, not its value.
    EXPECT_TRUE(gst_structure_get_string(properties, "node.latency"));
    // Pointed at the device again (after it came back), the stream keeps its node's name.
    PointElementAtDevice(device.get(), element.get());
    EXPECT_EQ(StringProperty(element.get(), "target-object"), listing.nodeName);
}

// GoogleTest allows no spaces or punctuation in parameter names, so only letters and digits are
// kept: "a sink's monitor, listed as a source" becomes "asinksmonitorlistedasasource". Two rows
// whose texts differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Listings, PipeWireStreamTest, testing::ValuesIn(LISTINGS),
                         [](const testing::TestParamInfo<Listing>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (g_ascii_isalnum(*c)) name += *c;
                             return name;
                         });

}  // namespace
