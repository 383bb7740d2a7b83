#include "devices/pipewire_stream.h"

#include <cstring>
#include <string>

#include "gst/debug_category.h"
#include "gst/gst_holders.h"
#include "recovery/stream_flow.h"
#include "streaming/streaming_settings.h"

namespace {

const char CAPTURE_FACTORY[] = "pipewiresrc";
const char RENDER_FACTORY[] = "pipewiresink";

// The name of the device's PipeWire node where the node is itself of the device's class; a
// stream pointed at it by name finds the node again when it comes back with a new serial.
std::string NodeName(GstDevice* device, const char* mediaClass) {
    GstStructureHolder properties(gst_device_get_properties(device));
    if (!properties) return {};
    const char* name = gst_structure_get_string(properties.get(), "node.name");
    const char* nodeClass = gst_structure_get_string(properties.get(), "media.class");
    if (!name || !nodeClass || std::strcmp(nodeClass, mediaClass) != 0) return {};
    return name;
}

bool IsPipeWireStream(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) return false;
    const char* name = GST_OBJECT_NAME(factory);
    return std::strcmp(name, CAPTURE_FACTORY) == 0 || std::strcmp(name, RENDER_FACTORY) == 0;
}

}  // namespace

GstElement* CreatePipeWireStreamElement(GstDevice* device, FilterRole role) {
    bool capture = role == FilterRole::Capture;
    std::string node = NodeName(device, capture ? "Audio/Source" : "Audio/Sink");
    if (node.empty()) return nullptr;
    GstElement* element = gst_element_factory_make(capture ? CAPTURE_FACTORY : RENDER_FACTORY, nullptr);
    if (!element) return nullptr;
    g_object_set(element, "target-object", node.c_str(), nullptr);
    ApplyPipeWireStreamSettings(element, capture);
    // When the server goes, the capture stream only stops giving sound.
    if (capture) WatchStreamFlow(element);
    GST_INFO("PipeWire stream for node %s", node.c_str());
    return element;
}

// A PipeWire stream finds its node by name by itself.
void PointElementAtDevice(GstDevice* device, GstElement* element) {
    if (IsPipeWireStream(element)) return;
    gst_device_reconfigure_element(device, element);
}
