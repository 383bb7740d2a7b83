#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "media_platform.h"

namespace {

const char PIPEWIRE_PROVIDER[] = "pipewiredeviceprovider";

// The providers that a device monitor of the class would start, by factory name.
std::vector<std::string> ProvidersFor(const char* deviceClass) {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    std::vector<std::string> names;
    gchar** providers = gst_device_monitor_get_providers(monitor);
    for (gchar** name = providers; name && *name; ++name) names.emplace_back(*name);
    g_strfreev(providers);
    gst_object_unref(monitor);
    return names;
}

// Once the layer has started GStreamer (here by its device enumerator), no device monitor of
// the layer's classes creates PipeWire's provider: stopped while the graph's PipeWire streams
// lived, it crashed the process at the next node that went away.
TEST(DeviceProvidersTest, PipeWiresProviderIsLeftOutOfEveryMonitor) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ICreateDevEnum* created = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(&created)),
              S_OK);
    ComPtr<ICreateDevEnum> deviceEnum = ComPtr<ICreateDevEnum>::Adopt(created);
    // scripts/setup installs PipeWire's elements: without them the case would show nothing.
    GstDeviceProviderFactory* factory = gst_device_provider_factory_find(PIPEWIRE_PROVIDER);
    ASSERT_NE(factory, nullptr) << "PipeWire's GStreamer elements are not installed";
    gst_object_unref(factory);
    for (const char* deviceClass : {"Audio/Source", "Audio/Sink"}) {
        SCOPED_TRACE(deviceClass);
        std::vector<std::string> providers = ProvidersFor(deviceClass);
        EXPECT_EQ(std::count(providers.begin(), providers.end(), PIPEWIRE_PROVIDER), 0);
        EXPECT_EQ(std::count(providers.begin(), providers.end(), "pulsedeviceprovider"), 1);
    }
}

}  // namespace
