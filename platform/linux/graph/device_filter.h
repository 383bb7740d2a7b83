// A device filter: the device's GStreamer element in a bin with one pin. A capture filter
// has an output pin named "Capture"; a render filter converts what it receives for its
// device and has an input pin named "Audio Input pin (rendered)".
#pragma once

#include <gst/gst.h>

#include <optional>
#include <string>

#include "com/com_object.h"
#include "directshow.h"
#include "gst/gst_holders.h"
#include "pipewire/node_choice.h"
#include "recovery/stream_watch.h"

class FilterGraph;

enum class FilterRole { Capture, Render };

// What the device's sound server tells of the device.
struct DeviceTraits {
    // The format the server runs the device at; none when unknown. Not taken.
    GstCaps* format = nullptr;
    // The server itself matches each stream's rate to the device's clock (PipeWire does).
    bool serverFollowsRate = false;
};

// Asks an IBaseFilter for the platform's own filter behind it; foreign filters lack it.
// {6E1C4C52-2D7B-4C0B-9D0E-6A1F4B7C2E11}
constexpr IID IID_DeviceFilter = {0x6E1C4C52, 0x2D7B, 0x4C0B, {0x9D, 0x0E, 0x6A, 0x1F, 0x4B, 0x7C, 0x2E, 0x11}};

class DeviceFilter final : public ComObject<IBaseFilter> {
public:
    // Takes the device element (floating or owned) and builds the filter around it; its stream
    // is held to the device's format when there is one.
    static HRESULT Create(GstElement* deviceElement, FilterRole role, const DeviceTraits& traits,
                          DeviceFilter** ppFilter);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR Id, IPin** ppPin) override;

    FilterRole Role() const { return role_; }
    GstBin* Bin() const { return bin_.get(); }
    // The filter's one pad: a ghost pad on the bin.
    GstPad* Pad() const { return pad_; }
    const char16_t* PinName() const;

    // The device the filter stands for, by its display name, so that a graph whose sound
    // stopped can find the device again once it is back.
    void NameDevice(std::string displayName) { deviceName_ = std::move(displayName); }
    bool HasNamedDevice() const { return !deviceName_.empty(); }
    const std::string& DeviceName() const { return deviceName_; }
    WatchedDevice Device() const;

    // The PipeWire node the device is, where it is one: its pin may then connect as links in
    // PipeWire's graph (port_connection.h).
    void ChooseNode(NodeChoice node) { node_ = std::move(node); }
    const std::optional<NodeChoice>& Node() const { return node_; }

    // The graph the filter is in, none before AddFilter. The graph keeps a reference to the
    // filter, not the other way round, and leaves the filter before it goes.
    FilterGraph* Graph() const { return graph_; }
    void JoinGraph(FilterGraph* graph) { graph_ = graph; }

private:
    DeviceFilter(GstBin* bin, GstElement* deviceElement, GstPad* pad, FilterRole role);
    ~DeviceFilter() override;

    GstHolder<GstBin> bin_;
    // Owned by the bin.
    GstElement* deviceElement_;
    GstPad* pad_;
    FilterRole role_;
    std::string deviceName_;
    std::optional<NodeChoice> node_;
    FilterGraph* graph_ = nullptr;
};
