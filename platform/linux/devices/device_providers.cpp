#include "devices/device_providers.h"

#include <gst/gst.h>

#include "gst/debug_category.h"
#include "gst/gst_holders.h"

namespace {

// PipeWire's own provider, up to 1.6 at least: once stopped while the process holds another
// connection to PipeWire (the layer's own, for its links, or a second start of the provider), it leaves
// its listeners on every node behind, pointing at devices it has already freed, and the next
// node that goes away (the graph's own streams, as it stops) ends the process in a
// segmentation fault. Every device it lists is listed again by PulseAudio's provider through
// pipewire-pulse, with the node's name and serial that the layer's links are made by
// (pipewire_node.h); left in, each device would also be listed twice.
const char* const UNSAFE_PROVIDERS[] = {"pipewiredeviceprovider"};

}  // namespace

void LeaveOutUnsafeDeviceProviders() {
    for (const char* name : UNSAFE_PROVIDERS) {
        GstHolder<GstDeviceProviderFactory> factory(gst_device_provider_factory_find(name));
        if (!factory) continue;
        gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory.get()), GST_RANK_NONE);
        GST_INFO("device provider %s left out", name);
    }
}
