/*
 * Plays the device enumerator and what it leads to, while tracking the references of what it hands
 * out. HandOut creates each moniker enumerator, moniker, bag and filter, keeps ownership in a list
 * per type and gives the receiver one reference; a release down to zero therefore deletes nothing,
 * and CountHeldAndLetGo can still inspect the object. Monikers, bags and moniker enumerators refer
 * to the scripts and use counts inside FakeDeviceEnum rather than copying them, so it must outlive
 * their use. FakeDeviceEnum itself is not in those lists.
 */
#include "fake_devices.h"

#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace test_support {

namespace {

// The objects of one kind handed out since they were last counted.
template <typename Fake>
std::vector<std::unique_ptr<Fake>>& Kept() {
    // One list per Fake type. The elements are pointers, so growth of the vector does not move
    // objects already handed out.
    static std::vector<std::unique_ptr<Fake>> kept;
    return kept;
}

// A new object, kept, with the one reference that its receiver holds.
template <typename Fake, typename... Arguments>
Fake* HandOut(Arguments&&... arguments) {
    Kept<Fake>().push_back(std::make_unique<Fake>(std::forward<Arguments>(arguments)...));
    Fake* fake = Kept<Fake>().back().get();
    fake->AddRef();
    return fake;
}

template <typename Fake>
int HeldOfKindAndLetGo() {
    int held = 0;
    // Tests for non-zero, not positive, so an object released too often counts as well: references
    // of 0, 1 and -1 give held = 2.
    for (const std::unique_ptr<Fake>& fake : Kept<Fake>()) held += fake->References() != 0;
    // Destroys the objects even where references remain, so pointers to them must not be used
    // after this call.
    Kept<Fake>().clear();
    return held;
}

// A counted object with no interface but its own.
template <typename Interface>
class SingleInterfaceFake : public CountedObject<Interface> {
public:
    explicit SingleInterfaceFake(const IID& own) : own_(own) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // Give comes from a base that depends on the template parameter, so it is found only
        // through this->.
        if (riid == IID_IUnknown || riid == own_) return this->Give(static_cast<Interface*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    IID own_;
};

class FakeFilter final : public SingleInterfaceFake<IBaseFilter> {
public:
    FakeFilter() : SingleInterfaceFake(IID_IBaseFilter) {}
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
};

class FakeBag final : public SingleInterfaceFake<IPropertyBag> {
public:
    explicit FakeBag(const FakeDevice& device) : SingleInterfaceFake(IID_IPropertyBag), device_(device) {}
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) override {
        const std::u16string_view name(pszPropName);
        if (name == u"FriendlyName") {
            if (FAILED(device_.readResult)) return device_.readResult;
            return Give(device_.friendlyName, pVar);
        }
        if (name == u"Description" && device_.description) return Give(*device_.description, pVar);
        return E_INVALIDARG;
    }

private:
    static HRESULT Give(const std::u16string& text, VARIANT* pVar) {
        pVar->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!pVar->bstrVal) return E_OUTOFMEMORY;
        pVar->vt = VT_BSTR;
        return S_OK;
    }

    const FakeDevice& device_;
};

class FakeMoniker final : public SingleInterfaceFake<IMoniker> {
public:
    FakeMoniker(const FakeDevice& device, DeviceUse& use, int position)
        : SingleInterfaceFake(IID_IMoniker), device_(device), use_(use), position_(position) {}
    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // The interface is checked before the script, so a wrong riid gives E_NOINTERFACE even for
        // a device set to fail.
        if (riid != IID_IBaseFilter) return E_NOINTERFACE;
        if (FAILED(device_.bindResult)) return device_.bindResult;
        *ppv = static_cast<IBaseFilter*>(HandOut<FakeFilter>());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // Counted before either check, so refused and failed attempts show up in the uses too.
        ++use_.storageOpened;
        if (riid != IID_IPropertyBag) return E_NOINTERFACE;
        if (FAILED(device_.storageResult)) return device_.storageResult;
        *ppv = static_cast<IPropertyBag*>(HandOut<FakeBag>(device_));
        return S_OK;
    }
    int Position() const { return position_; }

private:
    const FakeDevice& device_;
    DeviceUse& use_;
    int position_;
};

