/*
 * Makes and frees length-prefixed strings, and clears the variants that hold them. Each string is
 * one malloc block of a 32-bit byte count, the units and a closing zero, and the BSTR points just
 * past the count. Reading the length and freeing therefore both step back to the start of the
 * block.
 */
#include "ole_automation.h"

#include <cstdlib>
#include <cstring>

namespace {

UINT UnitCount(const OLECHAR* psz) {
    UINT count = 0;
    while (psz[count]) ++count;
    return count;
}

// The byte count that a BSTR carries in front of its first unit.
uint32_t* ByteCountOf(BSTR bstr) { return reinterpret_cast<uint32_t*>(bstr) - 1; }

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, UnitCount(psz));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
    // The limit leaves room for the count and the closing zero, so that neither cch + 1 nor the
    // byte count can wrap.
    if (cch > (UINT32_MAX - sizeof(uint32_t)) / sizeof(OLECHAR) - 1) return nullptr;
    void* block = std::malloc(sizeof(uint32_t) + (cch + 1) * sizeof(OLECHAR));
    if (!block) return nullptr;
    auto* byteCount = static_cast<uint32_t*>(block);
    *byteCount = cch * sizeof(OLECHAR);
    BSTR bstr = reinterpret_cast<BSTR>(byteCount + 1);
    if (pch) {
        std::memcpy(bstr, pch, cch * sizeof(OLECHAR));
    } else {
        std::memset(bstr, 0, cch * sizeof(OLECHAR));
    }
    bstr[cch] = 0;
    return bstr;
}

void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(ByteCountOf(bstrString));
}

// Uses the stored count, so zeros inside the string are counted too; "abc" stores 6 and gives 3.
UINT SysStringLen(BSTR pbstr) { return pbstr ? *ByteCountOf(pbstr) / sizeof(OLECHAR) : 0; }

void VariantInit(VARIANT* pvarg) {
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    if (pvarg->vt == VT_BSTR) SysFreeString(pvarg->bstrVal);
    // The reset keeps a second clear from freeing the same string again.
    pvarg->vt = VT_EMPTY;
    return S_OK;
}
