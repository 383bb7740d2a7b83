// A device filter's pin: found by its identifier, listed by the enumerator, and connected
// only where the pins' graph, directions, state and formats allow.
#include <gtest/gtest.h>

#include <vector>

#include "graph/filter_pin.h"
#include "scripted_graph.h"

namespace {

using test_support::DeviceLine;

// An IPin that is not the platform's own.
class ForeignPin final : public IPin {
public:
    // Hands out the pointer without counting, as the object lives on the test's stack. It knows no
    // interface beyond IUnknown and IPin, so a query for any platform interface fails.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPin) {
            *ppv = static_cast<IPin*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers: no number of releases can delete the object, and the test's scope alone ends
    // it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The pin is used only as the receiving side. Were this called and its answer passed on,
    // E_NOTIMPL would match none of the expected codes.
    HRESULT STDMETHODCALLTYPE Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
};

class FilterPinsTest : public testing::Test {
protected:
    void SetUp() override {
        // The order sets the indexes that the helpers take, counted within each class: Capture 0,
        // 1 and 2 are Mic, Mic 2 and Camera, and Render 0 and 1 are Speakers and Headphones. The
        // camera is listed as an audio source so that it is found among the microphones, though
        // its element delivers video.
        graph.Devices().Write(DeviceLine("Audio/Source", "Mic", "tone") + DeviceLine("Audio/Source", "Mic 2", "tone") +
                              DeviceLine("Audio/Source", "Camera", "launch videotestsrc is-live=true") +
                              DeviceLine("Audio/Sink", "Speakers", "record") +
                              DeviceLine("Audio/Sink", "Headphones", "record"));
    }

    // With added false the filter is made but does not join the graph, which the tests need for a
    // pin outside it.
    ComPtr<IBaseFilter> Capture(size_t index = 0, bool added = true) {
        return graph.Filter(CLSID_AudioInputDeviceCategory, index, added);
    }
    ComPtr<IBaseFilter> Render(size_t index = 0, bool added = true) {
        return graph.Filter(CLSID_AudioRendererCategory, index, added);
    }

