/*
 * Serves a filter's single pin, with a new object at each call; an Id must match the pin's name
 * whole and in case.
 */
#include <string_view>

#include "device_filter.h"
#include "filter_pin.h"
#include "pin_enumerator.h"

HRESULT DeviceFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = new PinEnumerator(this);
    return S_OK;
}

HRESULT DeviceFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
    if (!ppPin) return E_POINTER;
    *ppPin = nullptr;
    if (!Id) return E_POINTER;
    if (std::u16string_view(Id) != PinName()) return VFW_E_NOT_FOUND;
    *ppPin = new FilterPin(this);
    return S_OK;
}
