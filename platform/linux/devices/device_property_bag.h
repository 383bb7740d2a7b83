// A device's property bag. It knows two properties: "FriendlyName", the device's display
// name as the original platform would give it (legacy_device_name.h), and "Description",
// the display name in full. A device without a display name has neither.
#pragma once

#include <gst/gst.h>

#include "com/com_object.h"
#include "directshow.h"
#include "gst/gst_holders.h"

class DevicePropertyBag final : public ComObject<IPropertyBag> {
public:
    explicit DevicePropertyBag(GstDevice* device);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // E_NOT_SET, with the value left as it was, for a property the device lacks.
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override;

private:
    GstHolder<GstDevice> device_;
};
