#include "streaming/render_opening.h"

#include <gtest/gtest.h>

#include "gst/gst_holders.h"

namespace {

// A render device stand-in fed by hand from a pad of the test's own, so that each event and
// block arrives exactly when the case says.
class RenderOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        warnings_ = g_log_set_handler("GStreamer", G_LOG_LEVEL_WARNING, CountMisordering, &misorderings_);
        device_.reset(GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("fakesink", nullptr))));
        ASSERT_TRUE(device_);
        g_object_set(device_.get(), "sync", FALSE, "async", FALSE, "enable-last-sample", TRUE, nullptr);
        OpenRenderDeviceWithFirstSound(device_.get());
        devicePad_.reset(gst_element_get_static_pad(device_.get(), "sink"));
        feed_.reset(GST_PAD(gst_object_ref_sink(gst_pad_new("feed", GST_PAD_SRC))));
        gst_pad_set_active(feed_.get(), TRUE);
        ASSERT_EQ(gst_pad_link(feed_.get(), devicePad_.get()), GST_PAD_LINK_OK);
        ASSERT_NE(gst_element_set_state(device_.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        gst_pad_push_event(feed_.get(), gst_event_new_stream_start("render-opening"));
    }

    void TearDown() override {
        g_log_remove_handler("GStreamer", warnings_);
        gst_element_set_state(device_.get(), GST_STATE_NULL);
        gst_pad_set_active(feed_.get(), FALSE);
    }

    void StateFormat(int rate) {
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                            "interleaved", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, 2, nullptr);
        EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_caps(caps)));
        gst_caps_unref(caps);
    }

    void StartSegment() {
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_segment(&segment)));
    }

    // A block whose bytes all hold its mark, so that the device's last block tells which it was.
    GstFlowReturn PlayBlock(guint8 mark = 0) {
        GstBuffer* block = gst_buffer_new_allocate(nullptr, 400, nullptr);
        gst_buffer_memset(block, 0, mark, 400);
        return gst_pad_push(feed_.get(), block);
    }

    // The rate of the format the device was opened with; 0 while it has none.
    int DeviceRate() const {
        GstCaps* caps = gst_pad_get_current_caps(devicePad_.get());
        if (!caps) return 0;
        int rate = 0;
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate);
        gst_caps_unref(caps);
        return rate;
    }

    bool HasStickyEvent(GstEventType type) const {
        GstEvent* event = gst_pad_get_sticky_event(devicePad_.get(), type, 0);
        if (!event) return false;
        gst_event_unref(event);
        return true;
    }

    // The mark of the last block the device played; -1 while it has played none.
    int LastPlayedMark() const {
        GstSample* sample = nullptr;
        g_object_get(device_.get(), "last-sample", &sample, nullptr);
        if (!sample) return -1;
        guint8 mark = 0;
        gst_buffer_extract(gst_sample_get_buffer(sample), 0, &mark, 1);
        gst_sample_unref(sample);
        return mark;
    }

    static void CountMisordering(const gchar*, GLogLevelFlags, const gchar* message, gpointer count) {
        if (g_strstr_len(message, -1, "misordering")) ++*static_cast<unsigned*>(count);
    }

    guint warnings_ = 0;
    unsigned misorderings_ = 0;
    GstHolder<GstElement> device_;
    GstHolder<GstPad> devicePad_;
    GstHolder<GstPad> feed_;
};

// The block that opened the device is let go, for the blocks behind it may have been let go
// while the device opened; the sound starts whole with the next.
TEST_F(RenderOpeningTest, FormatWaitsForTheFirstBlockAndGoesInJustAheadOfIt) {
    StateFormat(44100);
    StartSegment();
    EXPECT_EQ(DeviceRate(), 0);
    EXPECT_EQ(PlayBlock(1), GST_FLOW_OK);
    EXPECT_EQ(DeviceRate(), 44100);
    EXPECT_EQ(LastPlayedMark(), -1);
    EXPECT_EQ(PlayBlock(2), GST_FLOW_OK);
    EXPECT_EQ(PlayBlock(3), GST_FLOW_OK);
    EXPECT_EQ(LastPlayedMark(), 3);
}

// The segment waits behind the format, so that the device's pad gets the two in their order
// (a segment before its format is misordered, and GStreamer warns of it on standard error).
TEST_F(RenderOpeningTest, SegmentWaitsBehindTheFormatAndGoesInAfterIt) {
    StateFormat(48000);
    StartSegment();
    EXPECT_FALSE(HasStickyEvent(GST_EVENT_SEGMENT));
    EXPECT_EQ(PlayBlock(), GST_FLOW_OK);
    EXPECT_EQ(DeviceRate(), 48000);
    EXPECT_TRUE(HasStickyEvent(GST_EVENT_SEGMENT));
    EXPECT_EQ(misorderings_, 0u);
}

// A flush before any sound leaves the format waiting: the first block after it still opens
// the device.
TEST_F(RenderOpeningTest, FlushBeforeAnySoundKeepsTheFormatForTheFirstBlock) {
    StateFormat(48000);
    StartSegment();
    EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_flush_start()));
    EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_flush_stop(TRUE)));
    StartSegment();
    EXPECT_EQ(PlayBlock(), GST_FLOW_OK);
    EXPECT_EQ(DeviceRate(), 48000);
    EXPECT_EQ(misorderings_, 0u);
}

TEST_F(RenderOpeningTest, FormatRestatedBeforeAnySoundOpensTheDeviceWithTheLatest) {
    StateFormat(44100);
    StateFormat(48000);
    StartSegment();
    EXPECT_EQ(PlayBlock(), GST_FLOW_OK);
    EXPECT_EQ(DeviceRate(), 48000);
}

TEST_F(RenderOpeningTest, FormatChangedWhileSoundFlowsTakesEffectWithTheNextBlock) {
    StateFormat(44100);
    StartSegment();
    EXPECT_EQ(PlayBlock(1), GST_FLOW_OK);
    EXPECT_EQ(PlayBlock(2), GST_FLOW_OK);
    StateFormat(48000);
    EXPECT_EQ(DeviceRate(), 44100);
    EXPECT_EQ(LastPlayedMark(), 2);
    EXPECT_EQ(PlayBlock(3), GST_FLOW_OK);
    EXPECT_EQ(DeviceRate(), 48000);
    EXPECT_EQ(PlayBlock(4), GST_FLOW_OK);
    EXPECT_EQ(LastPlayedMark(), 4);
}

}  // namespace
