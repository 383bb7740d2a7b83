#include "filter_graph.h"

HRESULT FilterGraph::AddFilter(IBaseFilter*, LPCWSTR) { return E_NOTIMPL; }
