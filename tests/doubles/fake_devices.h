// Stand-ins for the system device enumerator and what it hands out, so that the lookup can
// be driven through every answer the platform may give. Every object they hand out is kept
// until the test has counted its references, so a test can see that each one came back.
#pragma once

#include <string>
#include <vector>

#include "counted_object.h"
#include "media_platform.h"

namespace fakes {

// Of each kind of object handed out, how many still hold references, or gave back too many.
struct HeldObjects {
    int enumerators = 0;
    int monikers = 0;
    int bags = 0;
    int filters = 0;
};

// Counts the objects handed out since the last call that are not back to no reference, then
// lets every one of them go, so that one test's leaks are not counted again in the next.
HeldObjects CountHeldAndLetGo();

// One device as the fake listing gives it.
struct FakeDevice {
    std::u16string friendlyName;
    HRESULT storageResult = S_OK;  // what BindToStorage answers
    HRESULT readResult = S_OK;     // what Read("FriendlyName") answers
    HRESULT bindResult = S_OK;     // what BindToObject answers
};

// A device whose name can be read.
FakeDevice Named(const std::u16string& name);

// What happened to each device of a listing, by its position.
struct DeviceUse {
    int storageOpened = 0;
};

class FakeDeviceEnum final : public test_support::CountedObject<ICreateDevEnum> {
public:
    // categoryResult other than S_OK: CreateClassEnumerator answers it with no enumerator.
    FakeDeviceEnum(std::vector<FakeDevice> devices, HRESULT categoryResult = S_OK, HRESULT endResult = S_FALSE);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                                    DWORD dwFlags) override;

    const std::vector<DeviceUse>& Uses() const { return uses_; }
    // The category of the last CreateClassEnumerator call.
    const CLSID& AskedCategory() const { return askedCategory_; }

private:
    std::vector<FakeDevice> devices_;
    std::vector<DeviceUse> uses_;
    HRESULT categoryResult_;
    HRESULT endResult_;
    CLSID askedCategory_ = {};
};

// The position in the listing of the device behind a moniker the lookup returned.
int DevicePosition(IMoniker* pMoniker);

// A graph that only records the filters added to it, under which names.
class FakeGraph final : public test_support::CountedObject<IGraphBuilder> {
public:
    explicit FakeGraph(HRESULT addResult = S_OK) : addResult_(addResult) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;

    const std::vector<std::u16string>& AddedNames() const { return addedNames_; }

private:
    HRESULT addResult_;
    std::vector<std::u16string> addedNames_;
};

}  // namespace fakes
