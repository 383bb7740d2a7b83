// Whether a device's stream still gives sound: a source that gave its blocks and then none has
// ended once the limit is past, and not before it gave any or after it is forgotten.
#include "recovery/stream_flow.h"

#include <gtest/gtest.h>

#include "gst/gst_holders.h"
#include "gst/gstreamer_runtime.h"
#include "result_codes.h"

namespace {

// In microseconds, the unit of g_get_monotonic_time, so the two can be added.
const gint64 SECOND_US = G_USEC_PER_SEC;

class StreamFlowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartGStreamer(), S_OK);
        // The parsed pipeline comes with a floating reference, which is sunk so that the holder
        // owns it. Three buffers make the source end by itself, and sync=false keeps the sink from
        // waiting on the clock.
        pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_parse_launch(
            "audiotestsrc name=source num-buffers=3 samplesperbuffer=240 ! fakesink sync=false", nullptr))));
        ASSERT_TRUE(pipeline_);
        source_.reset(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "source"));
        ASSERT_TRUE(source_);
    }

    void TearDown() override {
        // An element must be back in the NULL state before its last reference goes.
        if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }

    // Plays the source's blocks to their end.
    void GiveAllBlocks() {
        ASSERT_NE(gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        GstHolder<GstBus> bus(gst_element_get_bus(pipeline_.get()));
        // Errors are waited for too, so a broken pipeline fails the type check below at once
        // instead of using up the ten seconds.
        GstMessage* end = gst_bus_timed_pop_filtered(bus.get(), 10 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
        gst_message_unref(end);
    }

    GstHolder<GstElement> pipeline_;
    GstHolder<GstElement> source_;
};

TEST_F(StreamFlowTest, AStreamThatGaveSoundHasEndedOnlyOnceTheLimitIsPast) {
    WatchStreamFlow(source_.get());
    GiveAllBlocks();
    // Read after the last block has come. The later times are passed in rather than slept through,
    // and they place the limit between about half a second and two seconds.
    gint64 now = g_get_monotonic_time();
    EXPECT_FALSE(StreamFlowEnded(source_.get(), now));
    EXPECT_FALSE(StreamFlowEnded(source_.get(), now + SECOND_US / 2));
    EXPECT_TRUE(StreamFlowEnded(source_.get(), now + 2 * SECOND_US));
}

TEST_F(StreamFlowTest, NoStreamHasEndedBeforeItsFirstBlockOrUnwatchedOrForgotten) {
    // Taken before the blocks play, yet so far ahead that the wait of at most ten seconds in
    // GiveAllBlocks leaves it well past the limit. Each false below therefore comes from the
    // stream's state, not from too little time.
    gint64 later = g_get_monotonic_time() + 60 * SECOND_US;
    EXPECT_FALSE(StreamFlowEnded(source_.get(), later)) << "unwatched";
    WatchStreamFlow(source_.get());
    EXPECT_FALSE(StreamFlowEnded(source_.get(), later)) << "no block yet";
    GiveAllBlocks();
    ForgetStreamFlow(source_.get());
    EXPECT_FALSE(StreamFlowEnded(source_.get(), later)) << "forgotten";
}

}  // namespace
