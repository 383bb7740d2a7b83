/*
 * Checks what ListAudioDevices prints and returns when the system's capture and render devices are
 * fakes. List registers both categories, runs the listing with the two output streams captured and
 * hands back the result, which the tests compare as exact text. The last test instead runs the
 * program's own FindDeviceMoniker over the same devices and expects the listing to mark the
 * position it returns. Reference counts are checked after each run, and the remaining fake objects
 * when a test ends.
 */
#include "tools/device_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "devices/device_lookup.h"
#include "fake_devices.h"
#include "message_box_presenter.h"
#include "devices/route_table.h"

namespace {

using test_support::FakeCategory;
using test_support::FakeDevice;
using test_support::DevicePosition;
using test_support::RegisteredDeviceEnum;

// The short names are the first 31 UTF-16 units of the full ones. For the capture device the
// trailing space is the 31st unit and part of the name.
const std::u16string CAPTURE_NAME = u"Front Mic (IDT High Definition ";
const std::u16string CAPTURE_FULL_NAME = u"Front Mic (IDT High Definition Audio CODEC)";
const std::u16string RENDER_NAME = u"Speakers/HP (IDT High Definitio";
const std::u16string RENDER_FULL_NAME = u"Speakers/HP (IDT High Definition Audio CODEC)";

// The headings spell the names out, so they must be changed together with the constants above.
const std::string CAPTURE_HEADING =
    "Capture devices, the program takes the first one named \"Front Mic (IDT High Definition \":\n";
const std::string RENDER_HEADING =
    "Render devices, the program takes the first one named \"Speakers/HP (IDT High Definitio\":\n";

FakeCategory Devices(std::vector<FakeDevice> devices) { return FakeCategory{std::move(devices)}; }
// S_FALSE is how CreateClassEnumerator reports a category without devices; the listing treats it
// as success.
FakeCategory NoDevices() { return FakeCategory{{}, S_FALSE}; }
FakeCategory StandardRender() { return Devices({{RENDER_NAME, RENDER_FULL_NAME}}); }
// Must stay below RENDER_HEADING, which it copies: objects at this level are initialized in the
// order of their definitions.
const std::string STANDARD_RENDER_LINES =
    RENDER_HEADING + "* 31 \"Speakers/HP (IDT High Definitio\" Speakers/HP (IDT High Definition Audio CODEC)\n";

struct Listing {
    HRESULT hr;
    std::string out;
    std::string err;
};

// Every test ends with each object of the fakes released.
class DeviceListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // PickedCapturePosition creates a COM object directly and relies on this call.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED)));
        // The program's own lookup reports unreadable devices; nobody is there to answer.
        previous_ = SetMessageBoxPresenter([](const std::u16string&, const std::u16string&, UINT) { return IDOK; });
    }
    void TearDown() override {
        SetMessageBoxPresenter(previous_);
        test_support::HeldObjects held = test_support::CountHeldAndLetGo();
        EXPECT_EQ(held.enumerators, 0);
        EXPECT_EQ(held.monikers, 0);
        EXPECT_EQ(held.bags, 0);
        EXPECT_EQ(held.filters, 0);
    }

    // A failing createResult makes the creation of the device enumerator itself fail, before
    // either category is listed.
    static Listing List(FakeCategory capture, FakeCategory render, HRESULT createResult = S_OK) {
        RegisteredDeviceEnum registered(std::move(capture), std::move(render), createResult);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        HRESULT hr = ListAudioDevices();
        // Flushed while the capture is still on, so that no buffered text is missing from out.
        std::cout.flush();
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(registered.Enumerator().References(), 0);
        return {hr, out, err};
    }

private:
    MessageBoxPresenter previous_;
};

// Two near misses come first: one name lacks the trailing space (30 units, not 31), the other
// starts with a small f. The last two devices both have the wanted name, and only the earlier gets
// the star, because ListDevice marks nothing once a device is picked.
TEST_F(DeviceListingTest, ListsEveryDeviceInOrderAndMarksOnlyTheFirstWithTheWantedName) {
    Listing listing = List(Devices({{u"Front Mic (IDT High Definition", u"Front Mic (IDT High Definition"},
                                    {u"front mic (IDT High Definition ", u"front mic (IDT High Definition Audio)"},
                                    {CAPTURE_NAME, CAPTURE_FULL_NAME},
                                    {CAPTURE_NAME, u"Front Mic (IDT High Definition Audio CODEC) #2"}}),
                           StandardRender());
    EXPECT_EQ(listing.hr, S_OK);
    EXPECT_EQ(listing.out, CAPTURE_HEADING +
                               "  30 \"Front Mic (IDT High Definition\" Front Mic (IDT High Definition\n"
                               "  31 \"front mic (IDT High Definition \" front mic (IDT High Definition Audio)\n"
                               "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)\n"
                               "  31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC) #2\n" +
                               STANDARD_RENDER_LINES);
    EXPECT_EQ(listing.err, "");
}

