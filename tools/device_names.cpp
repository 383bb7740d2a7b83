/*
 * Reads a device's two names from its moniker's property bag into a pair of strings the caller
 * owns. The friendly name is required, while a full name that cannot be read is replaced by a copy
 * of the friendly one. Every failure return leaves both pointers NULL, so nothing is left to free.
 */
#include "tools/device_names.h"

namespace {

// The property that holds the uncut display name; the friendly name is cut from it.
const OLECHAR FULL_NAME_PROPERTY[] = OLESTR("Description");

// Reads one text property; *pValue passes to the caller.
HRESULT ReadTextProperty(IPropertyBag* pPropBag, LPCOLESTR szName, BSTR* pValue) {
    VARIANT varValue;
    VariantInit(&varValue);
    HRESULT hr = pPropBag->Read(szName, &varValue, 0);
    if (FAILED(hr)) {
        VariantClear(&varValue);
        return hr;
    }
    if (varValue.vt != VT_BSTR) {
        VariantClear(&varValue);
        return E_UNEXPECTED;
    }
    *pValue = varValue.bstrVal;
    // No VariantClear here: it would free the string just handed to the caller.
    return S_OK;
}

BSTR CopyOf(BSTR text) { return SysAllocStringLen(text, SysStringLen(text)); }

}  // namespace

HRESULT ReadDeviceNames(IMoniker* pMoniker, DeviceNames* pNames) {
    pNames->friendlyName = NULL;
    pNames->fullName = NULL;
    IPropertyBag* pPropBag = NULL;
    HRESULT hr = pMoniker->BindToStorage(0, 0, IID_IPropertyBag, reinterpret_cast<void**>(&pPropBag));
    if (FAILED(hr)) return hr;
    hr = ReadTextProperty(pPropBag, OLESTR("FriendlyName"), &pNames->friendlyName);
    if (FAILED(hr)) {
        SafeRelease(&pPropBag);
        return hr;
    }
    if (FAILED(ReadTextProperty(pPropBag, FULL_NAME_PROPERTY, &pNames->fullName))) {
        pNames->fullName = CopyOf(pNames->friendlyName);
    }
    SafeRelease(&pPropBag);
    // Only a failed fallback copy leads here; the friendly name is already held and must be freed.
    if (!pNames->fullName) {
        FreeDeviceNames(pNames);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void FreeDeviceNames(DeviceNames* pNames) {
    SysFreeString(pNames->friendlyName);
    SysFreeString(pNames->fullName);
    // Cleared pointers make a second call harmless, since SysFreeString accepts NULL.
    pNames->friendlyName = NULL;
    pNames->fullName = NULL;
}
