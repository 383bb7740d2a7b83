/*
 * Chooses, from a device's media class and the filter's role, which ports of its node carry the
 * sound; a device that lacks one of the three properties, or whose class does not fit the role,
 * gets no choice.
 */
#include "devices/pipewire_node.h"

#include <cstring>
#include <string>

#include "gst/gst_holders.h"

namespace {

// Only the prefix is compared, so a longer class such as "Audio/Source/Virtual" matches
// "Audio/Source" too.
bool StartsWith(const char* text, const char* start) { return std::strncmp(text, start, std::strlen(start)) == 0; }

}  // namespace

std::optional<NodeChoice> PipeWireNodeOf(GstDevice* device, FilterRole role) {
    GstStructureHolder properties(gst_device_get_properties(device));
    if (!properties) return std::nullopt;
    const char* name = gst_structure_get_string(properties.get(), "node.name");
    const char* serial = gst_structure_get_string(properties.get(), "object.serial");
    const char* mediaClass = gst_structure_get_string(properties.get(), "media.class");
    if (!name || !serial || !mediaClass) return std::nullopt;
    bool sink = StartsWith(mediaClass, "Audio/Sink");
    if (role == FilterRole::Render) {
        if (!sink) return std::nullopt;
        return NodeChoice{name, serial, NodePorts::Playback};
    }
    if (sink) return NodeChoice{name, serial, NodePorts::Monitor};
    if (!StartsWith(mediaClass, "Audio/Source")) return std::nullopt;
    return NodeChoice{name, serial, NodePorts::Capture};
}
