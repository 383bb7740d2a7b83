/*
 * Stands in for the platform's devices and graph, driven by plain descriptions. The device
 * enumerator hands out an enumerator, which makes a moniker for each device, which in turn makes a
 * property bag or a filter; failure codes in the description decide where this chain breaks. Each
 * object made on the way adds to a shared live count until its last release, so a test can see
 * what was kept. They refer to the lists inside FakeDeviceEnum without owning them, so it must
 * outlive them.
 */
#include "fake_devices.h"

namespace fakes {

namespace {

// Reference counting for the objects the fakes hand out: each kind counts its living ones.
template <typename Interface>
class Counted : public Interface {
public:
    // The member pointer names the counter for this kind of object: a filter passes
    // &LiveObjects::filters, and construction and destruction move that field by one.
    explicit Counted(int LiveObjects::*kind) : kind_(kind) { ++(Live().*kind_); }
    virtual ~Counted() { --(Live().*kind_); }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // Copied before the delete, since references_ no longer exists after it.
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Knows IUnknown and the one interface given as own. Other bases are refused: a filter asked
    // for IPersist answers E_NOINTERFACE, although IBaseFilter derives from it.
    HRESULT Answer(REFIID riid, const IID& own, void** ppv) {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == own) {
            AddRef();
            *ppv = static_cast<Interface*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    int LiveObjects::*kind_;
    // Starts at one, the creator's reference. Code that hands out a new object passes that one on,
    // so it must not call AddRef as well.
    ULONG references_ = 1;
};

// Can be held, counted and released, but has no pins to offer.
class FakeFilter final : public Counted<IBaseFilter> {
public:
    FakeFilter() : Counted(&LiveObjects::filters) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, IID_IBaseFilter, ppv); }
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
};

class FakeBag final : public Counted<IPropertyBag> {
public:
    explicit FakeBag(const FakeDevice& device) : Counted(&LiveObjects::bags), device_(device) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, IID_IPropertyBag, ppv);
    }
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) override {
        if (std::u16string(pszPropName) != u"FriendlyName") return E_INVALIDARG;
        // A failing read leaves the caller's variant untouched.
        if (FAILED(device_.readResult)) return device_.readResult;
        pVar->vt = VT_BSTR;
        // The explicit length keeps a zero unit inside a name. The string passes to the caller,
        // who frees it with the variant.
        pVar->bstrVal = SysAllocStringLen(device_.friendlyName.data(), static_cast<UINT>(device_.friendlyName.size()));
        return S_OK;
    }

private:
    const FakeDevice& device_;
};

class FakeMoniker final : public Counted<IMoniker> {
public:
    FakeMoniker(const FakeDevice& device, DeviceUse& use, int position)
        : Counted(&LiveObjects::monikers), device_(device), use_(use), position_(position) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return Answer(riid, IID_IMoniker, ppv); }
    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IID_IBaseFilter) return E_NOINTERFACE;
        // Checked before the filter is made, so a failed binding adds nothing to the live count
        // and leaves the output null.
        if (FAILED(device_.bindResult)) return device_.bindResult;
        *ppv = static_cast<IBaseFilter*>(new FakeFilter);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // Counted ahead of the checks, so an attempt that fails is recorded too.
        ++use_.storageOpened;
        if (riid != IID_IPropertyBag) return E_NOINTERFACE;
        if (FAILED(device_.storageResult)) return device_.storageResult;
        *ppv = static_cast<IPropertyBag*>(new FakeBag(device_));
        return S_OK;
    }
    // The device's index in the list it was described in, from 0.
    int Position() const { return position_; }

private:
    const FakeDevice& device_;
    DeviceUse& use_;
    int position_;
};

class FakeEnumMoniker final : public Counted<IEnumMoniker> {
public:
    FakeEnumMoniker(const std::vector<FakeDevice>& devices, std::vector<DeviceUse>& uses, HRESULT endResult)
        : Counted(&LiveObjects::enumerators), devices_(devices), uses_(uses), endResult_(endResult) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, IID_IEnumMoniker, ppv);
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override {
        // Serves one device at a time; a request for several is refused and nothing advances.
        if (celt != 1) return E_INVALIDARG;
        // next_ stays at the end, so further calls give the same end result. That code may be a
        // failure, to imitate an enumeration that breaks off.
        if (next_ == devices_.size()) {
            rgelt[0] = nullptr;
            if (pceltFetched) *pceltFetched = 0;
            return endResult_;
        }
        // One index picks the description, the usage record and the position, which keeps the
        // three in step: the third device gets uses_[2].
        rgelt[0] = new FakeMoniker(devices_[next_], uses_[next_], static_cast<int>(next_));
        ++next_;
        if (pceltFetched) *pceltFetched = 1;
        return S_OK;
    }

private:
    const std::vector<FakeDevice>& devices_;
    std::vector<DeviceUse>& uses_;
    HRESULT endResult_;
    size_t next_ = 0;
};

}  // namespace

// Created on first use and shared by the whole process, so counts carry over from one test to the
// next unless they return to zero.
LiveObjects& Live() {
    static LiveObjects live;
    return live;
}

FakeDevice Named(const std::u16string& name) {
    FakeDevice device;
    device.friendlyName = name;
    return device;
}

// uses_ takes its size from the member because the parameter has been moved from by then. This
// needs devices_ to be declared ahead of uses_.
FakeDeviceEnum::FakeDeviceEnum(std::vector<FakeDevice> devices, HRESULT categoryResult, HRESULT endResult)
    : devices_(std::move(devices)), uses_(devices_.size()), categoryResult_(categoryResult), endResult_(endResult) {}

HRESULT FakeDeviceEnum::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) {
        AddRef();
        *ppv = static_cast<ICreateDevEnum*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Lives on the test's stack: the count is only watched, never acted on.
ULONG FakeDeviceEnum::Release() { return --references_; }

HRESULT FakeDeviceEnum::CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker, DWORD) {
    // Recorded before the result is chosen, so a test can read it after a refusal as well.
    askedCategory_ = clsidDeviceClass;
    *ppEnumMoniker = nullptr;
    // Compared with S_OK, not tested for failure: S_FALSE, the answer for an empty category, must
    // also come without an enumerator.
    if (categoryResult_ != S_OK) return categoryResult_;
    *ppEnumMoniker = new FakeEnumMoniker(devices_, uses_, endResult_);
    return S_OK;
}

// Gives -1 for null, or for a moniker that isn't one of these fakes.
int DevicePosition(IMoniker* pMoniker) {
    auto* moniker = dynamic_cast<FakeMoniker*>(pMoniker);
    return moniker ? moniker->Position() : -1;
}

HRESULT FakeGraph::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
        AddRef();
        *ppv = static_cast<IGraphBuilder*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Reaching zero deletes nothing; the count is there for the test to read.
ULONG FakeGraph::Release() { return --references_; }

HRESULT FakeGraph::AddFilter(IBaseFilter*, LPCWSTR pName) {
    // The name is noted even when the result is a failure, so it shows the attempt, not the
    // success. No reference to the filter is taken.
    addedNames_.push_back(pName);
    return addResult_;
}

}  // namespace fakes
