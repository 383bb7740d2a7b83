// The pins of a device filter, one after another: a device filter has exactly one.
#pragma once

#include "com/com_object.h"
#include "com/com_ptr.h"
#include "directshow.h"
#include "graph/device_filter.h"

class PinEnumerator final : public ComObject<IEnumPins> {
public:
    explicit PinEnumerator(DeviceFilter* filter);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // S_OK when all cPins pins were delivered, S_FALSE when the filter ran out first.
    HRESULT STDMETHODCALLTYPE Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) override;

private:
    ComPtr<DeviceFilter> filter_;
    bool delivered_ = false;
};
