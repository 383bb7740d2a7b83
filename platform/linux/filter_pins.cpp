#include "device_filter.h"

HRESULT DeviceFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    return E_NOTIMPL;
}

HRESULT DeviceFilter::FindPin(LPCWSTR, IPin** ppPin) {
    if (!ppPin) return E_POINTER;
    *ppPin = nullptr;
    return E_NOTIMPL;
}