// Two ways to find nothing: without an enumerator the listing prints "no devices" alone, while a
// list of other names ends with the no-match line. Neither is a failure, so the result stays S_OK.
TEST_F(DeviceListingTest, SaysWhenACategoryIsEmptyOrHasNoDeviceOfThatName) {
    Listing listing = List(NoDevices(), Devices({{u"HDMI", u"HDMI / DisplayPort"}}));
    EXPECT_EQ(listing.hr, S_OK);
    EXPECT_EQ(listing.out, CAPTURE_HEADING + "  no devices\n" + RENDER_HEADING +
                               "   4 \"HDMI\" HDMI / DisplayPort\n"
                               "  no device has that name\n");
}

TEST_F(DeviceListingTest, ShowsWhyANameCannotBeReadAndGoesOnToTheNextDevice) {
    // Both failing devices carry the wanted name, yet the star goes to the third: a device whose
    // name cannot be read is never picked.
    FakeDevice noBag{CAPTURE_NAME, CAPTURE_FULL_NAME, E_ACCESSDENIED};
    // This code has no message text, so the expected line shows just the number.
    FakeDevice noName{CAPTURE_NAME, CAPTURE_FULL_NAME, S_OK, MakeResult(0x80041234)};
    Listing listing = List(Devices({noBag, noName, {CAPTURE_NAME, CAPTURE_FULL_NAME}}), StandardRender());
    EXPECT_EQ(listing.hr, S_OK);
    EXPECT_EQ(listing.out, CAPTURE_HEADING +
                               "  -- the name cannot be read: Access to the device was denied. (0x80070005)\n"
                               "  -- the name cannot be read: (0x80041234)\n"
                               "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)\n" +
                               STANDARD_RENDER_LINES);
}

// The counts are UTF-16 units, not characters: the first name has 8 + 1 + 7 + 1 + 2 = 19, since
// U+1F3A4 takes two. Each control character is shown as one U+FFFD, which keeps the second name on
// one line; its count of 10 includes the three controls.
TEST_F(DeviceListingTest, WritesNamesAsUtf8OnOneLineAndCountsTheirUnits) {
    // No "Description": the friendly name is all the platform has, as on Windows.
    Listing listing = List(Devices({{u"Mikrofon (K\u00fcche) \U0001F3A4", std::nullopt},
                                    {u"Line\nIn\t2\u007f", u"Line\nIn\t2\u007f (rear)"}}),
                           StandardRender());
    EXPECT_EQ(listing.out, CAPTURE_HEADING +
                               "  19 \"Mikrofon (K\u00fcche) \U0001F3A4\" Mikrofon (K\u00fcche) \U0001F3A4\n"
                               "  10 \"Line\uFFFDIn\uFFFD2\uFFFD\" Line\uFFFDIn\uFFFD2\uFFFD (rear)\n"
                               "  no device has that name\n" +
                               STANDARD_RENDER_LINES);
}

// One row of the failure table: capture and createResult go in, out and err are the exact texts
// expected.
struct ListFailure {
    const char* what;
    FakeCategory capture;
    HRESULT createResult;
    std::string out;
    std::string err;
};

