#include "devices/route_table.h"

// Both names have exactly 31 characters; the capture name ends in a space.
const OLECHAR CAPTURE_DEVICE_NAME[] = OLESTR("Front Mic (IDT High Definition ");
const OLECHAR RENDER_DEVICE_NAME[] = OLESTR("Speakers/HP (IDT High Definitio");

const DeviceRouteRow DEVICE_ROUTES[ROUTE_COUNT] = {
    {&CLSID_AudioInputDeviceCategory, CAPTURE_DEVICE_NAME},
    {&CLSID_AudioRendererCategory, RENDER_DEVICE_NAME},
};
