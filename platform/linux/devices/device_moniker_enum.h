// The monikers of one category's devices, walked over a snapshot of the listing.
#pragma once

#include <cstddef>

#include "com/com_object.h"
#include "devices/device_catalogue.h"
#include "directshow.h"
#include "graph/device_filter.h"

class DeviceMonikerEnum final : public ComObject<IEnumMoniker> {
public:
    DeviceMonikerEnum(DeviceSnapshot devices, FilterRole role);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // S_OK when all celt monikers were delivered, S_FALSE when the listing ran out first.
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override;

private:
    DeviceSnapshot devices_;
    FilterRole role_;
    size_t next_ = 0;
};