    ScriptedGraph graph;
};

// Identifiers must match exactly: another filter's pin, a lower-case spelling, a trailing space
// and an empty text are all not found.
TEST_F(FilterPinsTest, FindPinKnowsOnlyTheFiltersOwnPin) {
    ComPtr<IBaseFilter> capture = Capture();
    ComPtr<IBaseFilter> render = Render();
    ASSERT_TRUE(capture && render);
    struct {
        IBaseFilter* filter;
        const char16_t* id;
        HRESULT expected;
    } cases[] = {
        {capture.get(), CAPTURE_PIN, S_OK},
        {render.get(), RENDER_PIN, S_OK},
        {capture.get(), RENDER_PIN, VFW_E_NOT_FOUND},
        {render.get(), CAPTURE_PIN, VFW_E_NOT_FOUND},
        {capture.get(), u"capture", VFW_E_NOT_FOUND},
        {render.get(), u"Audio Input pin (rendered) ", VFW_E_NOT_FOUND},
        {capture.get(), u"", VFW_E_NOT_FOUND},
    };
    for (const auto& lookup : cases) {
        // A non-null start value, never followed, shows that a failed lookup sets the result to
        // null.
        IPin* pPin = reinterpret_cast<IPin*>(&graph);
        EXPECT_EQ(lookup.filter->FindPin(lookup.id, &pPin), lookup.expected);
        EXPECT_EQ(pPin != nullptr, lookup.expected == S_OK);
        // A pin that was found carries a reference for the caller; after a failed lookup there is
        // nothing to release.
        SafeRelease(&pPin);
    }
    EXPECT_EQ(capture->FindPin(CAPTURE_PIN, nullptr), E_POINTER);
}

TEST_F(FilterPinsTest, EnumeratorListsTheOnePinThenRunsOut) {
    ComPtr<IBaseFilter> capture = Capture();
    ComPtr<IBaseFilter> render = Render();
    ASSERT_TRUE(capture && render);
    IEnumPins* pEnum = nullptr;
    ASSERT_EQ(capture->EnumPins(&pEnum), S_OK);
    ComPtr<IEnumPins> pins = ComPtr<IEnumPins>::Adopt(pEnum);

    // The second slot and the count start with junk, so the checks show that Next clears the slot
    // it cannot fill and overwrites 7 with 1.
    IPin* fetched[2] = {nullptr, reinterpret_cast<IPin*>(&graph)};
    ULONG cFetched = 7;
    // Two pins are asked for and one exists, so the answer is S_FALSE although a pin was
    // delivered. Callers must look at the count and not only at the code.
    EXPECT_EQ(pins->Next(2, fetched, &cFetched), S_FALSE);
    EXPECT_EQ(cFetched, 1u);
    ASSERT_NE(fetched[0], nullptr);
    EXPECT_EQ(fetched[1], nullptr);
    ComPtr<IPin> listed = ComPtr<IPin>::Adopt(fetched[0]);

    IPin* none = reinterpret_cast<IPin*>(&graph);
    // The count may be left out only when a single pin is asked for. With two, as in the call
    // further down, the caller could not tell how many arrived, and the answer is E_POINTER.
    EXPECT_EQ(pins->Next(1, &none, nullptr), S_FALSE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(pins->Next(2, fetched, nullptr), E_POINTER);

    // The listed pin is the filter's pin: it connects like the one found by identifier.
    ComPtr<IPin> input = ScriptedGraph::Pin(render.get(), RENDER_PIN);
    EXPECT_EQ(listed->Connect(input.get(), nullptr), S_OK);
    // This pin was looked up separately, yet it reports the connection made through the listed
    // one, so the state does not belong to one particular pointer.
    EXPECT_EQ(ScriptedGraph::Pin(capture.get(), CAPTURE_PIN)->Connect(input.get(), nullptr), VFW_E_ALREADY_CONNECTED);
}

// The cases run in order on the same pins. The first six must leave nothing connected, or the
// seventh could not succeed, and the last two depend on the connection that the seventh makes.
TEST_F(FilterPinsTest, ConnectRefusesWhatCannotBeJoined) {
    ComPtr<IBaseFilter> capture = Capture(0);
    ComPtr<IBaseFilter> otherCapture = Capture(1);
    ComPtr<IBaseFilter> camera = Capture(2);
    ComPtr<IBaseFilter> render = Render(0);
    // Made from the same device list but never added, so its missing graph is the only reason for
    // refusal.
    ComPtr<IBaseFilter> outside = Render(1, false);
    ASSERT_TRUE(capture && otherCapture && camera && render && outside);
    ComPtr<IPin> output = ScriptedGraph::Pin(capture.get(), CAPTURE_PIN);
    ComPtr<IPin> otherOutput = ScriptedGraph::Pin(otherCapture.get(), CAPTURE_PIN);
    ComPtr<IPin> video = ScriptedGraph::Pin(camera.get(), CAPTURE_PIN);
    ComPtr<IPin> input = ScriptedGraph::Pin(render.get(), RENDER_PIN);
    ComPtr<IPin> outsideInput = ScriptedGraph::Pin(outside.get(), RENDER_PIN);
    ForeignPin foreign;

    struct {
        const char* title;
        // Borrowed from the ComPtrs above, which outlive the table.
        IPin* from;
        IPin* to;
        HRESULT expected;
    } cases[] = {
        {"no receiving pin", output.get(), nullptr, E_POINTER},
        {"a pin of another implementation", output.get(), &foreign, VFW_E_NOT_IN_GRAPH},
        {"a filter outside the graph", output.get(), outsideInput.get(), VFW_E_NOT_IN_GRAPH},
        {"input to output", input.get(), output.get(), VFW_E_INVALID_DIRECTION},
        {"output to output", output.get(), otherOutput.get(), VFW_E_INVALID_DIRECTION},
        {"video to a sound device", video.get(), input.get(), VFW_E_NO_ACCEPTABLE_TYPES},
        {"sound to a sound device", output.get(), input.get(), S_OK},
        {"the same pins again", output.get(), input.get(), VFW_E_ALREADY_CONNECTED},
        {"another output to the connected input", otherOutput.get(), input.get(), VFW_E_ALREADY_CONNECTED},
    };
    for (const auto& connection : cases) {
        SCOPED_TRACE(connection.title);
        EXPECT_EQ(connection.from->Connect(connection.to, nullptr), connection.expected);
    }
}

// Both filters belong to a graph here, just not to the same one, and the answer is the same code
// as for a filter with no graph.
TEST_F(FilterPinsTest, FiltersOfDifferentGraphsCannotBeJoined) {
    ComPtr<IBaseFilter> capture = Capture();
    ScriptedGraph otherGraph;
    otherGraph.Devices().Write(DeviceLine("Audio/Sink", "Speakers", "record"));
    ComPtr<IBaseFilter> render = otherGraph.Filter(CLSID_AudioRendererCategory);
    ASSERT_TRUE(capture && render);
    EXPECT_EQ(ScriptedGraph::Pin(capture.get(), CAPTURE_PIN)->Connect(ScriptedGraph::Pin(render.get(), RENDER_PIN).get(),
                                                                       nullptr),
              VFW_E_NOT_IN_GRAPH);
}

TEST_F(FilterPinsTest, PinKeepsItsFilterAlive) {
    ComPtr<IPin> output;
    ComPtr<IPin> input;
    {
        // Leaving this scope drops the test's references to the filters. ReleaseGraph then drops
        // the graph's, so the order leaves the pins as the last holders.
        ComPtr<IBaseFilter> capture = Capture();
        ComPtr<IBaseFilter> render = Render();
        output = ScriptedGraph::Pin(capture.get(), CAPTURE_PIN);
        input = ScriptedGraph::Pin(render.get(), RENDER_PIN);
    }
    graph.ReleaseGraph();
    // Neither the graph nor the filters are held any more, only the pins.
    ASSERT_TRUE(output && input);
    // Connecting makes each pin consult its filter, which must therefore still exist. The filter
    // no longer has a graph, so the call is refused with a code.
    EXPECT_EQ(output->Connect(input.get(), nullptr), VFW_E_NOT_IN_GRAPH);
}

}  // namespace
