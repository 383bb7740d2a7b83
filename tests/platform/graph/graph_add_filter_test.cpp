/*
 * Checks how a filter graph takes device filters into its GStreamer pipeline, which ones it
 * refuses, and who keeps what alive. The fixture starts GStreamer and makes graphs and filters,
 * and the tests add the filters under a name. Membership has two sides that must agree: the
 * filter's pointer to its graph and the parent of the filter's bin. The lifetime tests let go of
 * either the graph or the filter first, by closing a scope, and then look at what remains.
 */
#include <gtest/gtest.h>

#include "com/com_ptr.h"
#include "graph/device_filter.h"
#include "graph/filter_graph.h"
#include "gst/gstreamer_runtime.h"

namespace {

// An IBaseFilter that is not the platform's own.
class ForeignFilter final : public IBaseFilter {
public:
    // Answers for IUnknown and IBaseFilter only, so a query for the platform's own filter
    // interface fails. Nothing is counted, because the object lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IBaseFilter) {
            *ppv = static_cast<IBaseFilter*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin**) override { return E_NOTIMPL; }
};

class GraphAddFilterTest : public testing::Test {
protected:
    // Has to come first, since NewFilter makes an element from a factory.
    void SetUp() override { ASSERT_EQ(StartGStreamer(), S_OK); }

    // Create hands over one reference, which Adopt takes without adding another. The check is an
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    static ComPtr<FilterGraph> NewGraph() {
        FilterGraph* graph = nullptr;
        EXPECT_EQ(FilterGraph::Create(&graph), S_OK);
        return ComPtr<FilterGraph>::Adopt(graph);
    }

    static ComPtr<DeviceFilter> NewFilter() {
        DeviceFilter* filter = nullptr;
        EXPECT_EQ(DeviceFilter::Create(gst_element_factory_make("audiotestsrc", nullptr), FilterRole::Capture, DeviceTraits{},
                                       &filter),
                  S_OK);
        return ComPtr<DeviceFilter>::Adopt(filter);
    }

    // Both sides are checked, as a filter could otherwise name a graph whose pipeline does not
    // hold its bin.
    static bool IsInPipeline(DeviceFilter* filter, FilterGraph* graph) {
        return filter->Graph() == graph &&
               GST_OBJECT_PARENT(filter->Bin()) == GST_OBJECT(graph->Pipeline());
    }
};

TEST_F(GraphAddFilterTest, FilterJoinsTheGraphUnderItsName) {
    ComPtr<FilterGraph> graph = NewGraph();
    ComPtr<DeviceFilter> filter = NewFilter();
    EXPECT_EQ(graph->AddFilter(filter.get(), u"Front Mic"), S_OK);
    EXPECT_TRUE(IsInPipeline(filter.get(), graph.get()));
}

TEST_F(GraphAddFilterTest, NameAlreadyTakenIsMadeUniqueWithASuccessCode) {
    ComPtr<FilterGraph> graph = NewGraph();
    ComPtr<DeviceFilter> filters[] = {NewFilter(), NewFilter(), NewFilter()};
    EXPECT_EQ(graph->AddFilter(filters[0].get(), u"Speakers"), S_OK);
    EXPECT_EQ(graph->AddFilter(filters[1].get(), u"Speakers"), VFW_S_DUPLICATE_NAME);
    // The third filter must avoid both the requested name and the one made up for the second. The
    // code is a success code, so FAILED does not catch it and the filter has joined.
    EXPECT_EQ(graph->AddFilter(filters[2].get(), u"Speakers"), VFW_S_DUPLICATE_NAME);
    for (const ComPtr<DeviceFilter>& filter : filters) EXPECT_TRUE(IsInPipeline(filter.get(), graph.get()));
}

TEST_F(GraphAddFilterTest, RefusesWhatCannotJoin) {
    ComPtr<FilterGraph> graph = NewGraph();
    ComPtr<FilterGraph> otherGraph = NewGraph();
    ComPtr<DeviceFilter> member = NewFilter();
    ASSERT_EQ(graph->AddFilter(member.get(), u"Member"), S_OK);
    ForeignFilter foreign;

    EXPECT_EQ(graph->AddFilter(nullptr, u"None"), E_POINTER);
    EXPECT_TRUE(FAILED(graph->AddFilter(&foreign, u"Foreign")));
    EXPECT_TRUE(FAILED(graph->AddFilter(member.get(), u"Again")));
    EXPECT_TRUE(FAILED(otherGraph->AddFilter(member.get(), u"Elsewhere")));
    // The refused attempts, including the one by another graph, must leave the existing membership
    // as it was.
    EXPECT_TRUE(IsInPipeline(member.get(), graph.get()));
}

TEST_F(GraphAddFilterTest, GraphGoingFirstLeavesItsFiltersUsable) {
    ComPtr<DeviceFilter> filter = NewFilter();
    {
        ComPtr<FilterGraph> graph = NewGraph();
        ASSERT_EQ(graph->AddFilter(filter.get(), u"Front Mic"), S_OK);
    }
    // The graph's end clears both sides of the membership. A leftover pointer or parent would keep
    // the filter from joining the next graph below.
    EXPECT_EQ(filter->Graph(), nullptr);
    EXPECT_EQ(GST_OBJECT_PARENT(filter->Bin()), nullptr);
    ComPtr<FilterGraph> nextGraph = NewGraph();
    EXPECT_EQ(nextGraph->AddFilter(filter.get(), u"Front Mic"), S_OK);
}

TEST_F(GraphAddFilterTest, GraphKeepsItsFiltersUntilItGoes) {
    ComPtr<FilterGraph> graph = NewGraph();
    GstBin* bin = nullptr;
    {
        ComPtr<DeviceFilter> filter = NewFilter();
        ASSERT_EQ(graph->AddFilter(filter.get(), u"Front Mic"), S_OK);
        // Borrowed without a reference: once the filter's own pointer goes out of scope, only the
        // graph's hold on the filter keeps this bin valid for the check that follows.
        bin = filter->Bin();
    }
    EXPECT_EQ(GST_OBJECT_PARENT(bin), GST_OBJECT(graph->Pipeline()));
}

}  // namespace
