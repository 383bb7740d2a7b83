/*
 * Drives the system device enumerator through its COM calls, against devices described by a script
 * that each test writes. A category gives an enumerator, the enumerator gives monikers, and a
 * moniker gives either a property bag with the device's names or a filter that plays or captures.
 * The fixture applies the script's environment before it starts COM and creates the enumerator,
 * and a test must write its script before it asks for a listing, since the devices are fixed at
 * that moment. The helpers adopt each raw pointer they are handed, so references are dropped when
 * the holders go.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "graph/device_filter.h"
#include "media_platform.h"
#include "scripted_devices.h"

namespace {

using test_support::DeviceLine;

// Each call makes one device's line, and tests join the lines with + into a script whose order is
// the order they expect back. The element decides what a moniker later binds to.
std::string Source(const std::string& name, const std::string& element = "tone") {
    return DeviceLine("Audio/Source", name, element);
}
std::string Sink(const std::string& name, const std::string& element = "record") {
    return DeviceLine("Audio/Sink", name, element);
}

// The scripted provider hides the others' devices; here they are not even started, so that
// whether a listing can start depends on the script alone.
void RankOutOtherDeviceProviders() {
    // GST_RANK_NONE as the minimum takes in providers of every rank. A device monitor passes over
    // providers ranked that low, so this must run before the first listing. The list holds
    // references to its features, which gst_plugin_feature_list_free drops together with the list.
    GList* factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* item = factories; item; item = item->next) {
        if (g_strcmp0(GST_OBJECT_NAME(item->data), "scripteddeviceprovider") != 0) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(item->data), GST_RANK_NONE);
        }
    }
    gst_plugin_feature_list_free(factories);
}

class DeviceListingTest : public testing::Test {
protected:
    void SetUp() override {
        devices.ApplyEnvironment();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ICreateDevEnum* created = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   reinterpret_cast<void**>(&created)),
                  S_OK);
        deviceEnum = ComPtr<ICreateDevEnum>::Adopt(created);
        RankOutOtherDeviceProviders();
    }

    // The holder is empty when the call hands out no enumerator, which happens both for S_FALSE
    // and for a failure; a test that must tell them apart passes result.
    ComPtr<IEnumMoniker> Listing(const CLSID& category, HRESULT* result = nullptr) {
        IEnumMoniker* pEnum = nullptr;
        HRESULT hr = deviceEnum->CreateClassEnumerator(category, &pEnum, 0);
        if (result) *result = hr;
        return ComPtr<IEnumMoniker>::Adopt(pEnum);
    }

    // The result of Next is not looked at: a null moniker is the sign that the listing has ended.
    ComPtr<IMoniker> NextMoniker(IEnumMoniker* pEnum) {
        IMoniker* pMoniker = nullptr;
        ULONG cFetched = 0;
        pEnum->Next(1, &pMoniker, &cFetched);
        return ComPtr<IMoniker>::Adopt(pMoniker);
    }

    // The result of reading the property, and the name read when there was one.
    static HRESULT ReadName(IMoniker* pMoniker, std::u16string* name, LPCOLESTR property = u"FriendlyName") {
        IPropertyBag* pBag = nullptr;
        HRESULT hr = pMoniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&pBag));
        if (FAILED(hr)) return hr;
        VARIANT value;
        // Sets the type to VT_EMPTY before the read, which the check after a failed read relies
        // on.
        VariantInit(&value);
        hr = pBag->Read(property, &value, nullptr);
        // The length comes from the BSTR itself, not from a search for a terminator, and the text
        // is copied because VariantClear below frees the string.
        if (SUCCEEDED(hr) && value.vt == VT_BSTR) *name = std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
        if (FAILED(hr)) {
            EXPECT_EQ(value.vt, VT_EMPTY);
        }
        VariantClear(&value);
        pBag->Release();
        return hr;
    }

    // Gives an empty vector when there is no enumerator, so a test that compares names cannot tell
    // an empty category from a failed listing.
    std::vector<std::u16string> Names(const CLSID& category) {
        std::vector<std::u16string> names;
        ComPtr<IEnumMoniker> listing = Listing(category);
        if (!listing) return names;
        while (ComPtr<IMoniker> moniker = NextMoniker(listing.get())) {
            std::u16string name;
            EXPECT_EQ(ReadName(moniker.get(), &name), S_OK);
            names.push_back(name);
        }
        return names;
    }

    ComPtr<IMoniker> FirstMoniker(const CLSID& category) {
        ComPtr<IEnumMoniker> listing = Listing(category);
        return listing ? NextMoniker(listing.get()) : ComPtr<IMoniker>();
    }

    // Members are destroyed in reverse order, so the enumerator is released while the scripted
    // devices still exist.
    test_support::ScriptedDevices devices;
    ComPtr<ICreateDevEnum> deviceEnum;
};

TEST_F(DeviceListingTest, EachCategoryListsItsClassInTheOrderGiven) {
    // Sources and sinks are interleaved, so each expected list shows both that the other class is
    // left out and that the rest keeps its order. A monitor of a sink counts as an ordinary
    // source.
    devices.Write(Source("Mic B") + Sink("Speakers A") + Source("Monitor of Speakers A") + Source("Mic A") +
                  Sink("Headphones"));
    EXPECT_EQ(Names(CLSID_AudioInputDeviceCategory),
              (std::vector<std::u16string>{u"Mic B", u"Monitor of Speakers A", u"Mic A"}));
    EXPECT_EQ(Names(CLSID_AudioRendererCategory), (std::vector<std::u16string>{u"Speakers A", u"Headphones"}));
}

TEST_F(DeviceListingTest, EmptyOrUnknownCategoryGivesSFalseAndNoEnumerator) {
    devices.Write(Sink("Speakers"));
    struct {
        const char* title;
        const CLSID* category;
    } cases[] = {{"no capture devices", &CLSID_AudioInputDeviceCategory}, {"not a device category", &CLSID_FilterGraph}};
    for (const auto& empty : cases) {
        SCOPED_TRACE(empty.title);
        // Starts as a failure, so that S_FALSE can only have come from the call.
        HRESULT hr = E_FAIL;
        ComPtr<IEnumMoniker> listing = Listing(*empty.category, &hr);
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_FALSE(listing);
    }
}

TEST_F(DeviceListingTest, ListingThatCannotStartIsAFailure) {
    // Names a file the test never writes. Unlike a category with no devices, which gives S_FALSE,
    // this has to come back as a failure code.
    setenv("AUDIO_TEST_DEVICES", devices.FileNamed("missing").c_str(), 1);
    HRESULT hr = S_OK;
    ComPtr<IEnumMoniker> listing = Listing(CLSID_AudioRendererCategory, &hr);
    EXPECT_EQ(hr, E_NOT_READY);
    EXPECT_FALSE(listing);
}

TEST_F(DeviceListingTest, NextGivesOneMonikerWhileDevicesRemainThenSFalse) {
    devices.Write(Sink("One") + Sink("Two"));
    ComPtr<IEnumMoniker> listing = Listing(CLSID_AudioRendererCategory);
    ASSERT_TRUE(listing);
    for (HRESULT expected : {S_OK, S_OK, S_FALSE, S_FALSE}) {
        // The pointer starts non-null and the count at 7, so the null and the 0 expected at the
        // end must have been written by Next. The second S_FALSE shows that a finished listing
        // stays finished.
        IMoniker* pMoniker = reinterpret_cast<IMoniker*>(&listing);
        ULONG cFetched = 7;
        EXPECT_EQ(listing->Next(1, &pMoniker, &cFetched), expected);
        EXPECT_EQ(cFetched, expected == S_OK ? 1u : 0u);
        EXPECT_EQ(pMoniker != nullptr, expected == S_OK);
        SafeRelease(&pMoniker);
    }
}

TEST_F(DeviceListingTest, ListingIsASnapshotOfItsMoment) {
    devices.Write(Sink("Before"));
    ComPtr<IEnumMoniker> listing = Listing(CLSID_AudioRendererCategory);
    ASSERT_TRUE(listing);
    // The script changes while the enumerator is open, yet the enumerator still gives "Before" and
    // then ends, with neither new device seen.
    devices.Write(Sink("After") + Sink("Also after"));
    std::u16string name;
    EXPECT_EQ(ReadName(NextMoniker(listing.get()).get(), &name), S_OK);
    EXPECT_EQ(name, u"Before");
    EXPECT_FALSE(NextMoniker(listing.get()));
}

TEST_F(DeviceListingTest, FriendlyNameIsTheDisplayNameCutTo31Units) {
    // "Front Mic (IDT High Definition " is cut at exactly 31 units, its last being the space,
    // while "Speakers/HP (IDT High Definitio" has 31 and stays whole. Thirty letters and the
    // microphone make 32 units; a cut at 31 would split the surrogate pair, so the whole pair goes
    // and 30 letters remain. With 29 letters the pair just fits. The byte FF is not UTF-8 and
    // becomes U+FFFD.
    const std::string thirtyLetters(30, 'a');
    const std::string microphone = "\xF0\x9F\x8E\xA4";  // U+1F3A4, two UTF-16 units
    devices.Write(Source("Front Mic (IDT High Definition Audio CODEC)") + Source("Speakers/HP (IDT High Definitio") +
                  Source("Mic") + Source(thirtyLetters + microphone) + Source(thirtyLetters.substr(1) + microphone) +
                  Source("Mic \xFF"));
    const std::u16string thirty(30, u'a');
    EXPECT_EQ(Names(CLSID_AudioInputDeviceCategory),
              (std::vector<std::u16string>{u"Front Mic (IDT High Definition ", u"Speakers/HP (IDT High Definitio",
                                           u"Mic", thirty, thirty.substr(1) + u"\U0001F3A4", u"Mic \uFFFD"}));
}

TEST_F(DeviceListingTest, DescriptionIsTheDisplayNameInFull) {
    // The first name has 43 units, well past the limit of FriendlyName, and must come back uncut;
    // the stray byte is still replaced as it is there.
    devices.Write(Source("Front Mic (IDT High Definition Audio CODEC)") + Source("Mic \xFF"));
    ComPtr<IEnumMoniker> listing = Listing(CLSID_AudioInputDeviceCategory);
    ASSERT_TRUE(listing);
    std::u16string name;
    EXPECT_EQ(ReadName(NextMoniker(listing.get()).get(), &name, u"Description"), S_OK);
    EXPECT_EQ(name, u"Front Mic (IDT High Definition Audio CODEC)");
    EXPECT_EQ(ReadName(NextMoniker(listing.get()).get(), &name, u"Description"), S_OK);
    EXPECT_EQ(name, u"Mic \uFFFD");
}

TEST_F(DeviceListingTest, PropertyTheBagLacksIsAFailureWithTheValueLeftEmpty) {
    // Two ways to lack a property: a device with an empty name is listed but has no FriendlyName,
    // and "DevicePath" is missing even from a named device. ReadName itself checks that the value
    // stays empty.
    devices.Write(Source("") + Source("Mic"));
    ComPtr<IEnumMoniker> listing = Listing(CLSID_AudioInputDeviceCategory);
    ASSERT_TRUE(listing);
    std::u16string name;
    EXPECT_EQ(ReadName(NextMoniker(listing.get()).get(), &name), E_NOT_SET);
    EXPECT_EQ(ReadName(NextMoniker(listing.get()).get(), &name, u"DevicePath"), E_NOT_SET);
}

TEST_F(DeviceListingTest, MonikerBindsToAFilterWithTheCategorysPin) {
    devices.Write(Source("Mic") + Sink("Speakers"));
    struct {
        const char* title;
        const CLSID* category;
        FilterRole role;
        std::u16string pinName;
        GstPadDirection direction;
    } cases[] = {{"capture", &CLSID_AudioInputDeviceCategory, FilterRole::Capture, u"Capture", GST_PAD_SRC},
                 {"render", &CLSID_AudioRendererCategory, FilterRole::Render, u"Audio Input pin (rendered)",
                  GST_PAD_SINK}};
    for (const auto& bound : cases) {
        SCOPED_TRACE(bound.title);
        ComPtr<IMoniker> moniker = FirstMoniker(*bound.category);
        ASSERT_TRUE(moniker);
        IBaseFilter* pFilter = nullptr;
        ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter)), S_OK);
        ComPtr<IBaseFilter> filter = ComPtr<IBaseFilter>::Adopt(pFilter);
        // IID_DeviceFilter reaches the implementing class behind the interface, whose role, pin
        // name and pad the test can then read. The query adds a reference of its own, so it gets a
        // second holder beside that of filter.
        DeviceFilter* own = nullptr;
        ASSERT_EQ(filter->QueryInterface(IID_DeviceFilter, reinterpret_cast<void**>(&own)), S_OK);
        ComPtr<DeviceFilter> device = ComPtr<DeviceFilter>::Adopt(own);
        EXPECT_EQ(device->Role(), bound.role);
        EXPECT_EQ(std::u16string(device->PinName()), bound.pinName);
        // Seen from outside the filter, a capture pin gives sound and is a source pad, while a
        // render pin takes sound and is a sink pad.
        EXPECT_EQ(GST_PAD_DIRECTION(device->Pad()), bound.direction);
    }
}

TEST_F(DeviceListingTest, RenderFilterConvertsAndResamplesForItsDevice) {
    devices.Write(Sink("Speakers"));
    ComPtr<IMoniker> moniker = FirstMoniker(CLSID_AudioRendererCategory);
    ASSERT_TRUE(moniker);
    IBaseFilter* pFilter = nullptr;
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter)), S_OK);
    ComPtr<IBaseFilter> filter = ComPtr<IBaseFilter>::Adopt(pFilter);
    DeviceFilter* own = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_DeviceFilter, reinterpret_cast<void**>(&own)), S_OK);
    ComPtr<DeviceFilter> device = ComPtr<DeviceFilter>::Adopt(own);

    // Follow the pin inwards: conversion, then resampling, then the device's own element,
    // which has no output.
    GstPad* target = gst_ghost_pad_get_target(GST_GHOST_PAD(device->Pad()));
    ASSERT_NE(target, nullptr);
    std::vector<std::string> chain;
    GstElement* element = gst_pad_get_parent_element(target);
    gst_object_unref(target);
    // Each round owns one reference to element and drops it before moving to the element linked to
    // its "src" pad. The walk ends at an element with no such pad, or with one that is not linked.
    while (element) {
        GstElementFactory* factory = gst_element_get_factory(element);
        chain.push_back(factory ? GST_OBJECT_NAME(factory) : "");
        GstPad* source = gst_element_get_static_pad(element, "src");
        GstPad* peer = source ? gst_pad_get_peer(source) : nullptr;
        if (source) gst_object_unref(source);
        gst_object_unref(element);
        element = peer ? gst_pad_get_parent_element(peer) : nullptr;
        if (peer) gst_object_unref(peer);
    }
    // The third entry is the device's own element, so it is only counted and not checked by name.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], "audioconvert");
    EXPECT_EQ(chain[1], "audioresample");
}

TEST_F(DeviceListingTest, DeviceWhoseElementCannotBeMadeGivesNoFilter) {
    // The device still appears in the listing and yields a moniker; the failure shows only when
    // the moniker is bound.
    devices.Write(Sink("Broken", "broken"));
    ComPtr<IMoniker> moniker = FirstMoniker(CLSID_AudioRendererCategory);
    ASSERT_TRUE(moniker);
    // Starts non-null, so the null checked below proves that a failed bind clears the caller's
    // pointer.
    IBaseFilter* pFilter = reinterpret_cast<IBaseFilter*>(&moniker);
    EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter)),
              E_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(pFilter, nullptr);
}

}  // namespace
