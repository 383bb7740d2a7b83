/*
 * Turns a device category and a friendly name into a filter in a graph, in three steps that the
 * caller chains: find the moniker, bind it to a filter, add the filter. Lookup and binding return
 * null on failure and the step after each accepts that null, so the caller needs no checks in
 * between.
 */
#include "devices/device_lookup.h"

#include "devices/friendly_name_match.h"
#include "report/report_error.h"

namespace {

// True when the device behind pMoniker has the wanted friendly name.
bool IsWantedDevice(IMoniker* pMoniker, BSTR name) {
    IPropertyBag* pPropBag = NULL;
    HRESULT hr = pMoniker->BindToStorage(0, 0, IID_IPropertyBag, reinterpret_cast<void**>(&pPropBag));
    if (FAILED(hr)) {
        ReportError(hr);
        return false;
    }
    VARIANT varName;
    // Initialised before the read, so that VariantClear is valid on the failure path too.
    VariantInit(&varName);
    hr = pPropBag->Read(OLESTR("FriendlyName"), &varName, 0);
    if (FAILED(hr)) {
        ReportError(hr);
        VariantClear(&varName);
        SafeRelease(&pPropBag);
        return false;
    }
    // The type is tested first, because bstrVal has a meaning only in a VT_BSTR variant.
    bool found = varName.vt == VT_BSTR && CompareFriendlyNames(varName.bstrVal, name);
    if (found) {
        std::wcout << varName.bstrVal << " found" << std::endl;
    }
    VariantClear(&varName);
    SafeRelease(&pPropBag);
    return found;
}

}  // namespace

IMoniker* FindDeviceMoniker(ICreateDevEnum* pDeviceEnum, CLSID category, BSTR name) {
    IEnumMoniker* pEnumCat = NULL;
    HRESULT hr = pDeviceEnum->CreateClassEnumerator(category, &pEnumCat, 0);
    // A FAILED test would let S_FALSE through, and the loop below would then call through a null
    // enumerator.
    if (hr != S_OK) {
        // S_FALSE too: the category has no devices.
        ReportError(hr);
        SafeRelease(&pEnumCat);
        return NULL;
    }
    IMoniker* pMoniker = NULL;
    ULONG cFetched = 0;
    while (pEnumCat->Next(1, &pMoniker, &cFetched) == S_OK) {
        if (IsWantedDevice(pMoniker, name)) {
            // Only the enumerator is released here; the moniker's reference passes to the caller.
            SafeRelease(&pEnumCat);
            return pMoniker;
        }
        // A moniker that does not match gives up its reference before Next overwrites the pointer.
        SafeRelease(&pMoniker);
    }
    // The end of the list, or a failed enumeration, which counts as the end.
    SafeRelease(&pEnumCat);
    return NULL;
}

IBaseFilter* CreateFilterFromMoniker(IMoniker* pMoniker) {
    if (!pMoniker) {
        // The device was not found; say so once, here.
        ReportError(VFW_E_NOT_FOUND);
        return NULL;
    }
    IBaseFilter* pFilter = NULL;
    HRESULT hr = pMoniker->BindToObject(0, 0, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter));
    if (FAILED(hr)) {
        ReportError(hr);
        SafeRelease(&pFilter);
        return NULL;
    }
    std::cout << "Device initiation successful..." << std::endl;
    return pFilter;
}

void AddFilterToGraph(IGraphBuilder* pGraph, IBaseFilter* pFilter, BSTR name) {
    // CreateFilterFromMoniker has already reported why there is no filter.
    if (!pFilter) return;
    HRESULT hr = pGraph->AddFilter(pFilter, name);
    if (FAILED(hr)) {
        ReportError(hr);
        return;
    }
    std::wcout << "Addition of " << name << " successful..." << std::endl;
}
