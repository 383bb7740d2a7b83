#include "streaming/block_in_hand.h"

#include <gtest/gtest.h>

#include <vector>

#include "gst/gst_holders.h"

namespace {

// What the device was handed, block by block: each block's length and first byte.
struct Handed {
    gsize size;
    int firstByte;
};

// A render device stand-in fed by hand from a pad of the test's own, which keeps each block
// it is handed.
class BlockInHandTest : public ::testing::Test {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        device_.reset(GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("fakesink", nullptr))));
        ASSERT_TRUE(device_);
        g_object_set(device_.get(), "sync", FALSE, "async", FALSE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(device_.get(), "handoff", G_CALLBACK(KeepHanded), &handed_);
        KeepBlockInHand(device_.get());
        GstHolder<GstPad> devicePad(gst_element_get_static_pad(device_.get(), "sink"));
        feed_.reset(GST_PAD(gst_object_ref_sink(gst_pad_new("feed", GST_PAD_SRC))));
        gst_pad_set_active(feed_.get(), TRUE);
        ASSERT_EQ(gst_pad_link(feed_.get(), devicePad.get()), GST_PAD_LINK_OK);
        ASSERT_NE(gst_element_set_state(device_.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    }

    void TearDown() override {
        gst_element_set_state(device_.get(), GST_STATE_NULL);
        gst_pad_set_active(feed_.get(), FALSE);
    }

    // A stream begins: its start, its format and its segment.
    void StartStream(const char* format) {
        EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_stream_start("block-in-hand")));
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, format, "layout", G_TYPE_STRING,
                                            "interleaved", "rate", G_TYPE_INT, 48000, "channels", G_TYPE_INT, 2, nullptr);
        EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_caps(caps)));
        gst_caps_unref(caps);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_segment(&segment)));
    }

    // A block whose bytes all hold its mark.
    GstFlowReturn PlayBlock(guint8 mark, gsize size = 1024) {
        GstBuffer* block = gst_buffer_new_allocate(nullptr, size, nullptr);
        gst_buffer_memset(block, 0, mark, size);
        return gst_pad_push(feed_.get(), block);
    }

    static void KeepHanded(GstElement*, GstBuffer* block, GstPad*, gpointer data) {
        guint8 first = 0;
        gst_buffer_extract(block, 0, &first, 1);
        static_cast<std::vector<Handed>*>(data)->push_back({gst_buffer_get_size(block), first});
    }

    std::vector<Handed> handed_;
    GstHolder<GstElement> device_;
    GstHolder<GstPad> feed_;
};

// The silence is the format's own (unsigned samples are silent at half their range), and as
// long as the stream's first block, so that it holds the device's cycle.
TEST_F(BlockInHandTest, SilenceOfTheStreamsFormatGoesInAheadOfItsFirstBlockOnly) {
    struct Case {
        const char* format;
        int silentByte;
    };
    for (const Case& c : {Case{"S16LE", 0x00}, Case{"F32LE", 0x00}, Case{"U8", 0x80}}) {
        SCOPED_TRACE(c.format);
        handed_.clear();
        StartStream(c.format);
        EXPECT_EQ(PlayBlock(7, 1024), GST_FLOW_OK);
        EXPECT_EQ(PlayBlock(8, 1024), GST_FLOW_OK);
        ASSERT_EQ(handed_.size(), 3u);
        EXPECT_EQ(handed_[0].size, 1024u);
        EXPECT_EQ(handed_[0].firstByte, c.silentByte);
        EXPECT_EQ(handed_[1].firstByte, 7);
        EXPECT_EQ(handed_[2].firstByte, 8);
    }
}

// A stream started again (after a fault the pipeline starts from the beginning) has nothing in
// hand, like the first.
TEST_F(BlockInHandTest, EachStreamStartedAgainGetsItsOwnBlockOfSilence) {
    StartStream("S16LE");
    EXPECT_EQ(PlayBlock(1, 512), GST_FLOW_OK);
    EXPECT_EQ(PlayBlock(2, 512), GST_FLOW_OK);
    StartStream("S16LE");
    EXPECT_EQ(PlayBlock(3, 256), GST_FLOW_OK);
    ASSERT_EQ(handed_.size(), 5u);
    std::vector<int> marks;
    for (const Handed& block : handed_) marks.push_back(block.firstByte);
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 2, 0, 3}));
    EXPECT_EQ(handed_[3].size, 256u);
}

// Without an audio format there is no silence to give: the block goes in alone.
TEST_F(BlockInHandTest, BlockWithoutAnAudioFormatGoesInAlone) {
    EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_stream_start("block-in-hand")));
    GstCaps* caps = gst_caps_new_empty_simple("application/octet-stream");
    EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_caps(caps)));
    gst_caps_unref(caps);
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    EXPECT_TRUE(gst_pad_push_event(feed_.get(), gst_event_new_segment(&segment)));
    EXPECT_EQ(PlayBlock(5), GST_FLOW_OK);
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].firstByte, 5);
}

}  // namespace
