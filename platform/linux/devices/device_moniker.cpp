/*
 * Turns one listed device into COM objects on demand: a DeviceFilter from BindToObject, a property
 * bag from BindToStorage. Each successful bind makes a new object, held by a ComPtr until
 * QueryInterface has answered, so an unsupported interface id does not leak it. The role fixed at
 * construction decides both the chain the filter builds and the node ports chosen for it.
 */
#include "devices/device_moniker.h"

#include "com/com_ptr.h"
#include "devices/device_own_format.h"
#include "devices/device_property_bag.h"
#include "devices/pipewire_node.h"
#include "devices/server_rate_matching.h"

// The holder gets a reference added here, so the caller keeps its own.
DeviceMoniker::DeviceMoniker(GstDevice* device, FilterRole role)
    : device_(GST_DEVICE(gst_object_ref(device))), role_(role) {}

HRESULT DeviceMoniker::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMoniker) return Give(static_cast<IMoniker*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) {
    if (!ppvResult) return E_POINTER;
    *ppvResult = nullptr;
    GstElement* element = gst_device_create_element(device_.get(), nullptr);
    if (!element) return E_DEVICE_NOT_CONNECTED;
    // The traits only borrow these caps, so the holder must outlive the call to Create.
    GstCapsHolder format(DeviceOwnCaps(device_.get()));
    DeviceFilter* created = nullptr;
    DeviceTraits traits;
    traits.format = format.get();
    traits.serverFollowsRate = ServerFollowsStreamRate(device_.get());
    HRESULT hr = DeviceFilter::Create(element, role_, traits, &created);
    // Create puts the element in its bin first, so on failure the element is released with the
    // bin.
    if (FAILED(hr)) return hr;
    ComPtr<DeviceFilter> filter = ComPtr<DeviceFilter>::Adopt(created);
    GCharHolder displayName(gst_device_get_display_name(device_.get()));
    if (displayName) filter->NameDevice(displayName.get());
    if (std::optional<NodeChoice> node = PipeWireNodeOf(device_.get(), role_)) filter->ChooseNode(*node);
    return filter->QueryInterface(riidResult, ppvResult);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppvObj) {
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    ComPtr<DevicePropertyBag> bag = ComPtr<DevicePropertyBag>::Adopt(new DevicePropertyBag(device_.get()));
    return bag->QueryInterface(riid, ppvObj);
}
