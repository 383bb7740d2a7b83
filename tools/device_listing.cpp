#include "tools/device_listing.h"

#include "devices/friendly_name_match.h"
#include "devices/route_table.h"
#include "tools/device_names.h"
#include "tools/listing_lines.h"

namespace {

struct CategoryWords {
    const char* szHeading;
    const char* szListFailure;
};

// Worded in the order of the route table.
const CategoryWords CATEGORY_WORDS[ROUTE_COUNT] = {
    {"Capture devices", "cannot list the capture devices"},
    {"Render devices", "cannot list the render devices"},
};

// Writes the device's line; *pPicked turns true on the first device with the wanted name,
// which is the one the program's own search would stop at.
void ListDevice(IMoniker* pMoniker, BSTR wanted, bool* pPicked) {
    DeviceNames names;
    HRESULT hr = ReadDeviceNames(pMoniker, &names);
    if (FAILED(hr)) {
        WriteUnreadableDeviceLine(hr);
        return;
    }
    bool picked = !*pPicked && FriendlyNamesEqual(names.friendlyName, wanted);
    WriteDeviceLine(picked, names.friendlyName, names.fullName);
    if (picked) *pPicked = true;
    FreeDeviceNames(&names);
}

// Every device the enumerator delivers; a failed step ends the list and is returned.
HRESULT ListCategoryDevices(IEnumMoniker* pEnumCat, BSTR wanted) {
    bool picked = false;
    IMoniker* pMoniker = NULL;
    ULONG cFetched = 0;
    HRESULT hr;
    while ((hr = pEnumCat->Next(1, &pMoniker, &cFetched)) == S_OK) {
        ListDevice(pMoniker, wanted, &picked);
        SafeRelease(&pMoniker);
    }
    if (!picked) WriteNoMatchLine();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT ListRouteDevices(ICreateDevEnum* pDeviceEnum, int route) {
    const CategoryWords& words = CATEGORY_WORDS[route];
    BSTR wanted = SysAllocString(DEVICE_ROUTES[route].szFriendlyName);
    if (!wanted) {
        WriteFailure(words.szListFailure, E_OUTOFMEMORY);
        return E_OUTOFMEMORY;
    }
    WriteCategoryHeading(words.szHeading, wanted);
    IEnumMoniker* pEnumCat = NULL;
    HRESULT hr = pDeviceEnum->CreateClassEnumerator(*DEVICE_ROUTES[route].pCategory, &pEnumCat, 0);
    if (hr == S_FALSE) {
        // The category has no devices.
        WriteNoDevicesLine();
        hr = S_OK;
    } else if (hr == S_OK) {
        hr = ListCategoryDevices(pEnumCat, wanted);
    } else if (SUCCEEDED(hr)) {
        // No enumerator came with it, so the list was not read.
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr)) WriteFailure(words.szListFailure, hr);
    SafeRelease(&pEnumCat);
    SysFreeString(wanted);
    return hr;
}

}  // namespace

HRESULT ListAudioDevices() {
    HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        WriteFailure("cannot start the object runtime", hr);
        return hr;
    }
    ICreateDevEnum* pDeviceEnum = NULL;
    hr = CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                          reinterpret_cast<void**>(&pDeviceEnum));
    if (FAILED(hr)) {
        WriteFailure("cannot create the system device enumerator", hr);
        return hr;
    }
    HRESULT hrList = S_OK;
    for (int route = 0; route < ROUTE_COUNT; ++route) {
        hr = ListRouteDevices(pDeviceEnum, route);
        if (FAILED(hr)) hrList = hr;
    }
    SafeRelease(&pDeviceEnum);
    return hrList;
}