class FakeEnumMoniker final : public SingleInterfaceFake<IEnumMoniker> {
public:
    FakeEnumMoniker(const std::vector<FakeDevice>& devices, std::vector<DeviceUse>& uses, HRESULT endResult)
        : SingleInterfaceFake(IID_IEnumMoniker), devices_(devices), uses_(uses), endResult_(endResult) {}
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override {
        // Rejected before anything is written: rgelt and pceltFetched stay as the caller left
        // them.
        if (celt != 1) return E_INVALIDARG;
        if (next_ == devices_.size()) {
            rgelt[0] = nullptr;
            if (pceltFetched) *pceltFetched = 0;
            return endResult_;
        }
        // The device and its count are passed on by reference, so BindToStorage on this moniker
        // adds to the listing's own entry at the same position.
        rgelt[0] = HandOut<FakeMoniker>(devices_[next_], uses_[next_], static_cast<int>(next_));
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

HeldObjects CountHeldAndLetGo() {
    HeldObjects held;
    held.enumerators = HeldOfKindAndLetGo<FakeEnumMoniker>();
    held.monikers = HeldOfKindAndLetGo<FakeMoniker>();
    held.bags = HeldOfKindAndLetGo<FakeBag>();
    held.filters = HeldOfKindAndLetGo<FakeFilter>();
    return held;
}

FakeDevice Named(const std::u16string& name) {
    FakeDevice device;
    device.friendlyName = name;
    return device;
}

// Each category gets its own copy, so uses are counted apart even though the lists are equal.
FakeDeviceEnum::FakeDeviceEnum(FakeCategory every) : FakeDeviceEnum(every, every) {}

FakeDeviceEnum::FakeDeviceEnum(FakeCategory capture, FakeCategory render)
    : capture_(ListingFor(std::move(capture))), render_(ListingFor(std::move(render))) {}

FakeDeviceEnum::Listing FakeDeviceEnum::ListingFor(FakeCategory category) {
    // Sized before the category is moved from, with one zeroed count per device, so that
    // uses_[next_] is valid for each position in the list.
    std::vector<DeviceUse> uses(category.devices.size());
    return Listing{std::move(category), std::move(uses)};
}

const std::vector<DeviceUse>& FakeDeviceEnum::Uses(REFCLSID category) const {
    return category == CLSID_AudioInputDeviceCategory ? capture_.uses : render_.uses;
}

FakeDeviceEnum::Listing& FakeDeviceEnum::ListingOf(REFCLSID category) {
    return category == CLSID_AudioInputDeviceCategory ? capture_ : render_;
}

HRESULT FakeDeviceEnum::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) return Give(static_cast<ICreateDevEnum*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeDeviceEnum::CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker, DWORD) {
    // Recorded first, so a category whose creation is refused is remembered as well.
    askedCategory_ = clsidDeviceClass;
    *ppEnumMoniker = nullptr;
    Listing& listing = ListingOf(clsidDeviceClass);
    // S_FALSE must stop here too, though FAILED would not catch it.
    if (listing.category.createResult != S_OK) return listing.category.createResult;
    *ppEnumMoniker = HandOut<FakeEnumMoniker>(listing.category.devices, listing.uses, listing.category.endResult);
    return S_OK;
}

int DevicePosition(IMoniker* pMoniker) {
    auto* moniker = dynamic_cast<FakeMoniker*>(pMoniker);
    return moniker ? moniker->Position() : -1;
}

// The members depend on each other in declaration order: the factory points at enumerator_ and the
// registration at factory_. Destruction runs backwards, so the registration goes first, while both
// are still there. A success code other than S_OK in createResult still selects the enumerator.
RegisteredDeviceEnum::RegisteredDeviceEnum(FakeCategory capture, FakeCategory render, HRESULT createResult)
    : enumerator_(std::move(capture), std::move(render)),
      factory_(FAILED(createResult) ? FakeClassFactory(createResult) : FakeClassFactory(&enumerator_)),
      registration_(CLSID_SystemDeviceEnum, &factory_) {
    if (FAILED(registration_.Result())) throw std::runtime_error("cannot register the fake device enumerator");
}

}  // namespace test_support
