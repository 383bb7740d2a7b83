#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "gst/gst_holders.h"
#include "streaming/streaming_settings.h"

namespace {

constexpr GstClockTime BLOCK = 5 * GST_MSECOND;

// The queue that follows the capture device, between a feed of the test's own and a stand-in
// for the render device that takes nothing until the case lets it: a render device that has
// stopped taking sound for a while.
class CaptureQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        queue_.reset(GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("queue", nullptr))));
        ASSERT_TRUE(queue_);
        ApplyCaptureQueueSettings(queue_.get());
        feed_.reset(GST_PAD(gst_object_ref_sink(gst_pad_new("feed", GST_PAD_SRC))));
        render_.reset(GST_PAD(gst_object_ref_sink(gst_pad_new("render", GST_PAD_SINK))));
        g_object_set_data(G_OBJECT(render_.get()), "test", this);
        gst_pad_set_chain_function_full(render_.get(), TakeBlock, nullptr, nullptr);
        gst_pad_set_event_function_full(render_.get(), TakeEvent, nullptr, nullptr);
        gst_pad_set_active(feed_.get(), TRUE);
        gst_pad_set_active(render_.get(), TRUE);
        GstHolder<GstPad> queueSink(gst_element_get_static_pad(queue_.get(), "sink"));
        GstHolder<GstPad> queueSource(gst_element_get_static_pad(queue_.get(), "src"));
        ASSERT_EQ(gst_pad_link(feed_.get(), queueSink.get()), GST_PAD_LINK_OK);
        ASSERT_EQ(gst_pad_link(queueSource.get(), render_.get()), GST_PAD_LINK_OK);
        ASSERT_NE(gst_element_set_state(queue_.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        gst_pad_push_event(feed_.get(), gst_event_new_stream_start("capture-queue"));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(feed_.get(), gst_event_new_segment(&segment));
    }

    void TearDown() override {
        LetRenderTake();
        gst_element_set_state(queue_.get(), GST_STATE_NULL);
        gst_pad_set_active(feed_.get(), FALSE);
        gst_pad_set_active(render_.get(), FALSE);
    }

    // One block of sound as the capture device stamps it.
    void Capture(int index) {
        GstBuffer* block = gst_buffer_new_allocate(nullptr, 880, nullptr);
        GST_BUFFER_PTS(block) = index * BLOCK;
        GST_BUFFER_DURATION(block) = BLOCK;
        EXPECT_EQ(gst_pad_push(feed_.get(), block), GST_FLOW_OK);
    }

    // Until the render device holds a block, the queue is still handing it over.
    void WaitUntilRenderHolds() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return holding_; });
    }

    void LetRenderTake() {
        std::lock_guard<std::mutex> lock(mutex_);
        taking_ = true;
        changed_.notify_all();
    }

    // The render device stops taking sound from the next block on, which it holds.
    void StopRenderTaking(int next) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taking_ = false;
            holding_ = false;
        }
        Capture(next);
        WaitUntilRenderHolds();
    }

    // The blocks from first to last arrive while the render device takes nothing; then it takes
    // sound again. The stamps it took after first, once it has taken last.
    std::vector<GstClockTime> TakenAfterAStop(int first, int last) {
        size_t before = TakenUpTo(static_cast<GstClockTime>(first - 1) * BLOCK).size();
        StopRenderTaking(first);
        for (int index = first + 1; index <= last; ++index) Capture(index);
        LetRenderTake();
        std::vector<GstClockTime> taken = TakenUpTo(static_cast<GstClockTime>(last) * BLOCK);
        return std::vector<GstClockTime>(taken.begin() + static_cast<std::ptrdiff_t>(before) + 1, taken.end());
    }

    void Restart() { gst_pad_push_event(feed_.get(), gst_event_new_stream_start("capture-queue-again")); }

    // How long the oldest block the render device took after the stop had waited behind the last.
    static GstClockTime LongestKept(const std::vector<GstClockTime>& taken) { return taken.back() - taken.front(); }

    // The stamps of the blocks the render device took, once it has taken the one stamped last.
    std::vector<GstClockTime> TakenUpTo(GstClockTime last) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !taken_.empty() && taken_.back() == last; });
        return taken_;
    }

    GstHolder<GstElement> queue_;
    GstHolder<GstPad> feed_;
    GstHolder<GstPad> render_;

private:
    static GstFlowReturn TakeBlock(GstPad* pad, GstObject*, GstBuffer* block) {
        auto* test = static_cast<CaptureQueueTest*>(g_object_get_data(G_OBJECT(pad), "test"));
        std::unique_lock<std::mutex> lock(test->mutex_);
        test->holding_ = true;
        test->changed_.notify_all();
        test->changed_.wait(lock, [test] { return test->taking_; });
        test->taken_.push_back(GST_BUFFER_PTS(block));
        test->changed_.notify_all();
        gst_buffer_unref(block);
        return GST_FLOW_OK;
    }

    static gboolean TakeEvent(GstPad*, GstObject*, GstEvent* event) {
        gst_event_unref(event);
        return TRUE;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool taking_ = false;
    std::vector<GstClockTime> taken_;
};

// A second of sound arrives while the render device takes nothing: the capture side never
// waits for it, and once it takes sound again it gets the newest, not what piled up.
TEST_F(CaptureQueueTest, RenderDeviceThatStopsTakingGetsOnlyTheNewestSoundAfter) {
    const int last = 200;
    Capture(0);
    WaitUntilRenderHolds();
    std::atomic<bool> captured{false};
    std::thread capture([&] {
        for (int index = 1; index <= last; ++index) Capture(index);
        captured = true;
    });
    for (int wait = 0; wait < 500 && !captured; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(captured) << "the capture side waited for the render device";
    LetRenderTake();
    capture.join();

    std::vector<GstClockTime> taken = TakenUpTo(last * BLOCK);
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken.front(), 0u);
    EXPECT_EQ(taken.back(), last * BLOCK);
    for (size_t index = 1; index < taken.size(); ++index) {
        EXPECT_LE(taken.back() - taken[index], 10 * GST_MSECOND) << "block " << taken[index] / BLOCK << " waited";
    }
}

// Once the sound has flowed for two seconds, a render device that takes nothing for a while
// (its sound server late) finds the last 40 ms waiting, not only the last 10; after a restart
// of the stream, while the render device opens again, only 10 ms wait once more.
TEST_F(CaptureQueueTest, OnceSoundFlowsTheQueueKeepsWhatTheRenderDeviceTookLateUntilARestart) {
    LetRenderTake();
    const int flowing = 2 * 1000 / 5;
    // Each block taken before the next comes, as the render device takes them while it plays.
    for (int index = 0; index < flowing; ++index) {
        Capture(index);
        TakenUpTo(static_cast<GstClockTime>(index) * BLOCK);
    }

    std::vector<GstClockTime> late = TakenAfterAStop(flowing, flowing + 200);
    EXPECT_GT(LongestKept(late), 30 * GST_MSECOND);
    EXPECT_LE(LongestKept(late), 40 * GST_MSECOND);

    Restart();
    std::vector<GstClockTime> opening = TakenAfterAStop(flowing + 201, flowing + 400);
    EXPECT_LE(LongestKept(opening), 10 * GST_MSECOND);
}

}  // namespace
