/*
 * Checks the script format at two levels. The first tests feed single lines to ParseDeviceLine and
 * look only at the entry and the error text. The DeviceElementTest ones go on to build a GStreamer
 * element from the parsed description, then ask it for its caps or run it in a pipeline and
 * measure the file it wrote. No script file or device provider is involved.
 */
#include "device_script.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// For an invalid line only the refusal is checked, so its last two flags have no effect. named and
// creatable tell whether the entry should hold a display name and a launch description.
struct LineCase {
    const char* line;
    bool valid;
    bool named;
    bool creatable;
};

TEST(DeviceScriptTest, ParsesLinesOfEachKindAndRefusesMalformedOnes) {
    const LineCase cases[] = {
        {"Audio/Source\tMic\ttone", true, true, true},
        {"Audio/Source\tMic\ttone frequency=1000 channels=1 rate=16000 volume=0.5", true, true, true},
        {"Audio/Sink\tSpeakers\trecord file=/tmp/x.raw channels=1", true, true, true},
        {"Audio/Sink\tSpeakers\tlaunch fakesink sync=true", true, true, true},
        {"Audio/Sink\tSpeakers\tbroken", true, true, false},
        {"Audio/Source\t\ttone", true, false, true},
        {"Audio/Source\tMic", false, false, false},
        {"\tMic\ttone", false, false, false},
        {"Audio/Source\tMic\tsine", false, false, false},
        {"Audio/Source\tMic\ttone frequency=high", false, false, false},
        {"Audio/Source\tMic\ttone pitch=3", false, false, false},
        {"Audio/Source\tMic\tbroken now", false, false, false},
        {"Audio/Source\tMic\tlaunch", false, false, false},
        {"Audio/Source\tMic\ttone\tnode.name=mic media.class=Audio/Source", true, true, true},
        {"Audio/Source\tMic\ttone\tnode.name", false, false, false},
        {"Audio/Source\tMic\ttone\tnode.name=mic\tmore", false, false, false},
    };
    for (const LineCase& lineCase : cases) {
        SCOPED_TRACE(lineCase.line);
        DeviceScriptEntry entry;
        std::string error;
        bool parsed = ParseDeviceLine(lineCase.line, &entry, &error);
        EXPECT_EQ(parsed, lineCase.valid);
        // Holds in both directions: a refusal has to give a reason, and a success must not touch
        // error. That is why entry and error are made anew for each case.
        EXPECT_EQ(error.empty(), lineCase.valid);
        if (!parsed) continue;
        EXPECT_EQ(entry.displayName.has_value(), lineCase.named);
        EXPECT_EQ(entry.launchDescription.has_value(), lineCase.creatable);
    }
}

TEST(DeviceScriptTest, NameEscapesGiveTheBytesALineCannotHold) {
    DeviceScriptEntry entry;
    std::string error;
    ASSERT_TRUE(ParseDeviceLine("Audio/Source\ta\\nb\\tc\\\\d\\r\\xFFe\\x4a\ttone", &entry, &error)) << error;
    // The literal is split after \xFF because the compiler would otherwise read the following e as
    // one more hex digit of the same escape.
    EXPECT_EQ(*entry.displayName, "a\nb\tc\\d\r\xFF" "eJ");
    // An unknown escape letter, a \x with one digit instead of two, and a backslash with nothing
    // after it.
    for (const char* bad : {"Audio/Source\ta\\q\ttone", "Audio/Source\ta\\x4\ttone", "Audio/Source\ta\\\ttone"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseDeviceLine(bad, &entry, &error));
    }
}

class DeviceElementTest : public testing::Test {
protected:
    void SetUp() override { gst_init(nullptr, nullptr); }

