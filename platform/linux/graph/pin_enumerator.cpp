/*
 * Delivers one new FilterPin for the filter on the first call that asks for a pin, and nothing
 * after that; delivered_ is the whole position of the enumerator.
 */
#include "graph/pin_enumerator.h"

#include "graph/filter_pin.h"

PinEnumerator::PinEnumerator(DeviceFilter* filter) : filter_(ComPtr<DeviceFilter>::Share(filter)) {}

HRESULT PinEnumerator::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumPins) return Give(static_cast<IEnumPins*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT PinEnumerator::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) {
    // Without a count slot only one pin may be asked for.
    if (!ppPins || (!pcFetched && cPins != 1)) return E_POINTER;
    ULONG fetched = 0;
    if (cPins > 0 && !delivered_) {
        ppPins[fetched++] = new FilterPin(filter_.get());
        delivered_ = true;
    }
    // A first call for 3 pins gives one pin, two nulls, a count of 1 and S_FALSE; a second gives
    // three nulls and a count of 0. Asking for 0 pins returns S_OK and does not use up the pin.
    for (ULONG unfilled = fetched; unfilled < cPins; ++unfilled) ppPins[unfilled] = nullptr;
    if (pcFetched) *pcFetched = fetched;
    return fetched == cPins ? S_OK : S_FALSE;
}
