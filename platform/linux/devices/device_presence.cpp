/*
 * Takes a fresh snapshot of the class and compares display names byte for byte; a failed snapshot
 * and a missing device both give none.
 */
#include "devices/device_presence.h"

#include "devices/device_catalogue.h"

GstHolder<GstDevice> FindPresentDevice(const std::string& deviceClass, const std::string& name) {
    DeviceSnapshot devices;
    if (FAILED(TakeDeviceSnapshot(deviceClass.c_str(), &devices))) return nullptr;
    for (GstHolder<GstDevice>& device : devices) {
        GCharHolder shown(gst_device_get_display_name(device.get()));
        if (shown && name == shown.get()) return std::move(device);
    }
    return nullptr;
}
