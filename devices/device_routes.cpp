#include "device_routes.h"

#include "device_lookup.h"
#include "report_error.h"

void SetUpDeviceRoute(IGraphBuilder* pGraph, ICreateDevEnum* pDeviceEnum, const DeviceRouteRow& row,
                      CLSID* pDeviceClsid, RouteDevice* pDevice) {
    *pDeviceClsid = *row.pCategory;
    BSTR name = SysAllocString(row.szFriendlyName);
    if (!name) {
        ReportError(E_OUTOFMEMORY);
        return;
    }
    pDevice->pMoniker = FindDeviceMoniker(pDeviceEnum, *pDeviceClsid, name);
    pDevice->pFilter = CreateFilterFromMoniker(pDevice->pMoniker);
    AddFilterToGraph(pGraph, pDevice->pFilter, name);
    SysFreeString(name);
}
