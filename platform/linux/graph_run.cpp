#include "filter_graph.h"

HRESULT FilterGraph::Run() { return E_NOTIMPL; }
