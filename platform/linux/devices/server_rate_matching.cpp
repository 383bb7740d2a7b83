/*
 * Judges by the presence of one property, whatever its value; a device without properties gives
 * false.
 */
#include "devices/server_rate_matching.h"

#include "gst/gst_holders.h"

bool ServerFollowsStreamRate(GstDevice* device) {
    GstStructureHolder properties(gst_device_get_properties(device));
    return properties && gst_structure_has_field(properties.get(), "object.serial");
}
