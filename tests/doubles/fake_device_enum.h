// A system device enumerator with scripted devices, registered in place of the platform's own
// for the life of the object, so that lists the sound system never gives can be tried.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "media_platform.h"

namespace test_support {

struct FakeDevice {
    std::u16string friendlyName;
    // The bag's "Description"; none when the bag has no such property.
    std::optional<std::u16string> fullName;
    HRESULT bindResult = S_OK;
    HRESULT readResult = S_OK;
};

struct FakeCategory {
    std::vector<FakeDevice> devices;
    // S_FALSE: the category has no devices.
    HRESULT createResult = S_OK;
    // What Next answers once the devices are used up.
    HRESULT endResult = S_FALSE;
};

class RegisteredDeviceEnum {
public:
    // createResult is what the class object answers when asked for an enumerator.
    RegisteredDeviceEnum(FakeCategory capture, FakeCategory render, HRESULT createResult = S_OK);
    ~RegisteredDeviceEnum();
    RegisteredDeviceEnum(const RegisteredDeviceEnum&) = delete;
    RegisteredDeviceEnum& operator=(const RegisteredDeviceEnum&) = delete;

private:
    DWORD cookie_ = 0;
};

// The position in its category of a device that a FakeCategory delivered; -1 for none.
int FakeDevicePosition(IMoniker* pMoniker);

}  // namespace test_support
