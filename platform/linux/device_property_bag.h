// A device's property bag. It knows one property, "FriendlyName": the device's display
// name as the original platform would give it (legacy_device_name.h). A device without a
// display name has no friendly name.
#pragma once

#include <gst/gst.h>

#include "com_object.h"
#include "directshow.h"
#include "gst_holders.h"

class DevicePropertyBag final : public ComObject<IPropertyBag> {
public:
    explicit DevicePropertyBag(GstDevice* device);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // E_NOT_SET, with the value left as it was, for a property the device lacks.
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override;

private:
    GstHolder<GstDevice> device_;
};
