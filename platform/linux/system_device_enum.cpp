/*
 * Makes the device enumerator object on request, once GStreamer has started; a failed start is
 * returned before any object is made. The local ComPtr adopts the new object, so the caller's
 * reference comes from QueryInterface, which also decides the result for an interface id it
 * doesn't support.
 */
#include "builtin_classes.h"
#include "com_object.h"
#include "com_ptr.h"
#include "directshow.h"
#include "gstreamer_runtime.h"

namespace {

class SystemDeviceEnum final : public ComObject<ICreateDevEnum> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) return Give(static_cast<ICreateDevEnum*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID, IEnumMoniker** ppEnumMoniker, DWORD) override {
        if (!ppEnumMoniker) return E_POINTER;
        *ppEnumMoniker = nullptr;
        return E_NOTIMPL;
    }
};

}  // namespace

HRESULT CreateSystemDeviceEnum(REFIID riid, void** ppv) {
    HRESULT hr = StartGStreamer();
    if (FAILED(hr)) return hr;
    ComPtr<SystemDeviceEnum> enumerator = ComPtr<SystemDeviceEnum>::Adopt(new SystemDeviceEnum);
    return enumerator->QueryInterface(riid, ppv);
}
