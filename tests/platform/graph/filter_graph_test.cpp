// The graph manager: one object behind both interfaces, and a pipeline that goes with it.
#include <gtest/gtest.h>

#include <thread>

#include "graph/filter_graph.h"
#include "media_platform.h"

namespace {

class FilterGraphTest : public testing::Test {
protected:
    void SetUp() override {
        // Any success code will do: under COM's rules, initialising a thread that is already
        // initialised answers S_FALSE, and these tests do not uninitialise it in between.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&pGraph)),
                  S_OK);
        ASSERT_EQ(pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&pControl)), S_OK);
    }
    void TearDown() override {
        // LastReleaseStopsAndFreesThePipeline has already let go of both pointers when this runs,
        // so it relies on SafeRelease clearing them.
        SafeRelease(&pControl);
        SafeRelease(&pGraph);
    }

    // The downcast holds only because SetUp creates the platform's own graph class. The pipeline
    // is borrowed, so a test that needs it after the graph has gone must take its own reference.
    GstElement* Pipeline() const { return GST_ELEMENT(static_cast<FilterGraph*>(pGraph)->Pipeline()); }

    IGraphBuilder* pGraph = nullptr;
    IMediaControl* pControl = nullptr;
};

// COM identifies an object by the pointer it gives for IUnknown. The reference is dropped at once,
// so the result is good only for comparing while the caller still holds the object.
IUnknown* IdentityOf(IUnknown* object) {
    IUnknown* identity = nullptr;
    if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
    identity->Release();
    return identity;
}

TEST_F(FilterGraphTest, RunControlIsTheSameObject) {
    IGraphBuilder* pBack = nullptr;
    ASSERT_EQ(pControl->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&pBack)), S_OK);
    EXPECT_EQ(pBack, pGraph);
    // Pointers to different interfaces of one object may differ in value, so these two are
    // compared through IUnknown.
    EXPECT_EQ(IdentityOf(pControl), IdentityOf(pGraph));
    IFilterGraph* pFilterGraph = nullptr;
    ASSERT_EQ(pControl->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&pFilterGraph)), S_OK);
    EXPECT_EQ(IdentityOf(pFilterGraph), IdentityOf(pGraph));
    SafeRelease(&pFilterGraph);
    SafeRelease(&pBack);
}

TEST_F(FilterGraphTest, BothInterfacesShareOneCount) {
    // The test holds two references: pGraph and pControl.
    EXPECT_EQ(pGraph->AddRef(), 3u);
    // The count runs 2, 3, 4, 3, 2 whichever interface is used, and ends where it began so that
    // TearDown stays balanced.
    EXPECT_EQ(pControl->AddRef(), 4u);
    EXPECT_EQ(pGraph->Release(), 3u);
    EXPECT_EQ(pControl->Release(), 2u);
}

TEST_F(FilterGraphTest, LastReleaseStopsAndFreesThePipeline) {
    // The extra reference keeps the pipeline readable after the graph has let it go.
    GstElement* pipeline = GST_ELEMENT(gst_object_ref(Pipeline()));
    // A pipeline without filters has nothing to wait for, so the change completes within the call
    // instead of answering ASYNC.
    ASSERT_EQ(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_SUCCESS);

    SafeRelease(&pGraph);
    EXPECT_EQ(GST_STATE(pipeline), GST_STATE_PLAYING) << "the run control still holds the graph";
    SafeRelease(&pControl);
    EXPECT_EQ(GST_STATE(pipeline), GST_STATE_NULL);
    EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline), 1) << "only the test's own reference is left";
    gst_object_unref(pipeline);
}

TEST_F(FilterGraphTest, EachGraphHasItsOwnPipeline) {
    IGraphBuilder* pOther = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&pOther)),
              S_OK);
    EXPECT_NE(static_cast<FilterGraph*>(pOther)->Pipeline(), static_cast<FilterGraph*>(pGraph)->Pipeline());
    SafeRelease(&pOther);
}

TEST(SystemDeviceEnumTest, AnswersForItsInterfacesOnly) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ICreateDevEnum* pDeviceEnum = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void**>(&pDeviceEnum)),
              S_OK);
    EXPECT_EQ(IdentityOf(pDeviceEnum), static_cast<IUnknown*>(pDeviceEnum));
    // Starts as a non-null value that is never followed, so the null check below proves that the
    // failed query cleared it.
    IGraphBuilder* pGraph = reinterpret_cast<IGraphBuilder*>(&pDeviceEnum);
    EXPECT_EQ(pDeviceEnum->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&pGraph)), E_NOINTERFACE);
    EXPECT_EQ(pGraph, nullptr);
    // Zero shows that neither the identity check nor the refused query left a reference behind.
    EXPECT_EQ(pDeviceEnum->Release(), 0u);
}

}  // namespace
