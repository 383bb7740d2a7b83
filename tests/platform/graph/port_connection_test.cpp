// Pins of two PipeWire nodes, as a private PipeWire desktop lists them: they connect as links
// between the nodes' ports, channel by channel, which the graph's end removes; devices that are
// not such nodes, or a PipeWire that does not answer, leave the pads to be linked as before.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected_console_text.h"
#include "graph/device_filter.h"
#include "private_pipewire.h"
#include "scripted_graph.h"
#include "subprocess.h"
#include "tone_analysis.h"

namespace {

using test_support::DeviceLine;
using Links = std::vector<std::string>;

// The standard devices, a mono microphone and a mono speaker beside them.
std::string Devices() {
    // The standard devices come first because the mono microphone is made from feed.monitor, which
    // must exist when its module loads.
    return test_support::PrivateSoundServer::StandardDevices() +
           "load-module module-remap-source source_name=monomic master=feed.monitor channels=1 channel_map=mono "
           "source_properties=device.description=MonoMic\n"
           "load-module module-null-sink sink_name=monospeaker channels=1 channel_map=mono "
           "sink_properties=device.description=MonoSpeaker\n";
}

const std::u16string FRONT_MIC = u"Front Mic (IDT High Definition Audio CODEC)";
const std::u16string SPEAKERS = u"Speakers/HP (IDT High Definition Audio CODEC)";

// The pointer is borrowed from the caller's filter: the reference that QueryInterface adds is
// released before returning.
DeviceFilter* OwnFilter(IBaseFilter* filter) {
    DeviceFilter* own = nullptr;
    EXPECT_EQ(filter->QueryInterface(IID_DeviceFilter, reinterpret_cast<void**>(&own)), S_OK);
    if (own) own->Release();
    return own;
}

// What is in after and not in before.
Links Added(Links before, Links after) {
    // std::set_difference needs both ranges sorted. The lists are passed by value, so the caller's
    // keep their order, while the result comes out sorted. Repeats count: a link once in before
    // and twice in after is given once.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    Links added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    return added;
}

class PortConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        // The environment is set before the graph is made, so that whatever the graph starts finds
        // this server and the providers named here.
        server_.ApplyEnvironment();
        // The desktop's devices through PipeWire's PulseAudio server, beside the scripted ones.
        setenv("AUDIO_TEST_SHOWN_PROVIDERS", "pulsedeviceprovider", 1);
        graph_ = std::make_unique<ScriptedGraph>();
        // The server may have links of its own, such as those of its remapped devices. The tests
        // therefore look only at what was added to this list.
        before_ = server_.Links();
    }

    // Lets go of everything the program holds, in its order.
    void Release(ComPtr<IBaseFilter>* capture, ComPtr<IBaseFilter>* render) {
        // The graph goes first and the filters after it. They are passed by pointer so that the
        // test's own variables are emptied and no reference stays behind.
        graph_->ReleaseGraph();
        *capture = ComPtr<IBaseFilter>();
        *render = ComPtr<IBaseFilter>();
    }

    // Declared before the graph so as to be destroyed after it: the server is still there when the
    // graph goes.
    test_support::PrivatePipeWire server_{Devices()};
    std::unique_ptr<ScriptedGraph> graph_;
    Links before_;
};

