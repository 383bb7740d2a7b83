#include "streaming/block_in_hand.h"

#include <gst/audio/audio.h>

#include "gst/gst_holders.h"

namespace {

// Whether the next block to come starts a stream.
struct StreamStart {
    bool awaited = false;
};

void ForgetStreamStart(gpointer data) { delete static_cast<StreamStart*>(data); }

// A block as long as the one given, of the silence of the pad's format; none without an audio format.
GstBuffer* SilenceAsLongAs(GstPad* pad, GstBuffer* block) {
    GstCapsHolder caps(gst_pad_get_current_caps(pad));
    GstAudioInfo info;
    gsize size = gst_buffer_get_size(block);
    if (!caps || !gst_audio_info_from_caps(&info, caps.get()) || size == 0) return nullptr;
    GstBuffer* silence = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(silence, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(silence);
        return nullptr;
    }
    gst_audio_format_info_fill_silence(info.finfo, map.data, map.size);
    gst_buffer_unmap(silence, &map);
    return silence;
}

GstBuffer* FirstBlockOf(GstPadProbeInfo* info) {
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) return GST_PAD_PROBE_INFO_BUFFER(info);
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    return list && gst_buffer_list_length(list) > 0 ? gst_buffer_list_get(list, 0) : nullptr;
}

// The silence goes in on the device's pad just ahead of the block; it is untimed, so that the
// device plays it as it comes. Whether it played, the block's own flow tells.
GstPadProbeReturn PutSilenceAheadOfStream(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    StreamStart* start = static_cast<StreamStart*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_STREAM_START) start->awaited = true;
        return GST_PAD_PROBE_OK;
    }
    if (!start->awaited) return GST_PAD_PROBE_OK;
    start->awaited = false;
    GstBuffer* block = FirstBlockOf(info);
    GstBuffer* silence = block ? SilenceAsLongAs(pad, block) : nullptr;
    if (silence) gst_pad_chain(pad, silence);
    return GST_PAD_PROBE_OK;
}

}  // namespace

void KeepBlockInHand(GstElement* device) {
    GstHolder<GstPad> pad(gst_element_get_static_pad(device, "sink"));
    if (!pad) return;
    auto types = static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER |
                                              GST_PAD_PROBE_TYPE_BUFFER_LIST);
    gst_pad_add_probe(pad.get(), types, PutSilenceAheadOfStream, new StreamStart, ForgetStreamStart);
}
