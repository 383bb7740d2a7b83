// A graph that only records the filters added to it, under which names, and lends its run
// control as told.
#pragma once

#include <string>
#include <vector>

#include "counted_object.h"
#include "media_platform.h"

namespace test_support {

class FakeGraph final : public CountedObject<IGraphBuilder, IMediaControl> {
public:
    explicit FakeGraph(HRESULT addResult = S_OK) : addResult_(addResult) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    HRESULT STDMETHODCALLTYPE Run() override { return S_OK; }

    // A failure here is what asking for the run control answers.
    void AnswerControlQueriesWith(HRESULT result) { controlResult_ = result; }

    const std::vector<std::u16string>& AddedNames() const { return addedNames_; }
    int ControlQueries() const { return controlQueries_; }

private:
    HRESULT addResult_;
    HRESULT controlResult_ = S_OK;
    std::vector<std::u16string> addedNames_;
    int controlQueries_ = 0;
};

}  // namespace test_support
