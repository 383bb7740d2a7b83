// Result codes, with the platform's numeric values.
#pragma once

#include "com_base.h"

// The failure codes exceed the largest int32_t, so they are written as unsigned bits and
// converted: 0x80004005 becomes -2147467259, and the negative sign is what FAILED tests.
constexpr HRESULT MakeResult(uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
// A success that says less than S_OK: GraphBus uses it for a wait that ran out, PinEnumerator for
// fewer pins than asked. Compare with S_OK where the difference matters.
constexpr HRESULT S_FALSE = 1;

// The top bit marks a failure, the rest of the upper half names the facility and the low 16 bits
// hold the code.
constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
constexpr HRESULT E_POINTER = MakeResult(0x80004003);
constexpr HRESULT E_FAIL = MakeResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
// Facility 7 wraps a Win32 error number in the low half: 5 here, and 0x57, or 87, in E_INVALIDARG.
constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);
// The platform's codes for Win32 errors: ERROR_NOT_READY, ERROR_DEVICE_NOT_CONNECTED, ERROR_NOT_FOUND.
constexpr HRESULT E_NOT_READY = MakeResult(0x80070015);
// The low half 0x048F is Win32 error 1167; E_NOT_SET follows as 1168.
constexpr HRESULT E_DEVICE_NOT_CONNECTED = MakeResult(0x8007048F);
constexpr HRESULT E_NOT_SET = MakeResult(0x80070490);
// ERROR_BUSY as a result code.
constexpr HRESULT E_BUSY = MakeResult(0x800700AA);

constexpr HRESULT CLASS_E_NOAGGREGATION = MakeResult(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = MakeResult(0x800401F0);
constexpr HRESULT CO_E_OBJNOTREG = MakeResult(0x800401FB);
constexpr HRESULT RPC_E_CHANGED_MODE = MakeResult(0x80010106);
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = MakeResult(0x8007007A);

// These share facility 4 with the class codes above. The numbers keep them apart: COM's own stay
// below 0x0200, the media graph's begin there.
constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeResult(0x80040204);
constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeResult(0x80040207);
constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeResult(0x80040208);
constexpr HRESULT VFW_E_NOT_FOUND = MakeResult(0x80040216);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeResult(0x8004025F);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = MakeResult(0x80040256);
// The top bit is clear, unlike its neighbours, so SUCCEEDED holds for it.
constexpr HRESULT VFW_S_DUPLICATE_NAME = MakeResult(0x0004022D);
