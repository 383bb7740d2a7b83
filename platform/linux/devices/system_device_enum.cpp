#include "builtin_classes.h"
#include "com/com_object.h"
#include "com/com_ptr.h"
#include "devices/device_catalogue.h"
#include "devices/device_moniker_enum.h"
#include "directshow.h"
#include "gst/gstreamer_runtime.h"

namespace {

// The categories the platform lists, each as the GStreamer device class of its devices.
// Monitors of render devices are sources too, so they are listed with the capture devices.
struct DeviceCategory {
    const CLSID* clsid;
    const char* deviceClass;
    FilterRole role;
};

const DeviceCategory DEVICE_CATEGORIES[] = {
    {&CLSID_AudioInputDeviceCategory, "Audio/Source", FilterRole::Capture},
    {&CLSID_AudioRendererCategory, "Audio/Sink", FilterRole::Render},
};

const DeviceCategory* FindCategory(REFCLSID clsid) {
    for (const DeviceCategory& category : DEVICE_CATEGORIES) {
        if (*category.clsid == clsid) return &category;
    }
    return nullptr;
}

class SystemDeviceEnum final : public ComObject<ICreateDevEnum> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) return Give(static_cast<ICreateDevEnum*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    // S_FALSE, with no enumerator, for a category without devices and for one the
    // platform does not know.
    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                                    DWORD) override {
        if (!ppEnumMoniker) return E_POINTER;
        *ppEnumMoniker = nullptr;
        const DeviceCategory* category = FindCategory(clsidDeviceClass);
        if (!category) return S_FALSE;
        DeviceSnapshot devices;
        HRESULT hr = TakeDeviceSnapshot(category->deviceClass, &devices);
        if (FAILED(hr)) return hr;
        if (devices.empty()) return S_FALSE;
        *ppEnumMoniker = new DeviceMonikerEnum(std::move(devices), category->role);
        return S_OK;
    }
};

}  // namespace

HRESULT CreateSystemDeviceEnum(REFIID riid, void** ppv) {
    HRESULT hr = StartGStreamer();
    if (FAILED(hr)) return hr;
    ComPtr<SystemDeviceEnum> enumerator = ComPtr<SystemDeviceEnum>::Adopt(new SystemDeviceEnum);
    return enumerator->QueryInterface(riid, ppv);
}
