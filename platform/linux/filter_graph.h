// The filter graph manager: a GStreamer pipeline behind IGraphBuilder and IMediaControl.
#pragma once

#include <gst/gst.h>

#include "com_object.h"
#include "directshow.h"
#include "gst_holders.h"

// Owns its pipeline for its whole life and shows one object through two interfaces.
class FilterGraph final : public ComObject<IGraphBuilder, IMediaControl> {
public:
    static HRESULT Create(FilterGraph** ppGraph);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    HRESULT STDMETHODCALLTYPE Run() override;

    // Borrowed: a caller that needs the pipeline for longer than the graph takes its own
    // reference.
    GstPipeline* Pipeline() const { return pipeline_.get(); }

private:
    explicit FilterGraph(GstPipeline* pipeline);
    // Private, so that outside code cannot delete a graph directly.
    ~FilterGraph() override;

    GstHolder<GstPipeline> pipeline_;
};
