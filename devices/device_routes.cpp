/*
 * Carries one row of the route table through lookup, filter creation and addition to the graph,
 * leaving the moniker and filter with the caller.
 */
#include "devices/device_routes.h"

#include "devices/device_lookup.h"
#include "report/report_error.h"

void SetUpDeviceRoute(IGraphBuilder* pGraph, ICreateDevEnum* pDeviceEnum, const DeviceRouteRow& row,
                      CLSID* pDeviceClsid, RouteDevice* pDevice) {
    *pDeviceClsid = *row.pCategory;
    BSTR name = SysAllocString(row.szFriendlyName);
    // Without a name nothing is looked up, and pDevice stays as the caller passed it.
    if (!name) {
        ReportError(E_OUTOFMEMORY);
        return;
    }
    pDevice->pMoniker = FindDeviceMoniker(pDeviceEnum, *pDeviceClsid, name);
    pDevice->pFilter = CreateFilterFromMoniker(pDevice->pMoniker);
    AddFilterToGraph(pGraph, pDevice->pFilter, name);
    SysFreeString(name);
}
