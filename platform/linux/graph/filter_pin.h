// A device filter's one pin: a view of the filter's ghost pad. Connecting two pins links
// their pads, and the pads agree on the audio format between them.
#pragma once

#include "com/com_object.h"
#include "com/com_ptr.h"
#include "directshow.h"
#include "graph/device_filter.h"

// Asks an IPin for the platform's own pin behind it; foreign pins lack it.
// {3B8F2A61-7C4D-4E9A-A1B2-5D6E7F809A12}
constexpr IID IID_FilterPin = {0x3B8F2A61, 0x7C4D, 0x4E9A, {0xA1, 0xB2, 0x5D, 0x6E, 0x7F, 0x80, 0x9A, 0x12}};

class FilterPin final : public ComObject<IPin> {
public:
    // The pin keeps its filter alive.
    explicit FilterPin(DeviceFilter* filter);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    // Only an output pin connects, to an input pin of a filter in the same graph; the format
    // is always agreed by the pads, so a media type given by the caller is not supported.
    HRESULT STDMETHODCALLTYPE Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;

    PIN_DIRECTION Direction() const;

private:
    ComPtr<DeviceFilter> filter_;
};