TEST_F(PortConnectionTest, PinsOfTwoNodesConnectAsLinksChannelByChannelAndTheGraphsEndRemovesThem) {
    // One microphone channel feeds both speakers through two links, while a single speaker takes
    // only the left channel of a stereo microphone. A monitor's ports belong to the sink's own
    // node, under the name "monitor".
    const struct {
        const char* title;
        std::u16string capture;
        std::u16string render;
        Links links;
    } cases[] = {
        {"stereo to stereo", FRONT_MIC, SPEAKERS,
         {"frontmic:capture_FL -> speakers:playback_FL", "frontmic:capture_FR -> speakers:playback_FR"}},
        {"a mono microphone to both speakers", u"MonoMic", SPEAKERS,
         {"monomic:capture_MONO -> speakers:playback_FL", "monomic:capture_MONO -> speakers:playback_FR"}},
        {"stereo to one speaker", FRONT_MIC, u"MonoSpeaker", {"frontmic:capture_FL -> monospeaker:playback_MONO"}},
        {"a sink's monitor as the microphone", u"Monitor of MonoSpeaker", SPEAKERS,
         {"monospeaker:monitor_MONO -> speakers:playback_FL", "monospeaker:monitor_MONO -> speakers:playback_FR"}},
    };
    for (const auto& joined : cases) {
        SCOPED_TRACE(joined.title);
        // A new graph for each case, in place of the one from SetUp or from the case before.
        graph_ = std::make_unique<ScriptedGraph>();
        ComPtr<IBaseFilter> capture = graph_->FilterNamed(CLSID_AudioInputDeviceCategory, joined.capture);
        ComPtr<IBaseFilter> render = graph_->FilterNamed(CLSID_AudioRendererCategory, joined.render);
        ASSERT_TRUE(capture && render);
        ASSERT_TRUE(ScriptedGraph::Connect(capture.get(), render.get()));
        // The pins are connected although their pads are not: this sound will go from node to node
        // and not through the pipeline.
        EXPECT_FALSE(gst_pad_is_linked(OwnFilter(capture.get())->Pad()));

        ASSERT_EQ(graph_->Control()->Run(), S_OK);
        // Sorted to match the order in which Added gives its result. The lists must be equal, so
        // one link too many fails as surely as one missing.
        Links links = joined.links;
        std::sort(links.begin(), links.end());
        EXPECT_EQ(Added(before_, server_.Links()), links);

        Release(&capture, &render);
        // Nothing may be left beyond the links that were there before the first case.
        EXPECT_EQ(Added(before_, server_.Links()), Links());
    }
}

