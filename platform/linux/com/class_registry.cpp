/*
 * Finds the factory for a class identifier, taking registered factories before the entries of
 * BUILTIN_CLASSES. Registration stores a factory under a new cookie, and revocation removes it by
 * that cookie. The map and the cookie counter are shared by all threads and are touched only with
 * registryLock held.
 */
#include "com/class_registry.h"

#include <map>
#include <mutex>

#include "com/com_object.h"

namespace {

// A class object for one of the platform's own classes.
class BuiltinClassFactory final : public ComObject<IClassFactory> {
public:
    explicit BuiltinClassFactory(ClassCreateFunction create) : create_(create) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // Give adds a reference for the caller, who must release it.
        if (riid == IID_IUnknown || riid == IID_IClassFactory) return Give(static_cast<IClassFactory*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    ClassCreateFunction create_;
};

struct Registration {
    CLSID clsid;
    ComPtr<IClassFactory> factory;
};

std::mutex registryLock;
std::map<DWORD, Registration> registrations;
DWORD lastCookie = 0;

// The copy returned holds its own reference, taken under the lock, so a revocation on another
// thread cannot destroy the factory while the caller uses it.
ComPtr<IClassFactory> FindRegistered(REFCLSID rclsid) {
    std::lock_guard<std::mutex> hold(registryLock);
    // The newest registration of a class wins.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        if (it->second.clsid == rclsid) return it->second.factory;
    }
    return {};
}

ComPtr<IClassFactory> FindBuiltin(REFCLSID rclsid) {
    for (std::size_t i = 0; i < BUILTIN_CLASS_COUNT; ++i) {
        if (BUILTIN_CLASSES[i].clsid == rclsid) {
            // Each lookup makes a new factory, which goes away with its last reference; nothing is
            // cached.
            return ComPtr<IClassFactory>::Adopt(new BuiltinClassFactory(BUILTIN_CLASSES[i].create));
        }
    }
    return {};
}

}  // namespace

ComPtr<IClassFactory> FindClassObject(REFCLSID rclsid) {
    ComPtr<IClassFactory> factory = FindRegistered(rclsid);
    return factory ? factory : FindBuiltin(rclsid);
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD, DWORD* lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    *lpdwRegister = 0;
    // Tested as a bit, so a context that names other server kinds as well is accepted.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return E_INVALIDARG;
    IClassFactory* factory = nullptr;
    HRESULT hr = pUnk->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> hold(registryLock);
    *lpdwRegister = ++lastCookie;
    // The reference gained from QueryInterface moves into the map, so it must not be released
    // here.
    registrations[*lpdwRegister] = Registration{rclsid, ComPtr<IClassFactory>::Adopt(factory)};
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
    // Outlives the lock, because locals are destroyed in reverse order. The factory's last Release
    // therefore happens with the mutex free, and its destructor may call the registry.
    ComPtr<IClassFactory> revoked;
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registrations.find(dwRegister);
    // A cookie that was already revoked ends here too.
    if (it == registrations.end()) return CO_E_OBJNOTREG;
    revoked = std::move(it->second.factory);
    registrations.erase(it);
    return S_OK;
}
