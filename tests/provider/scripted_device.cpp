#include "scripted_device.h"

struct _ScriptedDevice {
    GstDevice parent;
    // None for a device whose element cannot be created.
    gchar* launchDescription;
};

G_DEFINE_TYPE(ScriptedDevice, scripted_device, GST_TYPE_DEVICE)

namespace {

// A description of one element gives that element itself, as a sound server's device does,
// so that what the layer sets on a device reaches it; a chain stays in its bin.
GstElement* OnlyChildOf(GstElement* bin) {
    if (GST_BIN_NUMCHILDREN(bin) != 1) return bin;
    gst_object_ref_sink(bin);
    GstElement* only = GST_ELEMENT(gst_object_ref(GST_BIN_CHILDREN(bin)->data));
    gst_bin_remove(GST_BIN(bin), only);
    gst_object_unref(bin);
    // Handed over as a device's element is, with a floating reference.
    g_object_force_floating(G_OBJECT(only));
    return only;
}

GstElement* CreateElement(GstDevice* device, const gchar* name) {
    ScriptedDevice* self = SCRIPTED_DEVICE(device);
    if (!self->launchDescription) return nullptr;
    GError* error = nullptr;
    GstElement* element = gst_parse_bin_from_description(self->launchDescription, TRUE, &error);
    if (!element) {
        g_printerr("scripted device: cannot make \"%s\": %s\n", self->launchDescription, error->message);
        g_clear_error(&error);
        return nullptr;
    }
    element = OnlyChildOf(element);
    if (name) gst_object_set_name(GST_OBJECT(element), name);
    return element;
}

void Finalize(GObject* object) {
    g_free(SCRIPTED_DEVICE(object)->launchDescription);
    G_OBJECT_CLASS(scripted_device_parent_class)->finalize(object);
}

}  // namespace

static void scripted_device_class_init(ScriptedDeviceClass* klass) {
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

static void scripted_device_init(ScriptedDevice*) {}

GstDevice* NewScriptedDevice(const DeviceScriptEntry& entry) {
    GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
    GstStructure* properties = gst_structure_new("scripted-device", "device.api", G_TYPE_STRING, "scripted", nullptr);
    for (const auto& [key, value] : entry.properties) gst_structure_set(properties, key.c_str(), G_TYPE_STRING, value.c_str(), nullptr);
    // A device left without a display name is what the script's empty name field asks for.
    GObject* object = entry.displayName
                          ? G_OBJECT(g_object_new(SCRIPTED_TYPE_DEVICE, "display-name", entry.displayName->c_str(),
                                                  "device-class", entry.deviceClass.c_str(), "caps", caps,
                                                  "properties", properties, nullptr))
                          : G_OBJECT(g_object_new(SCRIPTED_TYPE_DEVICE, "device-class", entry.deviceClass.c_str(),
                                                  "caps", caps, "properties", properties, nullptr));
    gst_caps_unref(caps);
    gst_structure_free(properties);
    ScriptedDevice* device = SCRIPTED_DEVICE(object);
    if (entry.launchDescription) device->launchDescription = g_strdup(entry.launchDescription->c_str());
    return GST_DEVICE(device);
}
