// A graph over the scripted devices, made the way the program makes it: a graph and a device
// enumerator from CoCreateInstance, filters bound from the listing's monikers and added to
// the graph. The test writes its devices' script first.
#pragma once

#include <string>

#include "com/com_ptr.h"
#include "media_platform.h"
#include "scripted_devices.h"

class ScriptedGraph {
public:
    ScriptedGraph();
    ~ScriptedGraph();
    ScriptedGraph(const ScriptedGraph&) = delete;
    ScriptedGraph& operator=(const ScriptedGraph&) = delete;

    test_support::ScriptedDevices& Devices() { return devices_; }
    IGraphBuilder* Graph() const { return graph_.get(); }
    IMediaControl* Control() const { return control_.get(); }

    // The category's device at that place in the listing as a filter, added to the graph
    // unless asked not to; none when there is no such device.
    ComPtr<IBaseFilter> Filter(const CLSID& category, size_t index = 0, bool addToGraph = true);
    // The category's first device of that full name as a filter, added to the graph; none when
    // there is no such device.
    ComPtr<IBaseFilter> FilterNamed(const CLSID& category, const std::u16string& fullName);
    // The filter's pin by identifier; none when it has no such pin.
    static ComPtr<IPin> Pin(IBaseFilter* filter, const char16_t* id);
    // Both filters' pins, connected; false when any step failed.
    static bool Connect(IBaseFilter* capture, IBaseFilter* render);

    // Lets go of the run control and the graph, as the program does at its end.
    void ReleaseGraph();

private:
    test_support::ScriptedDevices devices_;
    ComPtr<ICreateDevEnum> deviceEnum_;
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IMediaControl> control_;
};

extern const char16_t CAPTURE_PIN[];
extern const char16_t RENDER_PIN[];
