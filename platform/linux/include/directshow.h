// The DirectShow media graph: the filter graph manager, the system device enumerator,
// device monikers and property bags, filters and pins, a pin's format and buffers, and the
// run control.
#pragma once

#include "com_runtime.h"
#include "ole_automation.h"

// {E436EBB3-524F-11CE-9F53-0020AF0BA770}
constexpr CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {62BE5D10-60EB-11D0-BD3B-00A0C911CE86}
constexpr CLSID CLSID_SystemDeviceEnum = {0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// {33D9A762-90C8-11D0-BD43-00A0C911CE86}
constexpr CLSID CLSID_AudioInputDeviceCategory = {0x33D9A762, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// {E0F158E1-CB04-11D0-BD4E-00A0C911CE86}
constexpr CLSID CLSID_AudioRendererCategory = {0xE0F158E1, 0xCB04, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

// {56A868A9-0AD4-11CE-B03A-0020AF0BA770}
constexpr IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {56A8689F-0AD4-11CE-B03A-0020AF0BA770}
constexpr IID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {56A868B1-0AD4-11CE-B03A-0020AF0BA770}
constexpr IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {29840822-5B84-11D0-BD3B-00A0C911CE86}
constexpr IID IID_ICreateDevEnum = {0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// {00000102-0000-0000-C000-000000000046}
constexpr IID IID_IEnumMoniker = {0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000000F-0000-0000-C000-000000000046}
constexpr IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {55272A00-42CB-11CE-8135-00AA004BB851}
constexpr IID IID_IPropertyBag = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
// {56A86895-0AD4-11CE-B03A-0020AF0BA770}
constexpr IID IID_IBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {56A86892-0AD4-11CE-B03A-0020AF0BA770}
constexpr IID IID_IEnumPins = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {56A86891-0AD4-11CE-B03A-0020AF0BA770}
constexpr IID IID_IPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {C6E13340-30AC-11D0-A18C-00A0C9118956}
constexpr IID IID_IAMStreamConfig = {0xC6E13340, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
// {56ED71A0-AF5F-11D0-B3F0-00AA003761C5}
constexpr IID IID_IAMBufferNegotiation = {0x56ED71A0, 0xAF5F, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};

// A media type whose format block is a WAVEFORMATEX.
// {05589F81-C356-11CE-BF01-00AA0055595A}
constexpr GUID FORMAT_WaveFormatEx = {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

struct IBindCtx;
struct IErrorLog;

// A stream's media type. The format block, of cbFormat bytes, is laid out as formattype says.
// One handed out by a pin is the receiver's to free: the block and the structure with
// CoTaskMemFree, pUnk with Release.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;
};

// The format block of a wave stream. Packed as on the platform: 18 bytes, and a block may
// hold only the first 16 of them (a PCM format without cbSize).
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)

// How many buffers a pin's allocator has and of what size, in bytes; -1 in a suggestion
// leaves that value to the pin.
struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

struct IPin;
struct IBaseFilter;

// The value arrives in pVar, whose vt tells which union member to read. A string there is a BSTR
// that the caller frees with VariantClear.
struct IPropertyBag : IUnknown {
    STDMETHOD(Read)(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) = 0;

protected:
    ~IPropertyBag() = default;
};

// Stands for a device without opening it. BindToStorage reaches its property bag, where its name
// can be read; BindToObject makes the filter itself.
struct IMoniker : IUnknown {
    STDMETHOD(BindToObject)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
    STDMETHOD(BindToStorage)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) = 0;

protected:
    ~IMoniker() = default;
};

// S_OK means that all celt monikers were delivered. Running out gives S_FALSE, which also passes
// SUCCEEDED, so a loop has to compare with S_OK. Each moniker delivered is the caller's to
// release.
struct IEnumMoniker : IUnknown {
    STDMETHOD(Next)(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) = 0;

protected:
    ~IEnumMoniker() = default;
};

// By DirectShow's contract an empty category gives S_FALSE and a null enumerator, so SUCCEEDED
// alone does not prove that there is one to use.
struct ICreateDevEnum : IUnknown {
    STDMETHOD(CreateClassEnumerator)(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker, DWORD dwFlags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

// Named from the filter's side: sound leaves a capture filter by an output pin and enters a
// renderer by an input pin.
enum PIN_DIRECTION {
    PINDIR_INPUT = 0,
    PINDIR_OUTPUT = 1,
};

// Called on the output pin, with the input pin as the argument. FilterPin answers
// VFW_E_INVALID_DIRECTION for the reverse order within one graph, and takes only a null pmt.
struct IPin : IUnknown {
    STDMETHOD(Connect)(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) = 0;

protected:
    ~IPin() = default;
};

// An output pin's format: the one it connects with, and the ones it can offer.
struct IAMStreamConfig : IUnknown {
    STDMETHOD(SetFormat)(AM_MEDIA_TYPE* pmt) = 0;
    STDMETHOD(GetFormat)(AM_MEDIA_TYPE** ppmt) = 0;
    STDMETHOD(GetNumberOfCapabilities)(int* piCount, int* piSize) = 0;
    STDMETHOD(GetStreamCaps)(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) = 0;

protected:
    ~IAMStreamConfig() = default;
};

// What a pin's allocator should be, suggested before the pin connects; the pin may refuse.
struct IAMBufferNegotiation : IUnknown {
    STDMETHOD(SuggestAllocatorProperties)(const ALLOCATOR_PROPERTIES* pprop) = 0;
    STDMETHOD(GetAllocatorProperties)(ALLOCATOR_PROPERTIES* pprop) = 0;

protected:
    ~IAMBufferNegotiation() = default;
};

// The position moves forward with each call, and this declaration has no way to reset it; a caller
// that wants the pins again asks the filter for a new enumerator.
struct IEnumPins : IUnknown {
    STDMETHOD(Next)(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;

protected:
    ~IEnumPins() = default;
};

// Two ways to a pin: EnumPins walks through them, FindPin looks one up by its identifier. Either
// way the pin comes with a reference to release.
struct IBaseFilter : IUnknown {
    STDMETHOD(EnumPins)(IEnumPins** ppEnum) = 0;
    STDMETHOD(FindPin)(LPCWSTR Id, IPin** ppPin) = 0;

protected:
    ~IBaseFilter() = default;
};

// FilterGraph accepts a null name. It answers VFW_S_DUPLICATE_NAME when it had to alter the name,
// and since that is a success the filter must not be added again.
struct IFilterGraph : IUnknown {
    STDMETHOD(AddFilter)(IBaseFilter* pFilter, LPCWSTR pName) = 0;

protected:
    ~IFilterGraph() = default;
};

// Adds no method of its own: a graph builder is used here through AddFilter alone, besides the
// IUnknown methods.
struct IGraphBuilder : IFilterGraph {
protected:
    ~IGraphBuilder() = default;
};

// FilterGraph answers S_OK when the pipeline plays and S_FALSE when it is still starting at the
// time limit. Both are successes and leave the graph running; a failure has stopped it.
struct IMediaControl : IUnknown {
    STDMETHOD(Run)() = 0;

protected:
    ~IMediaControl() = default;
};

// Writes the platform's text for a result code; returns the count of characters written, 0 when it has none.
DWORD AMGetErrorTextW(HRESULT hr, WCHAR* pbuffer, DWORD MaxLen);

// The length of the buffer that AMGetErrorTextW is given for a full text.
constexpr DWORD MAX_ERROR_TEXT_LEN = 160;
