/*
 * Puts a class object in COM's table under the system device enumerator's class, so that code
 * which creates that enumerator walks scripted lists instead. Control runs from the class object
 * to an enumerator, then to one category's moniker enumerator, its monikers and their property
 * bags. Each step copies the script it needs into the next object, so an object still works after
 * the one that made it is gone. The reading position belongs to the moniker enumerator: asking for
 * a category again starts at its first device.
 */
#include "fake_device_enum.h"

#include <stdexcept>
#include <utility>

#include "com/com_object.h"
#include "com/com_ptr.h"

namespace test_support {

namespace {

// Both accepted identifiers get the same Interface pointer, since each fake here derives from a
// single interface. The result is nulled before the check, so a refused query leaves no stale
// pointer, and the reference is added for the caller to release.
template <typename Interface>
HRESULT AnswerOnly(ComObject<Interface>* self, REFIID iid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != iid) return E_NOINTERFACE;
    self->AddRef();
    *ppv = static_cast<Interface*>(self);
    return S_OK;
}

class FakePropertyBag final : public ComObject<IPropertyBag> {
public:
    explicit FakePropertyBag(FakeDevice device) : device_(std::move(device)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return AnswerOnly(this, IID_IPropertyBag, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) override {
        std::u16string_view name(pszPropName);
        if (name == u"FriendlyName") {
            if (FAILED(device_.readResult)) return device_.readResult;
            return Give(device_.friendlyName, pVar);
        }
        if (name == u"Description" && device_.fullName) return Give(*device_.fullName, pVar);
        return E_FAIL;
    }

private:
    static HRESULT Give(const std::u16string& text, VARIANT* pVar) {
        pVar->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!pVar->bstrVal) return E_OUTOFMEMORY;
        // The type is set only once the string exists, so after a failed allocation the caller's
        // variant is not marked as holding one.
        pVar->vt = VT_BSTR;
        return S_OK;
    }

    FakeDevice device_;
};

class FakeMoniker final : public ComObject<IMoniker> {
public:
    FakeMoniker(FakeDevice device, int position) : device_(std::move(device)), position_(position) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return AnswerOnly(this, IID_IMoniker, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx*, IMoniker*, REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (FAILED(device_.bindResult)) return device_.bindResult;
        // The local pointer drops its own reference on return: the bag lives on through the one
        // QueryInterface added, or goes if riid was refused.
        ComPtr<FakePropertyBag> bag = ComPtr<FakePropertyBag>::Adopt(new FakePropertyBag(device_));
        return bag->QueryInterface(riid, ppv);
    }
    int Position() const { return position_; }

private:
    FakeDevice device_;
    int position_;
};

class FakeEnumMoniker final : public ComObject<IEnumMoniker> {
public:
    explicit FakeEnumMoniker(FakeCategory category) : category_(std::move(category)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return AnswerOnly(this, IID_IEnumMoniker, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG, IMoniker** rgelt, ULONG* pceltFetched) override {
        *rgelt = nullptr;
        if (pceltFetched) *pceltFetched = 0;
        // At the end the position stays put, so further calls repeat endResult; an empty list
        // gives it on the first call. With two devices, the first two calls deliver positions 0
        // and 1 and the third ends.
        if (next_ == category_.devices.size()) return category_.endResult;
        *rgelt = new FakeMoniker(category_.devices[next_], static_cast<int>(next_));
        ++next_;
        if (pceltFetched) *pceltFetched = 1;
        return S_OK;
    }

private:
    FakeCategory category_;
    size_t next_ = 0;
};

class FakeDeviceEnum final : public ComObject<ICreateDevEnum> {
public:
    FakeDeviceEnum(FakeCategory capture, FakeCategory render) : capture_(std::move(capture)), render_(std::move(render)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return AnswerOnly(this, IID_ICreateDevEnum, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID category, IEnumMoniker** ppEnumMoniker, DWORD) override {
        *ppEnumMoniker = nullptr;
        const FakeCategory& chosen = category == CLSID_AudioInputDeviceCategory ? capture_ : render_;
        // Compared with S_OK rather than tested with FAILED, because S_FALSE is a success code
        // that must also come back without an enumerator.
        if (chosen.createResult != S_OK) return chosen.createResult;
        *ppEnumMoniker = new FakeEnumMoniker(chosen);
        return S_OK;
    }

private:
    FakeCategory capture_;
    FakeCategory render_;
};

class FakeDeviceEnumClass final : public ComObject<IClassFactory> {
public:
    FakeDeviceEnumClass(FakeCategory capture, FakeCategory render, HRESULT createResult)
        : capture_(std::move(capture)), render_(std::move(render)), createResult_(createResult) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return AnswerOnly(this, IID_IClassFactory, riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (FAILED(createResult_)) return createResult_;
        // Copies, not moves, so the class object can serve further creations with the same script.
        ComPtr<FakeDeviceEnum> enumerator = ComPtr<FakeDeviceEnum>::Adopt(new FakeDeviceEnum(capture_, render_));
        return enumerator->QueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    FakeCategory capture_;
    FakeCategory render_;
    HRESULT createResult_;
};

}  // namespace

RegisteredDeviceEnum::RegisteredDeviceEnum(FakeCategory capture, FakeCategory render, HRESULT createResult) {
    // The local reference ends with the constructor; from then on the registration's own reference
    // keeps the class object alive.
    ComPtr<FakeDeviceEnumClass> factory =
        ComPtr<FakeDeviceEnumClass>::Adopt(new FakeDeviceEnumClass(std::move(capture), std::move(render), createResult));
    if (FAILED(CoRegisterClassObject(CLSID_SystemDeviceEnum, static_cast<IClassFactory*>(factory.get()),
                                     CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_))) {
        throw std::runtime_error("cannot register the scripted device enumerator");
    }
}

RegisteredDeviceEnum::~RegisteredDeviceEnum() { CoRevokeClassObject(cookie_); }

int FakeDevicePosition(IMoniker* pMoniker) {
    // The cast gives null for a null pointer and for a moniker of another class, and both end as
    // -1.
    auto* fake = dynamic_cast<FakeMoniker*>(pMoniker);
    return fake ? fake->Position() : -1;
}

}  // namespace test_support
