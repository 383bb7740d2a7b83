#include "devices/device_catalogue.h"

#include "gst/debug_category.h"
#include "result_codes.h"

namespace {

struct DeviceListFree {
    void operator()(GList* list) const { g_list_free_full(list, gst_object_unref); }
};

}  // namespace

HRESULT TakeDeviceSnapshot(const char* deviceClass, DeviceSnapshot* devices) {
    devices->clear();
    GstHolder<GstDeviceMonitor> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), deviceClass, nullptr);
    // Starting waits for the providers' first listing, which is all that is needed here;
    // the monitor is not kept running to follow changes.
    if (!gst_device_monitor_start(monitor.get())) return E_NOT_READY;
    std::unique_ptr<GList, DeviceListFree> listed(gst_device_monitor_get_devices(monitor.get()));
    gst_device_monitor_stop(monitor.get());
    for (GList* item = listed.get(); item; item = item->next) {
        devices->emplace_back(GST_DEVICE(gst_object_ref(item->data)));
        GCharHolder name(gst_device_get_display_name(devices->back().get()));
        GST_DEBUG("%s device %zu: \"%s\"", deviceClass, devices->size() - 1, name.get());
    }
    GST_INFO("%s: %zu devices", deviceClass, devices->size());
    return S_OK;
}
