/*
 * Resolves a class identifier to a class factory. Callers' registrations sit in a map keyed by
 * cookie; a lookup searches them first and falls back to a factory made on the spot for a built-in
 * class. CoRegisterClassObject hands out the cookie that CoRevokeClassObject later needs to remove
 * the entry.
 */
#include "class_registry.h"

#include <map>
#include <mutex>

#include "builtin_classes.h"
#include "directshow.h"
#include "com_object.h"

namespace {

typedef HRESULT (*CreateFunction)(REFIID riid, void** ppv);

// A class object for one of the platform's own classes.
class BuiltinClassFactory final : public ComObject<IClassFactory> {
public:
    explicit BuiltinClassFactory(CreateFunction create) : create_(create) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) return Give(static_cast<IClassFactory*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Refused here because create_ has no parameter through which an outer object could be
        // passed.
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    CreateFunction create_;
};

struct Registration {
    CLSID clsid;
    ComPtr<IClassFactory> factory;
};

std::mutex registryLock;
// Ordered by cookie, and cookies rise, so walking it backwards meets the newest registration
// first.
std::map<DWORD, Registration> registrations;
// Incremented before use, so the first cookie is 1 and a failed registration can leave 0 with the
// caller.
DWORD lastCookie = 0;

ComPtr<IClassFactory> FindRegistered(REFCLSID rclsid) {
    std::lock_guard<std::mutex> hold(registryLock);
    // The newest registration of a class wins.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        if (it->second.clsid == rclsid) return it->second.factory;
    }
    return {};
}

ComPtr<IClassFactory> FindBuiltin(REFCLSID rclsid) {
    CreateFunction create = nullptr;
    if (rclsid == CLSID_FilterGraph) create = CreateFilterGraph;
    if (rclsid == CLSID_SystemDeviceEnum) create = CreateSystemDeviceEnum;
    if (!create) return {};
    // Adopt takes over the count of one that a new object starts with; Share would add a second
    // that nobody releases.
    return ComPtr<IClassFactory>::Adopt(new BuiltinClassFactory(create));
}

}  // namespace

ComPtr<IClassFactory> FindClassObject(REFCLSID rclsid) {
    ComPtr<IClassFactory> factory = FindRegistered(rclsid);
    return factory ? factory : FindBuiltin(rclsid);
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD, DWORD* lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    *lpdwRegister = 0;
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return E_INVALIDARG;
    IClassFactory* factory = nullptr;
    // Asked before the lock is taken, so the caller's code does not run while the registry is
    // held.
    HRESULT hr = pUnk->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> hold(registryLock);
    *lpdwRegister = ++lastCookie;
    registrations[*lpdwRegister] = Registration{rclsid, ComPtr<IClassFactory>::Adopt(factory)};
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
    // Declared before the lock, so it is destroyed after the lock is released. Dropping the last
    // reference can run the caller's destructor, which would deadlock if it came back to the
    // registry with the mutex still held.
    ComPtr<IClassFactory> revoked;
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registrations.find(dwRegister);
    if (it == registrations.end()) return CO_E_OBJNOTREG;
    revoked = std::move(it->second.factory);
    registrations.erase(it);
    return S_OK;
}
