// Test doubles for the component-object layer: a reference count that a test can read, and a
// class object that CoCreateInstance finds through the platform's own class registration.
#pragma once

#include "com_runtime.h"

namespace test_support {

// The reference count of a test double. Unlike the platform's objects it never deletes itself,
// so that a test can check, after the code under test is done, that every reference it handed
// out came back: References() is 0 then (negative after too many Releases).
template <typename... Interfaces>
class CountedObject : public Interfaces... {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references_); }

    long References() const { return references_; }

protected:
    // Hands out one more reference as the interface asked for.
    template <typename Interface>
    HRESULT Give(Interface* self, void** ppv) {
        AddRef();
        *ppv = self;
        return S_OK;
    }

private:
    long references_ = 0;
};

// A class object that hands out a reference to one existing object, or fails with one code.
class FakeClassFactory final : public CountedObject<IClassFactory> {
public:
    explicit FakeClassFactory(IUnknown* instance) : instance_(instance) {}
    explicit FakeClassFactory(HRESULT failure) : failure_(failure) {}

    int CreateCalls() const { return createCalls_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) return Give(static_cast<IClassFactory*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
        ++createCalls_;
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        if (!instance_) return failure_;
        return instance_->QueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    IUnknown* instance_ = nullptr;
    HRESULT failure_ = E_UNEXPECTED;
    int createCalls_ = 0;
};

// Registers a class object for as long as it lives; CoCreateInstance of the class then uses it.
class ClassRegistration {
public:
    ClassRegistration(REFCLSID clsid, IUnknown* classObject)
        : result_(CoRegisterClassObject(clsid, classObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_)) {}
    ~ClassRegistration() {
        if (SUCCEEDED(result_)) CoRevokeClassObject(cookie_);
    }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

    HRESULT Result() const { return result_; }

private:
    DWORD cookie_ = 0;
    HRESULT result_;
};

}  // namespace test_support
