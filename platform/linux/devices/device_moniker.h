// A device moniker: one device of a listing. Its storage is the device's property bag; its
// object is a new filter for the device, a capture or a render filter by the category the
// device was listed in.
#pragma once

#include <gst/gst.h>

#include "com/com_object.h"
#include "directshow.h"
#include "graph/device_filter.h"
#include "gst/gst_holders.h"

class DeviceMoniker final : public ComObject<IMoniker> {
public:
    DeviceMoniker(GstDevice* device, FilterRole role);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // E_DEVICE_NOT_CONNECTED when the device's element cannot be created.
    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult,
                                           void** ppvResult) override;
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) override;

private:
    GstHolder<GstDevice> device_;
    FilterRole role_;
};
