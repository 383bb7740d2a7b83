/*
 * Hands out a new moniker for each device of the snapshot in order, with next_ keeping the place
 * between calls.
 */
#include "devices/device_moniker_enum.h"

#include <utility>

#include "devices/device_moniker.h"

DeviceMonikerEnum::DeviceMonikerEnum(DeviceSnapshot devices, FilterRole role)
    : devices_(std::move(devices)), role_(role) {}

HRESULT DeviceMonikerEnum::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumMoniker) return Give(static_cast<IEnumMoniker*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT DeviceMonikerEnum::Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) {
    // Without a count slot only one moniker may be asked for.
    if (!rgelt || (!pceltFetched && celt != 1)) return E_POINTER;
    // With three devices and celt 2, the first call delivers two and returns S_OK; the second
    // delivers one and returns S_FALSE.
    ULONG fetched = 0;
    while (fetched < celt && next_ < devices_.size()) {
        rgelt[fetched++] = new DeviceMoniker(devices_[next_++].get(), role_);
    }
    // Slots past the end of the listing become null, so the caller finds no stale pointers there.
    for (ULONG unfilled = fetched; unfilled < celt; ++unfilled) rgelt[unfilled] = nullptr;
    if (pceltFetched) *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}
