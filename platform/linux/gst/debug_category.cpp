/*
 * Registers the layer's log category on first use and returns it from then on; threads that race
 * to be first wait until it is ready.
 */
#include "gst/debug_category.h"

#include <mutex>

namespace {

GST_DEBUG_CATEGORY_STATIC(layerCategory);

}  // namespace

GstDebugCategory* LayerDebugCategory() {
    static std::once_flag once;
    std::call_once(once, [] {
        GST_DEBUG_CATEGORY_INIT(layerCategory, "audio-passthrough", 0, "audio-passthrough's platform layer");
    });
    return layerCategory;
}
