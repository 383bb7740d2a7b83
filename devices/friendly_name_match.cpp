#include "devices/friendly_name_match.h"

#include <string>

namespace {

// One byte per unit: the unit's low eight bits.
std::string NarrowCopy(BSTR name, UINT cUnits, bool traceIndices) {
    std::string szCopy(cUnits, '\0');
    for (UINT i = 0; i < cUnits; ++i) {
        szCopy[i] = static_cast<char>(name[i] & 0xFF);
        if (traceIndices) std::cout << i;
    }
    return szCopy;
}

}  // namespace

bool CompareFriendlyNames(BSTR candidate, BSTR wanted) {
    UINT cCandidate = SysStringLen(candidate);
    UINT cWanted = SysStringLen(wanted);
    if (cCandidate != cWanted) return false;

    std::string szCandidate = NarrowCopy(candidate, cCandidate, true);
    std::string szWanted = NarrowCopy(wanted, cWanted, false);
    std::cout << "\n" << szCandidate.c_str() << " " << szWanted.c_str() << "\n";

    return FriendlyNamesEqual(candidate, wanted);
}

bool FriendlyNamesEqual(BSTR candidate, BSTR wanted) {
    UINT cUnits = SysStringLen(candidate);
    if (cUnits != SysStringLen(wanted)) return false;
    // Not the 8-bit copies, which are only for the trace: two names that differ in a unit's
    // upper eight bits are different devices.
    for (UINT i = 0; i < cUnits; ++i) {
        if (candidate[i] != wanted[i]) return false;
    }
    return true;
}
