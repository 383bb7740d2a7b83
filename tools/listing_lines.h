#pragma once

#include "media_platform.h"

// The lines of the device listing. Standard output gets one heading per category and one line
// per device; failures go to standard error. Names are written as UTF-8 with every C0 control
// and DEL shown as U+FFFD, so that a device always takes exactly one line; on a terminal the
// C1 and the bidirectional controls too (OneLineName).

void WriteCategoryHeading(const char* szCategory, BSTR wanted);

// "* 31 "<friendly name>" <full name>": the mark on the device the program picks, the length
// of the friendly name in 16-bit units, the friendly name between quotes, the full name.
void WriteDeviceLine(bool picked, BSTR friendlyName, BSTR fullName);

void WriteUnreadableDeviceLine(HRESULT hr);
void WriteNoDevicesLine();
void WriteNoMatchLine();

// "audio-passthrough-devices: <what>: <platform's text> (0x<code>)" on standard error.
void WriteFailure(const char* szWhat, HRESULT hr);
