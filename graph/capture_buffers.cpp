#include "graph/capture_buffers.h"

namespace {

// A buffer reaches the renderer only once it is full, so its length is the first part of the
// delay: 10 ms, where a capture pin's own buffers are half a second. Shorter is no better, as
// Wine fills its capture buffer once per 10 ms period and shorter ones starve.
const DWORD BUFFERS_PER_SECOND = 100;
// A few of them, so that a consumer that is late for one does not stall the pin.
const LONG CAPTURE_BUFFER_COUNT = 4;
// Alignment and prefix: the pin's own.
const LONG PIN_DEFAULT = -1;
// A PCM format's block: it holds the byte rate and the block size read here.
const ULONG PCM_WAVE_FORMAT_SIZE = 16;

// Frees a media type that a pin handed out, as its receiver must.
void FreeReceivedMediaType(AM_MEDIA_TYPE* pmt) {
    if (pmt->cbFormat != 0) {
        CoTaskMemFree(pmt->pbFormat);
    }
    if (pmt->pUnk) {
        pmt->pUnk->Release();
    }
    CoTaskMemFree(pmt);
}

// The buffer length for the pin's format, in bytes: whole blocks, at least one; 0 when the
// format is not a wave format that gives a block size.
LONG CaptureBufferBytes(const AM_MEDIA_TYPE* pmt) {
    if (pmt->formattype != FORMAT_WaveFormatEx || pmt->cbFormat < PCM_WAVE_FORMAT_SIZE || !pmt->pbFormat) {
        return 0;
    }
    const WAVEFORMATEX* pwfx = reinterpret_cast<const WAVEFORMATEX*>(pmt->pbFormat);
    DWORD cbBlock = pwfx->nBlockAlign;
    if (cbBlock == 0) return 0;
    DWORD cBlocks = pwfx->nAvgBytesPerSec / BUFFERS_PER_SECOND / cbBlock;
    if (cBlocks == 0) cBlocks = 1;
    return static_cast<LONG>(cBlocks * cbBlock);
}

}  // namespace

void SuggestCaptureBuffers(IPin* pCapturePin) {
    IAMStreamConfig* pConfig = NULL;
    HRESULT hr = pCapturePin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&pConfig));
    if (FAILED(hr)) return;
    AM_MEDIA_TYPE* pmt = NULL;
    hr = pConfig->GetFormat(&pmt);
    if (FAILED(hr) || !pmt) {
        SafeRelease(&pConfig);
        return;
    }
    SafeRelease(&pConfig);
    LONG cbBuffer = CaptureBufferBytes(pmt);
    FreeReceivedMediaType(pmt);
    if (cbBuffer == 0) return;

    IAMBufferNegotiation* pNegotiation = NULL;
    hr = pCapturePin->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&pNegotiation));
    if (FAILED(hr)) return;
    ALLOCATOR_PROPERTIES props;
    props.cBuffers = CAPTURE_BUFFER_COUNT;
    props.cbBuffer = cbBuffer;
    props.cbAlign = PIN_DEFAULT;
    props.cbPrefix = PIN_DEFAULT;
    // Taken or refused, the connection goes on the same: a pin that refuses keeps its own
    // buffers, which still carry the sound, only later.
    pNegotiation->SuggestAllocatorProperties(&props);
    SafeRelease(&pNegotiation);
}
