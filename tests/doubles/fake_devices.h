// Stand-ins for the system device enumerator and what it hands out, so that the lookup and the
// listing can be driven through every answer the platform may give. Every object they hand out
// is kept until the test has counted its references, so a test can see that each one came back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "counted_object.h"
#include "media_platform.h"

namespace test_support {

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
    // The bag's "Description"; none when the bag has no such property.
    std::optional<std::u16string> description;
    HRESULT storageResult = S_OK;  // what BindToStorage answers
    HRESULT readResult = S_OK;     // what Read("FriendlyName") answers
    HRESULT bindResult = S_OK;     // what BindToObject answers
};

// A device whose name can be read.
FakeDevice Named(const std::u16string& name);

// The listing of one device category.
struct FakeCategory {
    std::vector<FakeDevice> devices;
    // Other than S_OK: CreateClassEnumerator answers it with no enumerator (S_FALSE: no devices).
    HRESULT createResult = S_OK;
    // What Next answers once the devices are used up.
    HRESULT endResult = S_FALSE;
};

// What happened to each device of a listing, by its position.
struct DeviceUse {
    int storageOpened = 0;
};

class FakeDeviceEnum final : public CountedObject<ICreateDevEnum> {
public:
    // The same listing whichever category is asked for.
    explicit FakeDeviceEnum(FakeCategory every);
    // The capture category's listing, and the render one for any other category.
    FakeDeviceEnum(FakeCategory capture, FakeCategory render);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                                    DWORD dwFlags) override;

    const std::vector<DeviceUse>& Uses(REFCLSID category) const;
    // The category of the last CreateClassEnumerator call.
    const CLSID& AskedCategory() const { return askedCategory_; }

private:
    struct Listing {
        FakeCategory category;
        std::vector<DeviceUse> uses;
    };
    static Listing ListingFor(FakeCategory category);
    Listing& ListingOf(REFCLSID category);

    // Monikers and their enumerators refer to these, so they stay in place.
    Listing capture_;
    Listing render_;
    CLSID askedCategory_ = {};
};

// The position in its listing of the device behind a moniker the fakes handed out; -1 for none.
int DevicePosition(IMoniker* pMoniker);

// A FakeDeviceEnum registered in place of the platform's system device enumerator for the life of
// the object. A failing createResult is what creating the enumerator answers.
class RegisteredDeviceEnum {
public:
    RegisteredDeviceEnum(FakeCategory capture, FakeCategory render, HRESULT createResult = S_OK);
    RegisteredDeviceEnum(const RegisteredDeviceEnum&) = delete;
    RegisteredDeviceEnum& operator=(const RegisteredDeviceEnum&) = delete;

    const FakeDeviceEnum& Enumerator() const { return enumerator_; }
    int Creations() const { return factory_.CreateCalls(); }

private:
    FakeDeviceEnum enumerator_;
    FakeClassFactory factory_;
    ClassRegistration registration_;
};

}  // namespace test_support
