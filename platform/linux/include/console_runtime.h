// The console runtime: the pending-key test, a pause, the bounded wide formatter,
// the console streams for wide text, names shown on one line, and the process exit status.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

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

// A name that others chose, as a line of standard output (or of the descriptor fd, such as
// standard error, 2) shows it: every C0 control and DEL, line breaks among them, becomes U+FFFD,
// so that the name keeps to its line. Where the descriptor is a terminal, so do the C1 controls
// and the bidirectional controls, which would act on the terminal or reorder the rest of the line.
std::u16string OneLineName(std::u16string_view name, int fd = 1);
// The same for a name in UTF-8; a sequence that is not UTF-8 becomes U+FFFD too.
std::u16string OneLineName(std::string_view utf8Name, int fd = 1);

// The process exit status for a result code. POSIX keeps only the low 8 bits of a status,
// so a failure whose low byte is zero would read as success: it exits with 1 instead.
int ExitStatusFromResult(HRESULT hr);
