/*
 * Builds a DirectShow graph through COM and hands out filters and pins from it. The constructor
 * applies the scripted devices' environment ahead of the first COM call, then creates the device
 * enumerator and the graph and asks the graph for its run control. Two lookups walk a category's
 * monikers, by place or by description, and bind the match to a filter; Connect then joins two
 * such filters at fixed pin identifiers. A failed step in the constructor is recorded as a failed
 * expectation and leaves its pointer empty, without stopping the test.
 */
#include "scripted_graph.h"

#include <gtest/gtest.h>

const char16_t CAPTURE_PIN[] = u"Capture";
const char16_t RENDER_PIN[] = u"Audio Input pin (rendered)";

ScriptedGraph::ScriptedGraph() {
    devices_.ApplyEnvironment();
    EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ICreateDevEnum* pDeviceEnum = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(&pDeviceEnum)),
              S_OK);
    deviceEnum_ = ComPtr<ICreateDevEnum>::Adopt(pDeviceEnum);
    IGraphBuilder* pGraph = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&pGraph)),
              S_OK);
    graph_ = ComPtr<IGraphBuilder>::Adopt(pGraph);
    IMediaControl* pControl = nullptr;
    if (graph_) {
        EXPECT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&pControl)), S_OK);
    }
    control_ = ComPtr<IMediaControl>::Adopt(pControl);
}

ScriptedGraph::~ScriptedGraph() { ReleaseGraph(); }

ComPtr<IBaseFilter> ScriptedGraph::Filter(const CLSID& category, size_t index, bool addToGraph) {
    IEnumMoniker* pEnum = nullptr;
    // An empty category answers S_FALSE with no enumerator, which SUCCEEDED would let through;
    // hence the comparison with S_OK.
    if (!deviceEnum_ || deviceEnum_->CreateClassEnumerator(category, &pEnum, 0) != S_OK) return {};
    ComPtr<IEnumMoniker> listing = ComPtr<IEnumMoniker>::Adopt(pEnum);
    ComPtr<IMoniker> moniker;
    // Monikers are read one by one up to the place asked for: index 2 calls Next three times and
    // keeps the third. A listing that ends sooner gives an empty result.
    for (size_t place = 0; place <= index; ++place) {
        IMoniker* pMoniker = nullptr;
        if (listing->Next(1, &pMoniker, nullptr) != S_OK) return {};
        moniker = ComPtr<IMoniker>::Adopt(pMoniker);
    }
    IBaseFilter* pFilter = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter)))) return {};
    ComPtr<IBaseFilter> filter = ComPtr<IBaseFilter>::Adopt(pFilter);
    if (addToGraph) {
        EXPECT_TRUE(SUCCEEDED(graph_->AddFilter(filter.get(), u"Device")));
    }
    return filter;
}

namespace {

bool HasFullName(IMoniker* moniker, const std::u16string& fullName) {
    IPropertyBag* pBag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&pBag)))) return false;
    ComPtr<IPropertyBag> bag = ComPtr<IPropertyBag>::Adopt(pBag);
    VARIANT name;
    // Read may look at the variant's type, so it has to be initialised first; VariantClear then
    // frees the string that Read allocated.
    VariantInit(&name);
    bool same = SUCCEEDED(bag->Read(u"Description", &name, nullptr)) && name.bstrVal &&
                fullName == std::u16string(name.bstrVal, SysStringLen(name.bstrVal));
    VariantClear(&name);
    return same;
}

}  // namespace

ComPtr<IBaseFilter> ScriptedGraph::FilterNamed(const CLSID& category, const std::u16string& fullName) {
    IEnumMoniker* pEnum = nullptr;
    if (!deviceEnum_ || deviceEnum_->CreateClassEnumerator(category, &pEnum, 0) != S_OK) return {};
    ComPtr<IEnumMoniker> listing = ComPtr<IEnumMoniker>::Adopt(pEnum);
    IMoniker* pMoniker = nullptr;
    while (listing->Next(1, &pMoniker, nullptr) == S_OK) {
        ComPtr<IMoniker> moniker = ComPtr<IMoniker>::Adopt(pMoniker);
        if (!HasFullName(moniker.get(), fullName)) continue;
        IBaseFilter* pFilter = nullptr;
        // The first device of that name decides: if it can't be bound, a later one of the same
        // name is not tried.
        if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter)))) {
            return {};
        }
        ComPtr<IBaseFilter> filter = ComPtr<IBaseFilter>::Adopt(pFilter);
        EXPECT_TRUE(SUCCEEDED(graph_->AddFilter(filter.get(), u"Device")));
        return filter;
    }
    return {};
}

ComPtr<IPin> ScriptedGraph::Pin(IBaseFilter* filter, const char16_t* id) {
    IPin* pPin = nullptr;
    if (!filter || FAILED(filter->FindPin(id, &pPin))) return {};
    return ComPtr<IPin>::Adopt(pPin);
}

bool ScriptedGraph::Connect(IBaseFilter* capture, IBaseFilter* render) {
    ComPtr<IPin> output = Pin(capture, CAPTURE_PIN);
    ComPtr<IPin> input = Pin(render, RENDER_PIN);
    return output && input && output->Connect(input.get(), nullptr) == S_OK;
}

void ScriptedGraph::ReleaseGraph() {
    // Assigning empty pointers makes a second call harmless, as when a test has called this before
    // the destructor does.
    control_ = ComPtr<IMediaControl>();
    graph_ = ComPtr<IGraphBuilder>();
}
