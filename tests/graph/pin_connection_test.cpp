// The connection and the start against counted stand-ins: which lines are written, which
// failures are reported, what is asked of each filter, and that every pin and enumerator
// handed out comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_text.h"
#include "counted_object.h"
#include "error_text.h"
#include "expected_console_text.h"
#include "graph/pin_connection.h"
#include "recorded_boxes.h"

namespace {

using test_support::CountedObject;
using test_support::TextOf;

const char* const ENUMERATED_CAPTURE = test_support::kCapturePinsEnumeratedLine;
const char* const FOUND_CAPTURE = test_support::kCapturePinFoundLine;
const char* const ENUMERATED_RENDER = test_support::kRenderPinsEnumeratedLine;
const char* const FOUND_RENDER = test_support::kRenderPinFoundLine;
const char* const CONNECTED = test_support::kPinsConnectedLine;
const char* const LISTENING = test_support::kListeningLine;

class FakePin final : public CountedObject<IPin> {
public:
    HRESULT connectResult = S_OK;
    int connectCalls = 0;
    // Kept without a reference of its own, so it serves only for comparing addresses afterwards
    // and does not disturb the counts.
    IPin* receivePin = nullptr;
    // Null from the start, so a null here proves nothing alone; connectCalls shows whether Connect
    // ran.
    const AM_MEDIA_TYPE* mediaType = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPin) return Give(static_cast<IPin*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override {
        ++connectCalls;
        receivePin = pReceivePin;
        mediaType = pmt;
        return connectResult;
    }
};

class FakeEnumPins final : public CountedObject<IEnumPins> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IEnumPins) return Give(static_cast<IEnumPins*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG, IPin**, ULONG* pcFetched) override {
        ADD_FAILURE() << "the enumerator only tests the filter; pins are found by identifier";
        if (pcFetched) *pcFetched = 0;
        // ADD_FAILURE does not stop the test, so the call still ends the list properly and a loop
        // over Next can finish.
        return S_FALSE;
    }
};

// Holds its enumerator and pin as members, each with its own count. A release to zero must not
// destroy them, which lets the test read their counts once the connection is over; the filter has
// to outlive the pointers it lends.
class FakeFilter final : public CountedObject<IBaseFilter> {
public:
    HRESULT enumResult = S_OK;
    HRESULT findResult = S_OK;
    std::vector<std::u16string> pinsAskedFor;
    FakeEnumPins enumerator;
    FakePin pin;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IBaseFilter) return Give(static_cast<IBaseFilter*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** ppEnum) override {
        *ppEnum = nullptr;
        // Only failures withhold the enumerator. S_FALSE hands it out with its reference and is
        // returned as it is, which is how a case tries a success code other than S_OK.
        if (FAILED(enumResult)) return enumResult;
        enumerator.AddRef();
        *ppEnum = &enumerator;
        return enumResult;
    }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR Id, IPin** ppPin) override {
        // Noted before the scripted answer, so a lookup that fails still shows in the list.
        pinsAskedFor.push_back(Id);
        *ppPin = nullptr;
        if (FAILED(findResult)) return findResult;
        pin.AddRef();
        *ppPin = &pin;
        return findResult;
    }
};

class FakeControl final : public CountedObject<IMediaControl> {
public:
    HRESULT runResult = S_OK;
    int runCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IMediaControl) return Give(static_cast<IMediaControl*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Run() override {
        ++runCalls;
        return runResult;
    }
};

// What each stand-in answers; every call succeeds unless a case says otherwise.
struct Answers {
    // False passes a null pointer in place of the filter; the codes of that side then play no
    // part.
    bool withCapture = true;
    bool withRender = true;
    HRESULT captureEnum = S_OK;
    HRESULT captureFind = S_OK;
    HRESULT renderEnum = S_OK;
    HRESULT renderFind = S_OK;
    HRESULT connect = S_OK;
    HRESULT run = S_OK;
};

// One row of the table: change edits answers that start as all successes, output is the whole
// console text expected, and reports lists the codes whose texts the boxes must show, in that
// order.
struct Case {
    const char* title;
    std::function<void(Answers&)> change;
    std::string output;
    std::vector<HRESULT> reports;
};

