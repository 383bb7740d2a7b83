/*
 * Looks up a device by its exact display name in a listing made anew on each call.
 */
#include "device_presence.h"

GstHolder<GstDevice> FindPresentDevice(const std::string& deviceClass, const std::string& name) {
    // A monitor that is not started probes its providers on every listing.
    GstHolder<GstDeviceMonitor> probe(gst_device_monitor_new());
    gst_device_monitor_add_filter(probe.get(), deviceClass.c_str(), nullptr);
    GList* devices = gst_device_monitor_get_devices(probe.get());
    GstDevice* match = nullptr;
    // The first device with the name wins; when none has it, match stays null and the returned
    // holder is empty.
    for (GList* item = devices; item && !match; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GCharHolder shown(gst_device_get_display_name(device));
        // The match needs a reference of its own, because freeing the list drops the one that the
        // list holds.
        if (shown && name == shown.get()) match = GST_DEVICE(gst_object_ref(device));
    }
    g_list_free_full(devices, gst_object_unref);
    return GstHolder<GstDevice>(match);
}
