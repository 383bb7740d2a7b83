// Everything the program calls of the platform: on Windows, the platform SDK itself.
#pragma once

#include <windows.h>

#include <conio.h>
#include <dshow.h>
#include <strsafe.h>

#include <iostream>

#include "safe_release.h"

// The process exit status for a run's result: on Windows the whole 32-bit code.
inline int ExitStatusFromResult(HRESULT hr) { return hr; }
