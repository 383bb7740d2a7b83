/*
 * Plays a capture device through a render device by way of a DirectShow filter graph, until a key
 * is hit. The graph, the device enumerator and the graph's media control are got in turn, and a
 * failure in one of these steps is reported and returned. The devices array then carries each
 * route's filter and moniker from set-up, through connection, to the release at the end.
 */
#include "app/audio_passthrough.h"

#include "devices/device_routes.h"
#include "graph/pin_connection.h"
#include "report/report_error.h"

namespace {

// A short pause between key tests keeps the wait from taking a processor from the sound.
const DWORD KEY_POLL_INTERVAL_MS = 10;

void ReleaseRouteDevice(RouteDevice* pDevice) {
    SafeRelease(&pDevice->pFilter);
    SafeRelease(&pDevice->pMoniker);
}

}  // namespace

HRESULT RunAudioPassthrough() {
    IGraphBuilder* pGraph = NULL;
    IMediaControl* pControl = NULL;
    ICreateDevEnum* pDeviceEnum = NULL;
    CLSID DEVICE_CLSID = {};
    // Indexed by the same route numbers as DEVICE_ROUTES, so that CAPTURE_ROUTE and RENDER_ROUTE
    // find their filters after the set-up loop.
    RouteDevice devices[ROUTE_COUNT] = {};

    // COM has to be started on this thread before CoCreateInstance; S_FALSE, for a thread where it
    // already runs, passes as success.
    HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        ReportError(hr);
        return hr;
    }
    hr = CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void**>(&pGraph));
    if (FAILED(hr)) {
        ReportError(hr);
        return hr;
    }
    hr = CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                          reinterpret_cast<void**>(&pDeviceEnum));
    if (FAILED(hr)) {
        ReportError(hr);
        SafeRelease(&pGraph);
        return hr;
    }
    // Another interface of the same graph object, with a reference of its own to release.
    hr = pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&pControl));
    if (FAILED(hr)) {
        ReportError(hr);
        SafeRelease(&pDeviceEnum);
        SafeRelease(&pGraph);
        return hr;
    }

    for (int route = 0; route < ROUTE_COUNT; ++route) {
        SetUpDeviceRoute(pGraph, pDeviceEnum, DEVICE_ROUTES[route], &DEVICE_CLSID, &devices[route]);
    }
    ConnectCaptureToRenderer(devices[CAPTURE_ROUTE].pFilter, devices[RENDER_ROUTE].pFilter);
    RunGraph(pControl);

    std::cout << "Close the window to exit or hit any key" << std::endl;
    // _kbhit only looks: the key stays in the console's buffer.
    while (!_kbhit()) {
        Sleep(KEY_POLL_INTERVAL_MS);
    }

    SafeRelease(&pControl);
    SafeRelease(&pDeviceEnum);
    SafeRelease(&pGraph);
    for (int route = 0; route < ROUTE_COUNT; ++route) {
        ReleaseRouteDevice(&devices[route]);
    }
    return S_OK;
}
