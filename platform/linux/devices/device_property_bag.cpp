/*
 * Answers property reads from the display name of the device it holds a reference to, converted to
 * UTF-16 and, for one of the two properties, cut short.
 */
#include "devices/device_property_bag.h"

#include <string>

#include "com/utf8.h"
#include "devices/legacy_device_name.h"

namespace {

const std::u16string_view FRIENDLY_NAME = u"FriendlyName";
const std::u16string_view DESCRIPTION = u"Description";

}  // namespace

DevicePropertyBag::DevicePropertyBag(GstDevice* device) : device_(GST_DEVICE(gst_object_ref(device))) {}

HRESULT DevicePropertyBag::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) return Give(static_cast<IPropertyBag*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT DevicePropertyBag::Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) {
    if (!pszPropName || !pVar) return E_POINTER;
    bool fullName = DESCRIPTION == pszPropName;
    if (!fullName && FRIENDLY_NAME != pszPropName) return E_NOT_SET;
    // The name is asked of the device at each read and not kept; an empty one counts as none.
    GCharHolder displayName(gst_device_get_display_name(device_.get()));
    if (!displayName || !*displayName) return E_NOT_SET;
    std::u16string name = Utf16FromUtf8(displayName.get());
    if (!fullName) name = LegacyDeviceName(name);
    // Allocated before the variant is touched, so a failed read leaves it unchanged; on success
    // the caller owns the string.
    BSTR value = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    if (!value) return E_OUTOFMEMORY;
    pVar->vt = VT_BSTR;
    pVar->bstrVal = value;
    return S_OK;
}
