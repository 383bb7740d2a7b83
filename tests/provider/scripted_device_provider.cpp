// The scripted audio test devices as a GStreamer plugin: one device provider, ranked to be
// used by every device monitor, offering the devices of the script named by
// AUDIO_TEST_DEVICES (see device_script.h). It hides every other device provider, the way a
// provider that covers another's devices does, so that a monitor shows only the script's
// devices (the others are still started, their devices left out). Providers named in
// AUDIO_TEST_SHOWN_PROVIDERS (factory names, comma-separated, e.g. "pulsedeviceprovider")
// stay visible beside the script's devices.
#include <gst/gst.h>

#include <string>
#include <vector>

#include "device_script.h"
#include "scripted_device.h"

#define PACKAGE "audio-passthrough-tests"

G_BEGIN_DECLS

#define SCRIPTED_TYPE_DEVICE_PROVIDER (scripted_device_provider_get_type())
G_DECLARE_FINAL_TYPE(ScriptedDeviceProvider, scripted_device_provider, SCRIPTED, DEVICE_PROVIDER, GstDeviceProvider)

G_END_DECLS

struct _ScriptedDeviceProvider {
    GstDeviceProvider parent;
};

G_DEFINE_TYPE(ScriptedDeviceProvider, scripted_device_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

const char SCRIPT_VARIABLE[] = "AUDIO_TEST_DEVICES";
const char SHOWN_PROVIDERS_VARIABLE[] = "AUDIO_TEST_SHOWN_PROVIDERS";
const char PROVIDER_NAME[] = "scripteddeviceprovider";

// Lists the script's devices; stopping the provider takes them away again.
gboolean Start(GstDeviceProvider* provider) {
    const gchar* path = g_getenv(SCRIPT_VARIABLE);
    if (!path) {
        g_printerr("scripted devices: %s is not set\n", SCRIPT_VARIABLE);
        return FALSE;
    }
    std::vector<DeviceScriptEntry> devices;
    std::string error;
    if (!ReadDeviceScript(path, &devices, &error)) {
        g_printerr("scripted devices: %s\n", error.c_str());
        return FALSE;
    }
    for (const DeviceScriptEntry& device : devices) gst_device_provider_device_add(provider, NewScriptedDevice(device));
    return TRUE;
}

gboolean InitPlugin(GstPlugin* plugin) {
    return gst_device_provider_register(plugin, PROVIDER_NAME, GST_RANK_PRIMARY,
                                        SCRIPTED_TYPE_DEVICE_PROVIDER);
}

}  // namespace

static void scripted_device_provider_class_init(ScriptedDeviceProviderClass* klass) {
    GstDeviceProviderClass* providerClass = GST_DEVICE_PROVIDER_CLASS(klass);
    providerClass->start = Start;
    gst_device_provider_class_set_static_metadata(providerClass, "Scripted audio test devices", "Audio/Source/Sink",
                                                  "Offers the audio devices of a test script",
                                                  "audio-passthrough developers");
}

static void scripted_device_provider_init(ScriptedDeviceProvider* self) {
    const gchar* shownList = g_getenv(SHOWN_PROVIDERS_VARIABLE);
    gchar** shown = g_strsplit(shownList ? shownList : "", ",", -1);
    GList* factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* item = factories; item; item = item->next) {
        const gchar* name = GST_OBJECT_NAME(item->data);
        if (g_strcmp0(name, PROVIDER_NAME) != 0 && !g_strv_contains(shown, name)) {
            gst_device_provider_hide_provider(GST_DEVICE_PROVIDER(self), name);
        }
    }
    gst_plugin_feature_list_free(factories);
    g_strfreev(shown);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, scripteddevices, "Scripted audio test devices", InitPlugin,
                  "1.0", "unknown", PACKAGE, "audio-passthrough tests")
