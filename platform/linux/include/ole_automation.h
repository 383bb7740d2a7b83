// OLE Automation strings and values: BSTR and VARIANT.
#pragma once

#include "com_base.h"
#include "result_codes.h"

// Wide text is UTF-16, as on the original platform.
typedef char16_t OLECHAR;
typedef char16_t WCHAR;
typedef OLECHAR* BSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

#define OLESTR(str) u##str

// A BSTR points just past a 32-bit byte count and ends with a zero unit that the count leaves out.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);

typedef USHORT VARTYPE;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_BSTR = 8,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        BSTR bstrVal;
        LONG lVal;
    };
};

void VariantInit(VARIANT* pvarg);
HRESULT VariantClear(VARIANT* pvarg);
