// Running a graph of scripted devices: the capture device's sound arrives at the render
// device, converted where the two differ and untouched where they agree; a graph that cannot
// start says why; and letting go of everything stops the sound and frees the elements.
#include <gtest/gtest.h>
#include <gst/base/gstbasetransform.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "console_text.h"
#include "error_text.h"
#include "graph/device_filter.h"
#include "expected_console_text.h"
#include "graph/filter_graph.h"
#include "graph/pin_connection.h"
#include "realtime_grant.h"
#include "recorded_boxes.h"
#include "scripted_graph.h"
#include "tone_analysis.h"

namespace {

using test_support::DeviceLine;
using test_support::TextOf;

const char* const LISTENING = test_support::kListeningLine;

// The reference that QueryInterface adds is given back at once, so the pointer is borrowed: it is
// good only while the caller holds the filter. A filter of another kind fails the test and gives
// null.
DeviceFilter* OwnFilter(IBaseFilter* filter) {
    DeviceFilter* own = nullptr;
    EXPECT_EQ(filter->QueryInterface(IID_DeviceFilter, reinterpret_cast<void**>(&own)), S_OK);
    if (own) own->Release();
    return own;
}

// The element of the filter's bin that a factory made; none when there is none.
GstElement* ElementMadeBy(IBaseFilter* filter, const char* factoryName) {
    // The walk goes into nested bins too, since a device's element may be a bin with the wanted
    // element inside.
    GstIterator* elements = gst_bin_iterate_recurse(OwnFilter(filter)->Bin());
    GValue item = G_VALUE_INIT;
    GstElement* found = nullptr;
    // Stops at the first match, or at any answer other than an element, the end of the list
    // included.
    while (!found && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), factoryName) == 0) found = element;
        // Resetting the value drops its reference to the element. What is returned is thus
        // borrowed from the bin and lives no longer than the bin keeps it.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

// An unchecked downcast: it holds only for a graph whose class is FilterGraph.
GstPipeline* PipelineOf(IGraphBuilder* graph) { return static_cast<FilterGraph*>(graph)->Pipeline(); }

