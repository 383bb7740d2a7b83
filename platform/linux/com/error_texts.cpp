/*
 * Looks up the wording for a failure code in a fixed table and copies it to the caller's buffer,
 * cut to fit and ended with a zero. The result counts the characters without that zero.
 */
#include <algorithm>
#include <string_view>

#include "directshow.h"

namespace {

// The view refers to a string literal, which lives as long as the program, so no text is copied
// into the table.
struct ErrorText {
    HRESULT code;
    std::u16string_view text;
};

// Our wording for every failure code that the layer returns.
constexpr ErrorText kErrorTexts[] = {
    {E_NOTIMPL, u"The operation is not implemented."},
    {E_NOINTERFACE, u"The object does not support the requested interface."},
    {E_POINTER, u"A required pointer is missing."},
    {E_FAIL, u"The operation failed."},
    {E_UNEXPECTED, u"An unexpected failure occurred."},
    {E_ACCESSDENIED, u"Access to the device was denied."},
    {E_OUTOFMEMORY, u"There is not enough memory for the operation."},
    {E_INVALIDARG, u"An argument is not valid."},
    {E_NOT_READY, u"The audio devices cannot be listed: no device service could be started."},
    {E_DEVICE_NOT_CONNECTED, u"The device cannot be opened: it is not connected or not available."},
    {E_NOT_SET, u"The device has no value for the requested property."},
    {E_BUSY, u"The device is in use by another program."},
    {CLASS_E_NOAGGREGATION, u"The class cannot be created as part of another object."},
    {REGDB_E_CLASSNOTREG, u"The class is not registered."},
    {CO_E_NOTINITIALIZED, u"The object runtime has not been initialised on this thread."},
    {CO_E_OBJNOTREG, u"The class object is not registered."},
    {RPC_E_CHANGED_MODE, u"The thread's object runtime was already initialised in another mode."},
    {STRSAFE_E_INSUFFICIENT_BUFFER, u"The buffer is too small for the text."},
    {VFW_E_ALREADY_CONNECTED, u"The pin is already connected."},
    {VFW_E_NO_ACCEPTABLE_TYPES, u"The pins have no audio format in common."},
    {VFW_E_INVALID_DIRECTION, u"The pins' directions do not allow this connection."},
    {VFW_E_NOT_FOUND, u"The requested object was not found."},
    {VFW_E_NOT_IN_GRAPH, u"The filter is not in the same graph."},
    {VFW_E_NO_AUDIO_HARDWARE, u"The sound server or the sound hardware cannot be reached."},
};

}  // namespace

DWORD AMGetErrorTextW(HRESULT hr, WCHAR* pbuffer, DWORD MaxLen) {
    // This also keeps MaxLen - 1 below from wrapping round to a huge value.
    if (!pbuffer || MaxLen == 0) return 0;
    const ErrorText* found = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                                          [hr](const ErrorText& entry) { return entry.code == hr; });
    // The buffer is left untouched for an unknown code, so a caller has to check for 0 before
    // reading it.
    if (found == std::end(kErrorTexts)) return 0;
    // One place is kept for the terminator. The text for E_FAIL has 21 characters: a MaxLen of 10
    // copies 9 of them, and a MaxLen of 1 copies none and returns 0 with an empty string in the
    // buffer.
    DWORD count = static_cast<DWORD>(std::min<size_t>(found->text.size(), MaxLen - 1));
    std::copy_n(found->text.begin(), count, pbuffer);
    pbuffer[count] = 0;
    return count;
}
