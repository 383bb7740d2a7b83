#include "graph/pin_connection.h"

#include "graph/capture_buffers.h"
#include "report/report_error.h"

namespace {

const WCHAR CAPTURE_PIN_ID[] = OLESTR("Capture");
const WCHAR RENDER_PIN_ID[] = OLESTR("Audio Input pin (rendered)");

// Tests the filter with its pin enumerator, then looks up the pin by identifier.
void FindFilterPin(IBaseFilter* pFilter, const WCHAR* szPinId, const char* szEnumerated, const char* szFound,
                   IEnumPins** ppEnum, IPin** ppPin) {
    // The out pointers keep the null that the caller gave them, which is how a missing filter
    // shows later.
    if (!pFilter) return;
    // The enumerator is never walked; getting one only shows that the filter can list its pins.
    // The caller releases it.
    HRESULT hr = pFilter->EnumPins(ppEnum);
    if (FAILED(hr)) {
        ReportError(hr);
        *ppEnum = NULL;
        return;
    }
    std::cout << szEnumerated << std::endl;
    hr = pFilter->FindPin(szPinId, ppPin);
    if (FAILED(hr)) {
        ReportError(hr);
        *ppPin = NULL;
        return;
    }
    std::cout << szFound << std::endl;
}

}  // namespace

void ConnectCaptureToRenderer(IBaseFilter* pCaptureFilter, IBaseFilter* pRenderFilter) {
    IEnumPins* pInputPin = NULL;
    IEnumPins* pOutputPin = NULL;
    IPin* pIn = NULL;
    IPin* pOut = NULL;

    FindFilterPin(pCaptureFilter, CAPTURE_PIN_ID, "Input Pin Enumeration successful...", "Capture pin found",
                  &pInputPin, &pIn);
    FindFilterPin(pRenderFilter, RENDER_PIN_ID, "Output Pin Enumeration successful...",
                  "Audio Input Pin (rendered) found", &pOutputPin, &pOut);

    if (pIn && pOut) {
        // The buffers are settled when the pin connects, so they are asked for before.
        SuggestCaptureBuffers(pIn);
        HRESULT hr = pIn->Connect(pOut, NULL);
        if (FAILED(hr)) {
            ReportError(hr);
        } else {
            std::cout << "Pin connection successful..." << std::endl;
        }
    }

    SafeRelease(&pOut);
    SafeRelease(&pIn);
    SafeRelease(&pOutputPin);
    SafeRelease(&pInputPin);
}

void RunGraph(IMediaControl* pControl) {
    HRESULT hr = pControl->Run();
    if (FAILED(hr)) {
        ReportError(hr);
        return;
    }
    // S_FALSE too: the graph is still on its way to running.
    std::cout << "You must be listening to something!!!" << std::endl;
}