    // Takes the element field alone and adds a class and a name to make a full line. The field has
    // to be one that yields a description, so not "broken". The bin is returned with a floating
    // reference, which the caller hands to a pipeline or sinks itself.
    static GstElement* ElementFor(const std::string& elementField) {
        DeviceScriptEntry entry;
        std::string error;
        EXPECT_TRUE(ParseDeviceLine("Audio/Any\tDevice\t" + elementField, &entry, &error)) << error;
        GError* parseError = nullptr;
        // TRUE makes ghost pads of the unlinked pads, so the bin can be linked or queried like a
        // single element.
        GstElement* element = gst_parse_bin_from_description(entry.launchDescription->c_str(), TRUE, &parseError);
        EXPECT_NE(element, nullptr) << (parseError ? parseError->message : "");
        g_clear_error(&parseError);
        return element;
    }

    // Plays the chain to its end; false when it failed or did not end in time.
    static bool PlayToEnd(GstElement* source, GstElement* sink) {
        GstElement* pipeline = gst_pipeline_new(nullptr);
        // The pipeline takes over the floating references of both elements, so releasing it below
        // frees them too and callers must not use them afterwards.
        gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
        bool ended = gst_element_link(source, sink) &&
                     gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
        if (ended) {
            GstBus* bus = gst_element_get_bus(pipeline);
            GstMessage* message = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                             GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
            // No message within 30 seconds gives null, which counts as not ended, just like an
            // error.
            ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
            if (message) gst_message_unref(message);
            gst_object_unref(bus);
        }
        // Elements have to be back in the NULL state before their last reference goes; this also
        // runs when linking or starting failed.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return ended;
    }
};

TEST_F(DeviceElementTest, ToneGivesTheRateAndChannelsAsked) {
    GstElement* tone = ElementFor("tone frequency=1000 channels=1 rate=16000");
    ASSERT_NE(tone, nullptr);
    GstPad* pad = gst_element_get_static_pad(tone, "src");
    ASSERT_NE(pad, nullptr);
    // Asked without starting anything: the capsfilter inside the description already limits what
    // the pad can offer to the rate and channels given.
    GstCaps* caps = gst_pad_query_caps(pad, nullptr);
    GstStructure* format = gst_caps_get_structure(caps, 0);
    int rate = 0, channels = 0;
    EXPECT_TRUE(gst_structure_get_int(format, "rate", &rate));
    EXPECT_TRUE(gst_structure_get_int(format, "channels", &channels));
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(channels, 1);
    gst_caps_unref(caps);
    gst_object_unref(pad);
    // The element never joined a pipeline, so its reference is still floating; sinking it first
    // makes the unref the one that frees it.
    gst_object_unref(gst_object_ref_sink(tone));
}

TEST_F(DeviceElementTest, RecordWritesWhatItIsGivenAsInterleavedS16) {
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // X characters.
    char directory[] = "/tmp/ap-record-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string file = std::string(directory) + "/recorded.raw";
    GstElement* record = ElementFor("record file=" + file + " channels=2 rate=48000");
    ASSERT_NE(record, nullptr);
    // 10 ms buffers of mono 16 kHz floats, to be converted on the way in.
    GstElement* source = gst_parse_bin_from_description(
        "audiotestsrc num-buffers=5 samplesperbuffer=160 ! audio/x-raw,format=F32LE,rate=16000,channels=1 "
        "! audioconvert ! audioresample",
        TRUE, nullptr);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(PlayToEnd(source, record));

    // The source makes 5 buffers of 160 samples, 800 in all, which is 50 ms at 16 kHz. That
    // becomes 2400 frames at 48 kHz, or 9600 bytes, and the tolerance of 64 bytes is 16 frames.
    struct stat status = {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // 50 ms at 48 kHz, two channels of two bytes; resampling may round at the edges.
    EXPECT_NEAR(static_cast<double>(status.st_size), 50 * 48 * 2 * 2, 64);
    // The file goes first, since rmdir removes only an empty directory.
    unlink(file.c_str());
    rmdir(directory);
}

}  // namespace
