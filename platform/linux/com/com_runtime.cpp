/*
 * Remembers for each thread the mode it was initialised in, and creates objects through the class
 * registry. A thread has to call CoInitializeEx before CoCreateInstance, which otherwise returns
 * CO_E_NOTINITIALIZED.
 */
#include "com_runtime.h"

#include "com/class_registry.h"

namespace {

enum class Apartment { None, SingleThreaded, MultiThreaded };

thread_local Apartment currentApartment = Apartment::None;

}  // namespace

HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit) {
    if (pvReserved) return E_INVALIDARG;
    Apartment wanted = (dwCoInit & COINIT_APARTMENTTHREADED) ? Apartment::SingleThreaded : Apartment::MultiThreaded;
    if (currentApartment == Apartment::None) {
        currentApartment = wanted;
        return S_OK;
    }
    // The first mode stays: asking for it again gives S_FALSE, still a success code, while the
    // other mode is refused.
    return currentApartment == wanted ? S_FALSE : RPC_E_CHANGED_MODE;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (currentApartment == Apartment::None) return CO_E_NOTINITIALIZED;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    ComPtr<IClassFactory> factory = FindClassObject(rclsid);
    if (!factory) return REGDB_E_CLASSNOTREG;
    return factory->CreateInstance(nullptr, riid, ppv);
}