TEST_F(PortConnectionTest, ConnectedPinsAnswerThatTheyAreAndRunningAgainAnswersAtOnce) {
    ComPtr<IBaseFilter> capture = graph_->FilterNamed(CLSID_AudioInputDeviceCategory, FRONT_MIC);
    ComPtr<IBaseFilter> render = graph_->FilterNamed(CLSID_AudioRendererCategory, SPEAKERS);
    ASSERT_TRUE(capture && render);
    ComPtr<IPin> output = ScriptedGraph::Pin(capture.get(), CAPTURE_PIN);
    ComPtr<IPin> input = ScriptedGraph::Pin(render.get(), RENDER_PIN);
    ASSERT_EQ(output->Connect(input.get(), nullptr), S_OK);
    // Connected pins must refuse a second connection even where the connection is one of nodes,
    // with no linked pads to tell it by.
    EXPECT_EQ(output->Connect(input.get(), nullptr), VFW_E_ALREADY_CONNECTED);
    ASSERT_EQ(graph_->Control()->Run(), S_OK);
    Links links = server_.Links();
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(graph_->Control()->Run(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    // The second Run neither adds a link nor replaces one: the whole listing is as it was after
    // the first.
    EXPECT_EQ(server_.Links(), links);
    // The pins are let go first, so that the test holds nothing of the filters beyond what Release
    // then drops.
    output = ComPtr<IPin>();
    input = ComPtr<IPin>();
    Release(&capture, &render);
}

TEST_F(PortConnectionTest, ANodeGoneBeforeTheStartFailsItAndLeavesNoLink) {
    ComPtr<IBaseFilter> capture = graph_->FilterNamed(CLSID_AudioInputDeviceCategory, FRONT_MIC);
    ComPtr<IBaseFilter> render = graph_->FilterNamed(CLSID_AudioRendererCategory, SPEAKERS);
    ASSERT_TRUE(capture && render);
    ASSERT_TRUE(ScriptedGraph::Connect(capture.get(), render.get()));
    std::string modules;
    ASSERT_EQ(server_.Pactl({"list", "short", "modules"}, &modules), 0);
    // Steps back from the module's argument to the start of its line, then takes the text up to
    // the first tab, which is the module's index. From a line beginning "23", tab,
    // "module-remap-source" it takes "23". On the first line rfind finds no newline, and npos plus
    // one wraps to 0.
    size_t line = modules.rfind('\n', modules.find("source_name=frontmic")) + 1;
    ASSERT_EQ(server_.Pactl({"unload-module", modules.substr(line, modules.find('\t', line) - line)}), 0);
    // Starts with the text being looked for, so the loop asks at least once. It ends when no
    // output port of that node is listed, or after 100 tries.
    std::string ports = "frontmic:";
    for (int attempt = 0; attempt < 100 && ports.find("frontmic:") != std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        test_support::Run({"pw-link", "--output"}, server_.Environment(), &ports);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // The pins were connected while the node existed, so it is the start that must notice its
    // absence. Failing there must also leave no link half made.
    EXPECT_EQ(graph_->Control()->Run(), E_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(Added(before_, server_.Links()), Links());
    Release(&capture, &render);
}

// Scripted devices that say they are PipeWire nodes: their sound reaches the recording through
// the pads only where the links could not be made.
TEST_F(PortConnectionTest, DevicesThatAreNotNodesWithPortsOrWithoutPipeWireConnectByTheirPads) {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char empty[] = "/tmp/ap-no-pipewire-XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    const struct {
        const char* title;
        const char* microphone;
        const char* speakers;
        bool pipeWireAnswers;
    } cases[] = {
        {"nodes that PipeWire has not", "node.name=nowhere object.serial=1 media.class=Audio/Source",
         "node.name=nothing object.serial=2 media.class=Audio/Sink", true},
        {"nodes of the names but not the serials listed", "node.name=frontmic object.serial=1 media.class=Audio/Source",
         "node.name=speakers object.serial=2 media.class=Audio/Sink", true},
        {"no PipeWire to reach", "node.name=frontmic object.serial=1 media.class=Audio/Source",
         "node.name=speakers object.serial=2 media.class=Audio/Sink", false},
    };
    for (const auto& listed : cases) {
        SCOPED_TRACE(listed.title);
        // An empty directory has no PipeWire socket in it, so a connection from this process finds
        // no server. It is set before the graph is made.
        if (!listed.pipeWireAnswers) setenv("PIPEWIRE_RUNTIME_DIR", empty, 1);
        graph_ = std::make_unique<ScriptedGraph>();
        std::string recording = graph_->Devices().FileNamed("speakers.raw");
        graph_->Devices().Write(DeviceLine("Audio/Source", "Mic", "tone frequency=1000", listed.microphone) +
                                DeviceLine("Audio/Sink", "Speakers", "record file=" + recording, listed.speakers));
        ComPtr<IBaseFilter> capture = graph_->FilterNamed(CLSID_AudioInputDeviceCategory, u"Mic");
        ComPtr<IBaseFilter> render = graph_->FilterNamed(CLSID_AudioRendererCategory, u"Speakers");
        ASSERT_TRUE(capture && render);
        ASSERT_TRUE(ScriptedGraph::Connect(capture.get(), render.get()));
        // The opposite of the case of two real nodes: with no ports to join, the pads carry the
        // sound.
        EXPECT_TRUE(gst_pad_is_linked(OwnFilter(capture.get())->Pad()));
        ASSERT_EQ(graph_->Control()->Run(), S_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The graph is let go before the recording is read, so the file is complete by then.
        Release(&capture, &render);
        test_support::Samples heard = test_support::ReadSamples(recording);
        // An index short of the end means that a sound was found. An empty recording fails as
        // well, since 0 is not less than 0.
        EXPECT_LT(test_support::FirstSoundAt(heard, 1000), heard.size());
        // In the second case the names match real nodes and only the serials differ, so a match by
        // name alone would show up here as links from frontmic to speakers.
        EXPECT_EQ(Added(before_, server_.Links()), Links());
        // Applied again after every case, because the last one pointed PIPEWIRE_RUNTIME_DIR away
        // from this server.
        server_.ApplyEnvironment();
    }
    rmdir(empty);
}

}  // namespace
