// The console runtime: the pending-key test, a pause, the bounded wide formatter,
// the console streams for wide text, and the process exit status.
#pragma once

#include <cstddef>
#include <ostream>

#include "com_base.h"
#include "ole_automation.h"
#include "result_codes.h"

// True while a key is pending on standard input; the key is left there.
int _kbhit();

void Sleep(DWORD dwMilliseconds);

// Formats into a buffer of cchDest units, the terminator included; the output is cut to fit.
HRESULT StringCchPrintfW(WCHAR* pszDest, size_t cchDest, const WCHAR* pszFormat, ...);

// Writes UTF-16 text on a wide console stream.
std::wostream& operator<<(std::wostream& out, const OLECHAR* text);

// The process exit status for a result code. POSIX keeps only the low 8 bits of a status,
// so a failure whose low byte is zero would read as success: it exits with 1 instead.
int ExitStatusFromResult(HRESULT hr);