// In the first three cases the render devices are still listed, because ListAudioDevices goes on
// to the next route after a failure. Without the device enumerator there is nothing to go through,
// so out stays empty.
TEST_F(DeviceListingTest, ReportsAListThatCannotBeReadOnStandardErrorAndFails) {
    FakeCategory failingNext = Devices({{CAPTURE_NAME, CAPTURE_FULL_NAME}});
    // Takes effect after the device has been delivered, so the device's line is expected in out
    // before the failure shows up in err.
    failingNext.endResult = E_UNEXPECTED;
    // MakeResult(2) is a success code other than S_OK that brings no enumerator; ListRouteDevices
    // turns it into E_UNEXPECTED.
    const ListFailure cases[] = {
        {"no enumerator", FakeCategory{{}, E_FAIL}, S_OK, CAPTURE_HEADING + STANDARD_RENDER_LINES,
         "audio-passthrough-devices: cannot list the capture devices: The operation failed. (0x80004005)\n"},
        {"success without an enumerator", FakeCategory{{}, MakeResult(2)}, S_OK,
         CAPTURE_HEADING + STANDARD_RENDER_LINES,
         "audio-passthrough-devices: cannot list the capture devices: An unexpected failure occurred. (0x8000ffff)\n"},
        {"enumeration failing on the way", failingNext, S_OK,
         CAPTURE_HEADING +
             "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)\n" +
             STANDARD_RENDER_LINES,
         "audio-passthrough-devices: cannot list the capture devices: An unexpected failure occurred. (0x8000ffff)\n"},
        {"no device enumerator", Devices({}), REGDB_E_CLASSNOTREG, "",
         "audio-passthrough-devices: cannot create the system device enumerator: The class is not registered. "
         "(0x80040154)\n"},
    };
    for (const ListFailure& failure : cases) {
        SCOPED_TRACE(failure.what);
        Listing listing = List(failure.capture, StandardRender(), failure.createResult);
        // The render list succeeds after the capture list has failed, so this also checks that a
        // later success does not hide an earlier failure.
        EXPECT_TRUE(FAILED(listing.hr));
        EXPECT_EQ(listing.out, failure.out);
        EXPECT_EQ(listing.err, failure.err);
    }
}

// The position of the marked device among the capture lines; -1 when none is marked.
int MarkedCapturePosition(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    // Drops the capture heading, so that the first device line is position 0.
    std::getline(lines, line);
    // Stops at the render heading, since the starred line below it belongs to the other category.
    for (int position = 0; std::getline(lines, line) && line.rfind("Render devices", 0) != 0; ++position) {
        if (line.rfind("* ", 0) == 0) return position;
    }
    return -1;
}

// The position of the device the program's own lookup returns; -1 for none.
int PickedCapturePosition(FakeCategory capture) {
    RegisteredDeviceEnum registered(std::move(capture), StandardRender());
    ICreateDevEnum* pDeviceEnum = NULL;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&pDeviceEnum)))) {
        // Neither a position nor the -1 for none, so a failed setup cannot pass as agreement with
        // MarkedCapturePosition.
        return -2;
    }
    // Uses the program's own constant and not this file's CAPTURE_NAME.
    BSTR name = SysAllocString(CAPTURE_DEVICE_NAME);
    // The lookup's trace and " found" line are not what this compares.
    ::testing::internal::CaptureStdout();
    IMoniker* pMoniker = FindDeviceMoniker(pDeviceEnum, CLSID_AudioInputDeviceCategory, name);
    // Text left in the buffer could otherwise slip into the next capture, where List would return
    // it as part of the listing.
    std::cout.flush();
    ::testing::internal::GetCapturedStdout();
    // Read before SafeRelease gives up the moniker.
    int position = pMoniker ? DevicePosition(pMoniker) : -1;
    SafeRelease(&pMoniker);
    SysFreeString(name);
    SafeRelease(&pDeviceEnum);
    // The local pointer is released by now, so any count left would be a reference that the lookup
    // kept.
    EXPECT_EQ(registered.Enumerator().References(), 0);
    return position;
}

// No position is written down here; the lookup supplies it. With otherName before two wanted
// devices the listing has to mark 1, and with an empty list both sides give -1.
TEST_F(DeviceListingTest, MarksTheDeviceThatTheProgramsOwnLookupReturns) {
    // The first unit of sameLowBytes is U+0146, whose low byte 0x46 is the letter F, so a
    // comparison of low bytes alone could not tell the two names apart.
    const FakeDevice wanted{CAPTURE_NAME, CAPTURE_FULL_NAME};
    // Differs from the wanted name only in the upper eight bits of its first unit.
    const FakeDevice sameLowBytes{u"\u0146ront Mic (IDT High Definition ", std::nullopt};
    const FakeDevice unreadable{CAPTURE_NAME, CAPTURE_FULL_NAME, E_FAIL};
    const FakeDevice otherName{u"Monitor of Speakers/HP (IDT Hig", std::nullopt};
    const std::vector<std::vector<FakeDevice>> lists = {
        {wanted},
        {otherName, wanted, wanted},
        {sameLowBytes, wanted},
        {unreadable, otherName, wanted},
        {sameLowBytes, otherName},
        {},
    };
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE("list " + std::to_string(i));
        int picked = PickedCapturePosition(Devices(lists[i]));
        // Devices takes its vector by value, so the lookup and the listing each get their own copy
        // of the same list.
        EXPECT_EQ(MarkedCapturePosition(List(Devices(lists[i]), StandardRender()).out), picked);
    }
}

}  // namespace
