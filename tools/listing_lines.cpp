/*
 * Formats the listing's text, with device lines on wide standard output and failures on wide
 * standard error. Names and result codes each go through one shared helper, and every line ends
 * with a flush.
 */
#include "tools/listing_lines.h"

#include <iomanip>
#include <string>

namespace {

// The name on its one line, whatever it holds.
void WriteName(BSTR name) {
    std::u16string shown = OneLineName(std::u16string_view(name, SysStringLen(name)));
    std::wcout << shown.c_str();
}

void WriteResultText(std::wostream& out, HRESULT hr) {
    WCHAR szErr[MAX_ERROR_TEXT_LEN] = {};
    if (AMGetErrorTextW(hr, szErr, MAX_ERROR_TEXT_LEN) > 0) out << szErr << " ";
    // Hex and the zero fill stay set on the stream, so both are restored; otherwise a later device
    // line would pad length 7 as "07". E_OUTOFMEMORY prints as (0x8007000e).
    out << "(0x" << std::hex << std::setw(8) << std::setfill(L'0') << static_cast<ULONG>(hr) << std::dec << std::setfill(L' ') << ")";
}

}  // namespace

void WriteCategoryHeading(const char* szCategory, BSTR wanted) {
    std::wcout << szCategory << ", the program takes the first one named \"";
    WriteName(wanted);
    std::wcout << "\":" << std::endl;
}

void WriteDeviceLine(bool picked, BSTR friendlyName, BSTR fullName) {
    // The width is a minimum: 7 prints as " 7", 31 as "31", and 100 pushes the name one column
    // right.
    std::wcout << (picked ? "* " : "  ") << std::setw(2) << SysStringLen(friendlyName) << " \"";
    WriteName(friendlyName);
    std::wcout << "\" ";
    WriteName(fullName);
    std::wcout << std::endl;
}

void WriteUnreadableDeviceLine(HRESULT hr) {
    std::wcout << "  -- the name cannot be read: ";
    WriteResultText(std::wcout, hr);
    std::wcout << std::endl;
}

void WriteNoDevicesLine() { std::wcout << "  no devices" << std::endl; }

void WriteNoMatchLine() { std::wcout << "  no device has that name" << std::endl; }

void WriteFailure(const char* szWhat, HRESULT hr) {
    std::wcerr << "audio-passthrough-devices: " << szWhat << ": ";
    WriteResultText(std::wcerr, hr);
    std::wcerr << std::endl;
}
