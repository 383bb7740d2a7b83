/*
 * Keeps the graph's membership: AddFilter puts a filter's bin in the pipeline, tells the filter
 * its graph and records it under a unique name, and ReleaseMembers undoes all three. The pipeline,
 * the filter's graph pointer and members_ have to change together.
 */
#include "device_filter.h"
#include "filter_graph.h"

namespace {

// Four digits, as in "Speakers 0001".
std::u16string NumberedName(const std::u16string& base, unsigned number) {
    std::u16string digits;
    // Digits go in from the right, padded to four places: 12 grows as 2, 12, 012, 0012. A longer
    // number keeps all its digits, so 12345 stays whole.
    for (int place = 0; place < 4 || number; ++place, number /= 10) digits.insert(digits.begin(), u'0' + number % 10);
    return base + u" " + digits;
}

}  // namespace

bool FilterGraph::IsNameTaken(const std::u16string& name) const {
    for (const Member& member : members_) {
        if (member.name == name) return true;
    }
    return false;
}

std::u16string FilterGraph::UniqueName(const std::u16string& wanted) const {
    std::u16string name = wanted;
    // Each try numbers the wanted name, not the previous try: Speakers, then Speakers 0001, then
    // Speakers 0002.
    for (unsigned number = 1; IsNameTaken(name); ++number) name = NumberedName(wanted, number);
    return name;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
    if (!pFilter) return E_POINTER;
    DeviceFilter* own = nullptr;
    if (FAILED(pFilter->QueryInterface(IID_DeviceFilter, reinterpret_cast<void**>(&own)))) return E_INVALIDARG;
    ComPtr<DeviceFilter> filter = ComPtr<DeviceFilter>::Adopt(own);
    // A filter belongs to one graph at a time; adding it twice to this one is refused too.
    if (filter->Graph()) return E_INVALIDARG;
    // Done before the filter and the list are touched, so a refusal leaves both as they were.
    if (!gst_bin_add(GST_BIN(pipeline_.get()), GST_ELEMENT(filter->Bin()))) return E_FAIL;
    std::u16string wanted = pName ? pName : u"";
    std::u16string name = UniqueName(wanted);
    filter->JoinGraph(this);
    members_.push_back(Member{filter, name});
    // Both are success codes: the filter has been added even when its name had to change.
    return name == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

void FilterGraph::ReleaseMembers() {
    for (Member& member : members_) {
        gst_bin_remove(GST_BIN(pipeline_.get()), GST_ELEMENT(member.filter->Bin()));
        member.filter->JoinGraph(nullptr);
    }
    members_.clear();
}
