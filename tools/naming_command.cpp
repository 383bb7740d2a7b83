/*
 * Carries out --use and --use-none. Each passes a DeviceNaming to the server call, then writes
 * either the failure or the outcome from what that call left in it. After a success the devices
 * are listed again, and the listing's result is what the caller gets.
 */
#include "tools/naming_command.h"

#include "device_naming.h"
#include "tools/device_listing.h"
#include "tools/listing_lines.h"
#include "tools/naming_lines.h"

// The cut at 31 units falls after "Definition " here, space included, and after "Definitio" in the
// render name. A change before the cut breaks the match with the names in the route table.
const char CAPTURE_FULL_NAME[] = "Front Mic (IDT High Definition Audio CODEC)";
const char RENDER_FULL_NAME[] = "Speakers/HP (IDT High Definition Audio CODEC)";

namespace {

// Why nothing was made: the names given, or the server.
void WriteNamingFailure(HRESULT hr, const std::string& capture, const std::string& render, const DeviceNaming& naming) {
    bool chosen = naming.capture.match == NameMatch::One && naming.render.match == NameMatch::One;
    // E_INVALIDARG is blamed on the names only when a choice is not One; both names can then be
    // reported in one run. With both at One it gets the general message below.
    if (hr == E_INVALIDARG && !chosen) {
        if (naming.capture.match != NameMatch::One) WriteChoiceFailure(CAPTURE_KIND, capture, naming.capture);
        if (naming.render.match != NameMatch::One) WriteChoiceFailure(RENDER_KIND, render, naming.render);
    } else if (hr == VFW_E_NO_AUDIO_HARDWARE || hr == E_FAIL) {
        WriteServerFailure(hr, naming.serverWords);
    } else {
        WriteFailure("cannot name the devices", hr);
    }
}

}  // namespace

HRESULT UseDevices(const std::string& capture, const std::string& render) {
    DeviceNaming naming;
    HRESULT hr = UseServerDevices(capture, render, {CAPTURE_FULL_NAME, RENDER_FULL_NAME}, &naming);
    if (FAILED(hr)) {
        WriteNamingFailure(hr, capture, render, naming);
        return hr;
    }
    WriteMadeLine(CAPTURE_KIND, naming.capture.device, CAPTURE_FULL_NAME);
    WriteMadeLine(RENDER_KIND, naming.render.device, RENDER_FULL_NAME);
    hr = ListAudioDevices();
    // Written even when the listing failed, since the names are made by then.
    WriteLastingSetUp(naming.lasting);
    return hr;
}

HRESULT UseNoDevices() {
    DeviceNaming naming;
    HRESULT hr = RemoveMadeDevices(&naming);
    if (FAILED(hr)) {
        WriteNamingFailure(hr, "", "", naming);
        return hr;
    }
    WriteRemovedLine(naming.removed);
    return ListAudioDevices();
}