std::vector<Case> Cases() {
    // One operand must be a std::string, since + does not join two char pointers. Each pair is a
    // side's full output when both its steps work.
    const std::string capture = std::string(ENUMERATED_CAPTURE) + FOUND_CAPTURE;
    const std::string render = std::string(ENUMERATED_RENDER) + FOUND_RENDER;
    return {
        {"every step succeeds", [](Answers&) {}, capture + render + CONNECTED + LISTENING, {}},
        {"S_FALSE from the enumerators and the lookups counts as success",
         [](Answers& a) { a.captureEnum = a.captureFind = a.renderEnum = a.renderFind = S_FALSE; },
         capture + render + CONNECTED + LISTENING,
         {}},
        {"a render filter without that pin", [](Answers& a) { a.renderFind = VFW_E_NOT_FOUND; },
         capture + ENUMERATED_RENDER + LISTENING, {VFW_E_NOT_FOUND}},
        {"a capture filter without that pin: the render side is still looked up",
         [](Answers& a) { a.captureFind = VFW_E_NOT_FOUND; }, ENUMERATED_CAPTURE + render + LISTENING,
         {VFW_E_NOT_FOUND}},
        {"a failed capture enumerator means no capture lookup", [](Answers& a) { a.captureEnum = E_OUTOFMEMORY; },
         render + LISTENING, {E_OUTOFMEMORY}},
        {"a failed render enumerator means no render lookup", [](Answers& a) { a.renderEnum = E_UNEXPECTED; },
         capture + LISTENING, {E_UNEXPECTED}},
        {"both sides fail, each reported in order",
         [](Answers& a) {
             // The capture side stops before its first line and the render side after its first,
             // so the output holds one enumerated line and the listening line, with two reports.
             a.captureEnum = E_OUTOFMEMORY;
             a.renderFind = VFW_E_NOT_FOUND;
         },
         ENUMERATED_RENDER + std::string(LISTENING), {E_OUTOFMEMORY, VFW_E_NOT_FOUND}},
        {"a failed connection still runs the graph", [](Answers& a) { a.connect = VFW_E_NO_ACCEPTABLE_TYPES; },
         capture + render + LISTENING, {VFW_E_NO_ACCEPTABLE_TYPES}},
        {"Run answering S_FALSE writes the same line as S_OK", [](Answers& a) { a.run = S_FALSE; },
         capture + render + CONNECTED + LISTENING, {}},
        {"a graph that cannot start is reported, with no line of its own", [](Answers& a) { a.run = E_BUSY; },
         capture + render + CONNECTED, {E_BUSY}},
        {"no capture filter: its steps are skipped without a report", [](Answers& a) { a.withCapture = false; },
         render + LISTENING, {}},
        {"no render filter: its steps are skipped without a report", [](Answers& a) { a.withRender = false; },
         capture + LISTENING, {}},
        {"no filters at all",
         [](Answers& a) {
             // Nothing is left to look up or connect, yet the graph is still run.
             a.withCapture = false;
             a.withRender = false;
         },
         LISTENING, {}},
    };
}

TEST(PinConnectionTest, WritesEachSucceededStepAndReportsEachFailure) {
    for (const Case& testCase : Cases()) {
        SCOPED_TRACE(testCase.title);
        Answers c;
        testCase.change(c);
        // New fakes for each case start with counts at zero and empty records, so one case cannot
        // affect the next.
        FakeFilter capture;
        FakeFilter render;
        FakeControl control;
        capture.enumResult = c.captureEnum;
        capture.findResult = c.captureFind;
        capture.pin.connectResult = c.connect;
        render.enumResult = c.renderEnum;
        render.findResult = c.renderFind;
        control.runResult = c.run;
        // In place before the calls, since boxes are recorded only while this object lives. Each
        // box is answered at once, so a reported failure does not hold up the test.
        test_support::RecordedBoxes boxes;

        // Both calls share one capture, so the comparison also covers the order between the
        // connection lines and the run line.
        std::string output = ConsoleTextOf([&] {
            ConnectCaptureToRenderer(c.withCapture ? &capture : nullptr, c.withRender ? &render : nullptr);
            RunGraph(&control);
        });

        EXPECT_EQ(output, testCase.output);
        std::vector<std::u16string> expectedTexts;
        for (HRESULT hr : testCase.reports) expectedTexts.push_back(TextOf(hr));
        std::vector<std::u16string> texts;
        for (const auto& box : boxes.Shown()) {
            texts.push_back(box.text);
            EXPECT_EQ(box.caption, u"Error!");
        }
        // Comparing the whole lists checks the number and order of the boxes along with their
        // texts.
        EXPECT_EQ(texts, expectedTexts);

        // A pin is looked up only after its filter's enumerator worked, and by its identifier.
        auto asked = [](bool present, HRESULT enumResult, const char16_t* id) {
            // For instance, with the render filter present and renderEnum = E_UNEXPECTED the list
            // is empty; with S_FALSE it holds the one identifier.
            return present && SUCCEEDED(enumResult) ? std::vector<std::u16string>{id} : std::vector<std::u16string>{};
        };
        EXPECT_EQ(capture.pinsAskedFor, asked(c.withCapture, c.captureEnum, u"Capture"));
        EXPECT_EQ(render.pinsAskedFor, asked(c.withRender, c.renderEnum, u"Audio Input pin (rendered)"));

        // Only the two pins found are connected: the capture pin to the render pin, with no
        // media type, so that they agree on a format themselves.
        bool bothFound = !capture.pinsAskedFor.empty() && SUCCEEDED(c.captureFind) && !render.pinsAskedFor.empty() &&
                         SUCCEEDED(c.renderFind);
        // Whether a lookup took place has to be part of bothFound: when captureEnum is
        // E_OUTOFMEMORY, captureFind is still S_OK though no pin was found.
        EXPECT_EQ(capture.pin.connectCalls, bothFound ? 1 : 0);
        EXPECT_EQ(render.pin.connectCalls, 0);
        if (bothFound) {
            EXPECT_EQ(capture.pin.receivePin, &render.pin);
            EXPECT_EQ(capture.pin.mediaType, nullptr);
        }
        // Expected in every case, even after failed lookups or a refused connection, and just once
        // when Run itself fails.
        EXPECT_EQ(control.runCalls, 1);

        for (const FakeFilter* filter : {&capture, &render}) {
            EXPECT_EQ(filter->References(), 0);
            EXPECT_EQ(filter->enumerator.References(), 0);
            EXPECT_EQ(filter->pin.References(), 0);
        }
        EXPECT_EQ(control.References(), 0);
    }
}

}  // namespace
