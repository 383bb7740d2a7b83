/*
 * Answers a graph's interface queries from one counted object and records the filters' names in
 * order of adding, without keeping the filters themselves.
 */
#include "fake_graph.h"

namespace test_support {

HRESULT FakeGraph::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
        return Give(static_cast<IGraphBuilder*>(this), ppv);
    }
    if (riid != IID_IMediaControl) return E_NOINTERFACE;
    // Counted before the result is chosen, so refused queries count too.
    ++controlQueries_;
    return FAILED(controlResult_) ? controlResult_ : Give(static_cast<IMediaControl*>(this), ppv);
}

HRESULT FakeGraph::AddFilter(IBaseFilter*, LPCWSTR pName) {
    addedNames_.push_back(pName);
    return addResult_;
}

}  // namespace test_support
