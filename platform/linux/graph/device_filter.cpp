#include "graph/device_filter.h"

#include <string_view>

#include "graph/filter_pin.h"
#include "graph/pin_enumerator.h"
#include "streaming/rate_following.h"
#include "streaming/render_opening.h"
#include "streaming/streaming_settings.h"

namespace {

const char16_t CAPTURE_PIN_NAME[] = u"Capture";
const char16_t RENDER_PIN_NAME[] = u"Audio Input pin (rendered)";

// Links the elements in order; they are already in the bin.
bool LinkChain(std::initializer_list<GstElement*> chain) {
    GstElement* previous = nullptr;
    for (GstElement* element : chain) {
        if (previous && !gst_element_link(previous, element)) return false;
        previous = element;
    }
    return true;
}

// An element of the chain, added to the bin; none when it cannot be made.
GstElement* AddElement(GstBin* bin, const char* factory, const char* name = nullptr) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (element) gst_bin_add(bin, element);
    return element;
}

// Links the elements in order, the device's stream held to the format the device runs at
// where it is known, so that its sound server converts nothing.
bool LinkChainAtFormat(GstBin* bin, GstElement* from, GstElement* to, GstCaps* deviceFormat) {
    if (!deviceFormat) return LinkChain({from, to});
    GstElement* filter = AddElement(bin, "capsfilter");
    if (!filter) return false;
    g_object_set(filter, "caps", deviceFormat, nullptr);
    return LinkChain({from, filter, to});
}

// Builds the bin's inner chain and returns the pad the ghost pad stands for, or none.
// The bin takes the device element first, so that it is freed with the bin on every path.
// The queue gives the device a streaming thread of its own, so that it never waits while the
// render device is full.
GstPad* BuildCaptureChain(GstBin* bin, GstElement* device, GstCaps* deviceFormat) {
    gst_bin_add(bin, device);
    ApplyCaptureDeviceSettings(device);
    GstElement* queue = AddElement(bin, "queue", CAPTURE_QUEUE_NAME);
    if (!queue) return nullptr;
    ApplyCaptureQueueSettings(queue);
    if (!LinkChainAtFormat(bin, device, queue, deviceFormat)) return nullptr;
    return gst_element_get_static_pad(queue, "src");
}

// The converters change the sound only where the two devices' formats differ, once.
// Where the server matches the stream's rate itself, a second follower would only fight it.
GstPad* BuildRenderChain(GstBin* bin, GstElement* device, const DeviceTraits& traits) {
    GstCaps* deviceFormat = traits.format;
    gst_bin_add(bin, device);
    ApplyRenderDeviceSettings(device);
    OpenRenderDeviceWithFirstSound(device);
    if (!traits.serverFollowsRate) FollowRenderDeviceRate(device);
    GstElement* convert = AddElement(bin, "audioconvert");
    GstElement* resample = AddElement(bin, "audioresample");
    if (!convert || !resample) return nullptr;
    if (!LinkChain({convert, resample}) || !LinkChainAtFormat(bin, resample, device, deviceFormat)) return nullptr;
    return gst_element_get_static_pad(convert, "sink");
}

}  // namespace

DeviceFilter::DeviceFilter(GstBin* bin, GstElement* deviceElement, GstPad* pad, FilterRole role)
    : bin_(bin), deviceElement_(deviceElement), pad_(pad), role_(role) {}

DeviceFilter::~DeviceFilter() { gst_element_set_state(GST_ELEMENT(bin_.get()), GST_STATE_NULL); }

HRESULT DeviceFilter::Create(GstElement* deviceElement, FilterRole role, const DeviceTraits& traits,
                             DeviceFilter** ppFilter) {
    *ppFilter = nullptr;
    if (!deviceElement) return E_POINTER;
    GstHolder<GstBin> bin(GST_BIN(gst_object_ref_sink(gst_bin_new(nullptr))));
    GstPad* inner = role == FilterRole::Capture ? BuildCaptureChain(bin.get(), deviceElement, traits.format)
                                                 : BuildRenderChain(bin.get(), deviceElement, traits);
    if (!inner) return E_FAIL;
    GstHolder<GstPad> target(inner);
    const char16_t* pinName = role == FilterRole::Capture ? CAPTURE_PIN_NAME : RENDER_PIN_NAME;
    std::string padName;
    for (const char16_t* unit = pinName; *unit; ++unit) padName += static_cast<char>(*unit);
    GstPad* ghost = gst_ghost_pad_new(padName.c_str(), target.get());
    if (!ghost || !gst_element_add_pad(GST_ELEMENT(bin.get()), ghost)) return E_FAIL;
    *ppFilter = new DeviceFilter(bin.release(), deviceElement, ghost, role);
    return S_OK;
}

HRESULT DeviceFilter::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBaseFilter) return Give(static_cast<IBaseFilter*>(this), ppv);
    if (riid == IID_DeviceFilter) return Give(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

const char16_t* DeviceFilter::PinName() const {
    return role_ == FilterRole::Capture ? CAPTURE_PIN_NAME : RENDER_PIN_NAME;
}

WatchedDevice DeviceFilter::Device() const {
    return {role_ == FilterRole::Capture ? "Audio/Source" : "Audio/Sink", deviceName_, deviceElement_};
}

HRESULT DeviceFilter::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = new PinEnumerator(this);
    return S_OK;
}

HRESULT DeviceFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
    if (!ppPin) return E_POINTER;
    *ppPin = nullptr;
    if (!Id) return E_POINTER;
    if (std::u16string_view(Id) != PinName()) return VFW_E_NOT_FOUND;
    *ppPin = new FilterPin(this);
    return S_OK;
}