void Play(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// Of the five tenths of a second from the first sound, how many are not the 1 kHz tone. A
// conversion that goes wrong spoils every one; one may break where the test's tone device,
// which hands over 21 ms at a time, was taken late on a loaded machine and the queue after
// it let go of a block rather than keep it as delay.
int ImpureWindows(const test_support::Samples& one, size_t start, int rate) {
    // Samples of one channel in a tenth of a second: 4800 at 48000 Hz, so the five windows cover
    // 24000.
    const size_t tenth = static_cast<size_t>(rate / 10);
    int impure = 0;
    for (size_t window = 0; window < 5; ++window) {
        size_t begin = start + window * tenth;
        // A window that runs past the end counts as impure, and the size is tested first so that
        // nothing is measured beyond the recording. With no sound found and start at the end, the
        // answer is 5.
        if (begin + tenth > one.size() || test_support::MeasureTone(one, begin, tenth, rate, 1000).purity <= 0.95) {
            ++impure;
        }
    }
    return impure;
}

// Members are destroyed in reverse order, so the filters a test still holds go before the scripted
// graph they came from.
class GraphRunTest : public testing::Test {
protected:
    std::string Recording() { return graph.Devices().FileNamed("speakers.raw"); }

    // A tone device and a recording device, connected in the graph.
    void Connect(const std::string& tone, const std::string& record) {
        // Both devices are written before either filter is asked for. An assertion that fails in
        // here leaves only this method, which is why the tests call it within
        // ASSERT_NO_FATAL_FAILURE.
        graph.Devices().Write(DeviceLine("Audio/Source", "Mic", tone) +
                              DeviceLine("Audio/Sink", "Speakers", record + " file=" + Recording()));
        capture = graph.Filter(CLSID_AudioInputDeviceCategory);
        render = graph.Filter(CLSID_AudioRendererCategory);
        ASSERT_TRUE(capture && render);
        ASSERT_TRUE(ScriptedGraph::Connect(capture.get(), render.get()));
    }

    ScriptedGraph graph;
    ComPtr<IBaseFilter> capture;
    ComPtr<IBaseFilter> render;
};

TEST_F(GraphRunTest, ToneFromTheMicrophoneArrivesAtTheSpeakers) {
    struct {
        const char* title;
        std::string tone;
        std::string record;
        int channels;
        int rate;
    } cases[] = {
        {"same format", "tone frequency=1000 channels=2 rate=48000", "record channels=2 rate=48000", 2, 48000},
        {"mono to both speakers", "tone frequency=1000 channels=1 rate=48000", "record channels=2 rate=48000", 2,
         48000},
        {"another rate", "tone frequency=1000 channels=2 rate=44100", "record channels=2 rate=48000", 2, 48000},
        {"stereo to one speaker", "tone frequency=1000 channels=2 rate=48000", "record channels=1 rate=32000", 1,
         32000},
    };
    for (const auto& format : cases) {
        SCOPED_TRACE(format.title);
        // Each case has devices and a graph of its own, so no recording or connection carries over
        // from the case before.
        ScriptedGraph fresh;
        std::string recording = fresh.Devices().FileNamed("speakers.raw");
        fresh.Devices().Write(DeviceLine("Audio/Source", "Mic", format.tone) +
                              DeviceLine("Audio/Sink", "Speakers", format.record + " file=" + recording));
        ComPtr<IBaseFilter> mic = fresh.Filter(CLSID_AudioInputDeviceCategory);
        ComPtr<IBaseFilter> speakers = fresh.Filter(CLSID_AudioRendererCategory);
        ASSERT_TRUE(mic && speakers);
        ASSERT_TRUE(ScriptedGraph::Connect(mic.get(), speakers.get()));
        ASSERT_EQ(fresh.Control()->Run(), S_OK);
        Play(std::chrono::milliseconds(1000));
        // The graph is let go before the recording is read, so that the file is no longer being
        // written to.
        fresh.ReleaseGraph();

        test_support::Samples samples = test_support::ReadSamples(recording);
        // At least half of the second played, from every channel.
        ASSERT_GE(samples.size(), static_cast<size_t>(format.channels * format.rate / 2));
        // The samples are interleaved, so each channel is taken out and measured alone; a speaker
        // left silent in the mono case would otherwise be hidden by the other.
        for (int channel = 0; channel < format.channels; ++channel) {
            SCOPED_TRACE(channel);
            test_support::Samples one = test_support::ChannelOf(samples, format.channels, channel);
            // Measuring begins at the first sound, not at the start of the file, so silence before
            // it does not weigh on the result. The measure then spans a quarter of a second, 12000
            // samples at 48000 Hz.
            size_t start = test_support::FirstSoundAt(one, 1000);
            test_support::ToneMeasure tone =
                test_support::MeasureTone(one, start, static_cast<size_t>(format.rate / 4), format.rate, 1000);
            EXPECT_NEAR(tone.frequency, 1000, 20);
            // The tone's volume is 0.8 of full scale: a sine of that peak, give or take a down-mix.
            EXPECT_GT(tone.rms, 0.5 * 0.8 * 32767 / std::sqrt(2.0));
            EXPECT_LE(ImpureWindows(one, start, format.rate), 1);
        }
    }
}

TEST_F(GraphRunTest, FormatsThatAgreePassThroughUnconverted) {
    ASSERT_NO_FATAL_FAILURE(Connect("tone frequency=1000 channels=2 rate=48000", "record channels=2 rate=48000"));
    ASSERT_EQ(graph.Control()->Run(), S_OK);
    // Both converters are in the render filter's bin even when the formats agree. In passthrough a
    // transform hands each buffer on as it came, and it can only settle on that once the formats
    // are negotiated, so the question comes after the start.
    for (const char* converter : {"audioconvert", "audioresample"}) {
        SCOPED_TRACE(converter);
        GstElement* element = ElementMadeBy(render.get(), converter);
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(gst_base_transform_is_passthrough(GST_BASE_TRANSFORM(element)));
    }
}

TEST_F(GraphRunTest, RunAgainOnAPlayingGraphIsAtOnceSuccess) {
    ASSERT_NO_FATAL_FAILURE(Connect("tone frequency=1000", "record"));
    ASSERT_EQ(graph.Control()->Run(), S_OK);
    // The clock covers the second call alone; the first may take as long as the devices need.
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(graph.Control()->Run(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST_F(GraphRunTest, GraphPlaysAtOnceThoughItsFirstSoundIsYetToCome) {
    // A microphone that has not delivered yet, and speakers that are one element, as a sound
    // server's are: the graph plays, and the speakers take the sound once it comes.
    graph.Devices().Write(
        DeviceLine("Audio/Source", "Mic",
                   "launch appsrc is-live=true format=time caps=audio/x-raw,format=S16LE,layout=interleaved,rate=48000,"
                   "channels=1") +
        DeviceLine("Audio/Sink", "Speakers", "launch fakesink"));
    capture = graph.Filter(CLSID_AudioInputDeviceCategory);
    render = graph.Filter(CLSID_AudioRendererCategory);
    ASSERT_TRUE(capture && render);
    ASSERT_TRUE(ScriptedGraph::Connect(capture.get(), render.get()));
    // Nothing ever pushes a buffer into the appsrc, so this success cannot have waited for sound.
    EXPECT_EQ(graph.Control()->Run(), S_OK);
    // Neither variable starts as a state the test would accept, so an answer never filled in
    // cannot pass for playing.
    GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    // A timeout of zero asks without waiting. A change still under way would answer
    // GST_STATE_CHANGE_ASYNC, so success means the pipeline has already arrived.
    EXPECT_EQ(gst_element_get_state(GST_ELEMENT(PipelineOf(graph.Graph())), &state, &pending, 0),
              GST_STATE_CHANGE_SUCCESS);
    EXPECT_EQ(state, GST_STATE_PLAYING);
}

TEST_F(GraphRunTest, GraphStillOnItsWayToPlayingAnswersSFalse) {
    // A microphone that never delivers, and speakers whose own sink, inside their bin, holds
    // its change of state until the first sound: the graph is still on its way.
    ASSERT_NO_FATAL_FAILURE(
        Connect("launch appsrc is-live=true format=time caps=audio/x-raw,format=S16LE,layout=interleaved,rate=48000,"
                "channels=1",
                "record"));
    // Starts at a value other than the one expected, so that the S_FALSE below can only come from
    // Run.
    HRESULT hr = S_OK;
    std::string output = ConsoleTextOf([&] {
        hr = graph.Control()->Run();
        // The same graph, still on its way, is then handed to the program's own start. The
        // listening line alone shows that S_FALSE is treated there as a success.
        RunGraph(graph.Control());
    });
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(output, LISTENING);
}

TEST_F(GraphRunTest, FilterJoinedToNothingStaysStoppedAndTheRestRuns) {
    struct {
        const char* title;
        const char* deviceClass;
        const char* element;
        const CLSID* category;
    } cases[] = {
        {"a microphone alone", "Audio/Source", "tone", &CLSID_AudioInputDeviceCategory},
        {"speakers alone", "Audio/Sink", "record", &CLSID_AudioRendererCategory},
    };
    for (const auto& alone : cases) {
        SCOPED_TRACE(alone.title);
        ScriptedGraph fresh;
        fresh.Devices().Write(DeviceLine(alone.deviceClass, "Device", alone.element));
        ComPtr<IBaseFilter> device = fresh.Filter(*alone.category);
        ASSERT_TRUE(device);
        // Speakers with no microphone would never get the first sound that their sink waits for,
        // so a start that included them would not be done at once. The time limit shows that
        // nothing waited.
        auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(fresh.Control()->Run(), S_OK);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        GstState state = GST_STATE_VOID_PENDING;
        // The filter's own bin is asked, since the S_OK of the graph does not tell whether the
        // lone device was started or left out.
        gst_element_get_state(GST_ELEMENT(OwnFilter(device.get())->Bin()), &state, nullptr, 0);
        EXPECT_EQ(state, GST_STATE_NULL);
    }
}

TEST_F(GraphRunTest, GraphWhoseDeviceCannotStartGivesAFailureAndNoSuccessLine) {
    // The first two devices fail on their files: "/" is a directory and cannot be opened for
    // writing, and the microphone's path does not exist. An unreachable sound server has a result
    // of its own, so the user is told something different.
    struct {
        const char* title;
        std::string captureElement;
        std::string renderElement;
        HRESULT expected;
    } cases[] = {
        {"speakers that cannot be opened", "tone", "launch filesink location=/", E_DEVICE_NOT_CONNECTED},
        {"a microphone that is not there", "launch filesrc location=/nonexistent/mic", "record",
         E_DEVICE_NOT_CONNECTED},
        {"no sound server to reach", "launch pulsesrc server=unix:/nonexistent/native", "record",
         VFW_E_NO_AUDIO_HARDWARE},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.title);
        ScriptedGraph fresh;
        fresh.Devices().Write(DeviceLine("Audio/Source", "Mic", broken.captureElement) +
                              DeviceLine("Audio/Sink", "Speakers", broken.renderElement));
        ComPtr<IBaseFilter> mic = fresh.Filter(CLSID_AudioInputDeviceCategory);
        ComPtr<IBaseFilter> speakers = fresh.Filter(CLSID_AudioRendererCategory);
        ASSERT_TRUE(mic && speakers);
        ASSERT_TRUE(ScriptedGraph::Connect(mic.get(), speakers.get()));
        // In place before the graph is run, so that the box shown on failure is recorded.
        test_support::RecordedBoxes boxes;

        std::string output = ConsoleTextOf([&] { RunGraph(fresh.Control()); });

        // The listening line must not appear when the start has failed.
        EXPECT_EQ(output, "");
        // This must stop the case when it fails, because the next line indexes the first box.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, TextOf(broken.expected));
        // The devices are let go at once.
        GstState state = GST_STATE_VOID_PENDING;
        // Read while the test still holds the graph and both filters, so it is the failed start,
        // and not their release, that brought the pipeline down.
        gst_element_get_state(GST_ELEMENT(PipelineOf(fresh.Graph())), &state, nullptr, 0);
        EXPECT_EQ(state, GST_STATE_NULL);
    }
}

TEST_F(GraphRunTest, NothingPilesUpOnTheBusWhileTheGraphPlays) {
    ASSERT_NO_FATAL_FAILURE(Connect("tone frequency=1000", "record"));
    ASSERT_EQ(graph.Control()->Run(), S_OK);
    Play(std::chrono::milliseconds(500));
    // The bus comes with a reference of its own, given back below. After half a second of playing,
    // a message that nobody took off would still be waiting here.
    GstBus* bus = gst_pipeline_get_bus(PipelineOf(graph.Graph()));
    EXPECT_FALSE(gst_bus_have_pending(bus));
    gst_object_unref(bus);
}

TEST_F(GraphRunTest, TheSoundReachesTheRenderDeviceOnARealTimeThread) {
    SKIP_UNLESS_THE_MACHINE_GRANTS_REALTIME();
    ASSERT_NO_FATAL_FAILURE(Connect("tone frequency=1000", "record"));
    GstElement* device = ElementMadeBy(render.get(), "filesink");
    ASSERT_NE(device, nullptr);
    // No scheduling policy has the value -1, so if no buffer arrives the comparison at the end
    // fails.
    std::atomic<int> policy{-1};
    GstPad* pad = gst_element_get_static_pad(device, "sink");
    // A buffer probe runs on the thread that pushes the buffer, which is the thread to be asked
    // about. It is set before the start so that it meets the first buffer.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer seen) {
            // Zero means the calling thread. The kernel may report SCHED_RESET_ON_FORK joined to
            // the policy, so that bit is masked off before SCHED_RR is compared.
            static_cast<std::atomic<int>*>(seen)->store(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK);
            // One buffer answers the question, so the probe takes itself off.
            return GST_PAD_PROBE_REMOVE;
        },
        &policy, nullptr);
    // The element keeps its pad, and the probe with it, so only our own reference goes.
    gst_object_unref(pad);
    ASSERT_EQ(graph.Control()->Run(), S_OK);
    Play(std::chrono::milliseconds(300));
    EXPECT_EQ(policy.load(), SCHED_RR);
}

TEST_F(GraphRunTest, LettingGoInTheProgramsOrderStopsTheSoundAndFreesEveryElement) {
    ASSERT_NO_FATAL_FAILURE(Connect("tone frequency=1000", "record"));
    bool freed[2] = {false, false};
    // These pointers are borrowed. Holding references here would keep the elements alive and spoil
    // what the test is about.
    GstElement* devices[2] = {ElementMadeBy(capture.get(), "audiotestsrc"), ElementMadeBy(render.get(), "filesink")};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(devices[i], nullptr);
        // A weak reference does not keep the element alive; it only sets the flag when the element
        // is disposed of.
        g_object_weak_ref(G_OBJECT(devices[i]), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; },
                          &freed[i]);
    }
    ASSERT_EQ(graph.Control()->Run(), S_OK);
    Play(std::chrono::milliseconds(300));

    // The program's order: the run control, the graph, then each route's filter.
    graph.ReleaseGraph();
    // The length once the graph is gone, against which the end of the test checks that nothing
    // more was written.
    size_t recorded = test_support::ReadSamples(Recording()).size();
    EXPECT_GT(recorded, 0u);
    // The filters still hold their elements after the graph has gone; only dropping the filters
    // frees them.
    EXPECT_FALSE(freed[0] || freed[1]);
    capture = ComPtr<IBaseFilter>();
    render = ComPtr<IBaseFilter>();
    EXPECT_TRUE(freed[0]);
    EXPECT_TRUE(freed[1]);
    // Time for a stream still running to add to the recording and so be noticed.
    Play(std::chrono::milliseconds(200));
    EXPECT_EQ(test_support::ReadSamples(Recording()).size(), recorded);
}

}  // namespace
