// The connection and the start against counted stand-ins: which lines are written, which
// failures are reported, what is asked of each filter and pin, and that every pin, enumerator
// and media type handed out comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// What a media type may carry besides its format block; counted, so that its release is seen.
class FakeFormatUnknown final : public CountedObject<IUnknown> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) return Give(static_cast<IUnknown*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

// A wave format of whole frames, as a capture pin describes its stream.
WAVEFORMATEX WaveFormat(DWORD samplesPerSec, WORD channels, WORD bitsPerSample) {
    WAVEFORMATEX wave = {};
    wave.wFormatTag = 1;
    wave.nChannels = channels;
    wave.nSamplesPerSec = samplesPerSec;
    wave.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    wave.nAvgBytesPerSec = samplesPerSec * wave.nBlockAlign;
    wave.wBitsPerSample = bitsPerSample;
    return wave;
}

// A pin that, when told to, also tells its format and takes suggestions of buffers, as a
// capture pin on the platform does. By default it answers only as an IPin.
class FakePin final : public CountedObject<IPin, IAMStreamConfig, IAMBufferNegotiation> {
public:
    HRESULT connectResult = S_OK;
    int connectCalls = 0;
    // Kept without a reference of its own, so it serves only for comparing addresses afterwards
    // and does not disturb the counts.
    IPin* receivePin = nullptr;
    // Null from the start, so a null here proves nothing alone; connectCalls shows whether Connect
    // ran.
    const AM_MEDIA_TYPE* mediaType = nullptr;

    bool withStreamConfig = false;
    bool withBufferNegotiation = false;
    HRESULT getFormatResult = S_OK;
    GUID formatType = FORMAT_WaveFormatEx;
    // The size of the format block handed out; its first bytes are those of wave.
    ULONG formatSize = sizeof(WAVEFORMATEX);
    WAVEFORMATEX wave = WaveFormat(44100, 2, 16);
    bool withFormatUnknown = false;
    FakeFormatUnknown formatUnknown;
    HRESULT suggestResult = S_OK;

    // What was asked of the pin, in order, by the names of the methods.
    std::vector<std::string> calls;
    std::vector<ALLOCATOR_PROPERTIES> suggestions;

    // Both interfaces, telling the given format.
    void OfferWaveFormat(const WAVEFORMATEX& format) {
        withStreamConfig = true;
        withBufferNegotiation = true;
        wave = format;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPin) return Give(static_cast<IPin*>(this), ppv);
        if (riid == IID_IAMStreamConfig && withStreamConfig) return Give(static_cast<IAMStreamConfig*>(this), ppv);
        if (riid == IID_IAMBufferNegotiation && withBufferNegotiation) {
            return Give(static_cast<IAMBufferNegotiation*>(this), ppv);
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override {
        calls.push_back("Connect");
        ++connectCalls;
        receivePin = pReceivePin;
        mediaType = pmt;
        return connectResult;
    }

    // The media type and its block come from the platform's task memory, as a real pin's do,
    // so that the sanitizer build sees one that is kept or freed the wrong way.
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE** ppmt) override {
        calls.push_back("GetFormat");
        *ppmt = nullptr;
        if (FAILED(getFormatResult)) return getFormatResult;
        AM_MEDIA_TYPE* pmt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (!pmt) return E_OUTOFMEMORY;
        *pmt = AM_MEDIA_TYPE{};
        pmt->formattype = formatType;
        pmt->cbFormat = formatSize;
        if (formatSize != 0) {
            pmt->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(formatSize));
            if (!pmt->pbFormat) {
                CoTaskMemFree(pmt);
                return E_OUTOFMEMORY;
            }
            std::memset(pmt->pbFormat, 0, formatSize);
            std::memcpy(pmt->pbFormat, &wave, std::min<size_t>(formatSize, sizeof(wave)));
        }
        if (withFormatUnknown) {
            formatUnknown.AddRef();
            pmt->pUnk = &formatUnknown;
        }
        *ppmt = pmt;
        return getFormatResult;
    }
    HRESULT STDMETHODCALLTYPE SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* pprop) override {
        calls.push_back("SuggestAllocatorProperties");
        suggestions.push_back(*pprop);
        return suggestResult;
    }

    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE*) override { return NotAskedFor("SetFormat"); }
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int*, int*) override {
        return NotAskedFor("GetNumberOfCapabilities");
    }
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int, AM_MEDIA_TYPE**, BYTE*) override {
        return NotAskedFor("GetStreamCaps");
    }
    HRESULT STDMETHODCALLTYPE GetAllocatorProperties(ALLOCATOR_PROPERTIES*) override {
        return NotAskedFor("GetAllocatorProperties");
    }

private:
    HRESULT NotAskedFor(const char* method) {
        ADD_FAILURE() << method << ": the pin's format is only read, and its buffers only suggested";
        return E_NOTIMPL;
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

// What a capture pin is asked: for its format and then for buffers before it connects; for its
// format alone; or nothing before it connects.
const std::vector<std::string> SUGGESTED = {"GetFormat", "SuggestAllocatorProperties", "Connect"};
const std::vector<std::string> FORMAT_ONLY = {"GetFormat", "Connect"};
const std::vector<std::string> CONNECT_ONLY = {"Connect"};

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
        FakeFilter capture;
        FakeFilter render;
        FakeControl control;
        capture.enumResult = c.captureEnum;
        capture.findResult = c.captureFind;
        capture.pin.connectResult = c.connect;
        render.enumResult = c.renderEnum;
        render.findResult = c.renderFind;
        control.runResult = c.run;
        // Both pins would take a suggestion of buffers, so that one to the wrong pin, or where
        // the connection is left out, is seen; neither changes a line or a report.
        capture.pin.OfferWaveFormat(WaveFormat(48000, 2, 16));
        render.pin.OfferWaveFormat(WaveFormat(48000, 2, 16));
        test_support::RecordedBoxes boxes;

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
        EXPECT_EQ(texts, expectedTexts);

        // A pin is looked up only after its filter's enumerator worked, and by its identifier.
        auto asked = [](bool present, HRESULT enumResult, const char16_t* id) {
            return present && SUCCEEDED(enumResult) ? std::vector<std::u16string>{id} : std::vector<std::u16string>{};
        };
        EXPECT_EQ(capture.pinsAskedFor, asked(c.withCapture, c.captureEnum, u"Capture"));
        EXPECT_EQ(render.pinsAskedFor, asked(c.withRender, c.renderEnum, u"Audio Input pin (rendered)"));

        // Only the two pins found are connected: the capture pin to the render pin, with no
        // media type, so that they agree on a format themselves.
        bool bothFound = !capture.pinsAskedFor.empty() && SUCCEEDED(c.captureFind) && !render.pinsAskedFor.empty() &&
                         SUCCEEDED(c.renderFind);
        EXPECT_EQ(capture.pin.connectCalls, bothFound ? 1 : 0);
        EXPECT_EQ(render.pin.connectCalls, 0);
        if (bothFound) {
            EXPECT_EQ(capture.pin.receivePin, &render.pin);
            EXPECT_EQ(capture.pin.mediaType, nullptr);
        }
        // Only the capture pin is asked for buffers, and only just before it connects.
        EXPECT_EQ(capture.pin.calls, bothFound ? SUGGESTED : std::vector<std::string>{});
        EXPECT_EQ(render.pin.calls, std::vector<std::string>{});
        EXPECT_EQ(control.runCalls, 1);

        for (const FakeFilter* filter : {&capture, &render}) {
            EXPECT_EQ(filter->References(), 0);
            EXPECT_EQ(filter->enumerator.References(), 0);
            EXPECT_EQ(filter->pin.References(), 0);
        }
        EXPECT_EQ(control.References(), 0);
    }
}

// {05589F80-C356-11CE-BF01-00AA0055595A}: a video format, which a capture pin of sound would not have.
constexpr GUID VIDEO_INFO_FORMAT = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

struct BufferCase {
    const char* title;
    // From a pin with both interfaces and a full WAVEFORMATEX of 44.1 kHz, 16 bits, stereo.
    std::function<void(FakePin&)> change;
    std::vector<std::string> calls;
    // The buffer size of each suggestion made, in bytes.
    std::vector<LONG> suggestedBytes;
};

std::vector<BufferCase> BufferCases() {
    auto offer = [](DWORD rate, WORD channels, WORD bits) {
        return [=](FakePin& pin) { pin.wave = WaveFormat(rate, channels, bits); };
    };
    return {
        {"44.1 kHz, 16 bits, stereo", offer(44100, 2, 16), SUGGESTED, {1764}},
        {"48 kHz, 16 bits, stereo", offer(48000, 2, 16), SUGGESTED, {1920}},
        {"22050 Hz, 16 bits, mono: 441 bytes is rounded down to whole blocks", offer(22050, 1, 16), SUGGESTED, {440}},
        {"44.1 kHz, 24 bits, stereo: blocks of 6 bytes", offer(44100, 2, 24), SUGGESTED, {2646}},
        {"22050 Hz, 24 bits, stereo: 1323 bytes is rounded down to 220 blocks of 6", offer(22050, 2, 24), SUGGESTED,
         {1320}},
        {"a rate so low that 10 ms is less than a block: one block", offer(50, 2, 16), SUGGESTED, {4}},
        {"a PCM format block of 16 bytes, without cbSize, is enough", [](FakePin& pin) { pin.formatSize = 16; },
         SUGGESTED, {1764}},
        {"a longer block, as of an extensible format, is read for its first fields",
         [](FakePin& pin) { pin.formatSize = 40; }, SUGGESTED, {1764}},
        {"a media type with an object of its own, released once read",
         [](FakePin& pin) { pin.withFormatUnknown = true; }, SUGGESTED, {1764}},
        {"a refused suggestion: the pin keeps its buffers and still connects",
         [](FakePin& pin) {
             pin.suggestResult = E_INVALIDARG;
             pin.withFormatUnknown = true;
         },
         SUGGESTED, {1764}},
        {"a pin with neither interface",
         [](FakePin& pin) {
             pin.withStreamConfig = false;
             pin.withBufferNegotiation = false;
         },
         CONNECT_ONLY, {}},
        {"a pin that tells no format", [](FakePin& pin) { pin.withStreamConfig = false; }, CONNECT_ONLY, {}},
        {"a pin that takes no suggestion, its format freed all the same",
         [](FakePin& pin) {
             pin.withBufferNegotiation = false;
             pin.withFormatUnknown = true;
         },
         FORMAT_ONLY, {}},
        {"GetFormat failing", [](FakePin& pin) { pin.getFormatResult = E_OUTOFMEMORY; }, FORMAT_ONLY, {}},
        {"a format that is not a wave format",
         [](FakePin& pin) {
             pin.formatType = VIDEO_INFO_FORMAT;
             pin.withFormatUnknown = true;
         },
         FORMAT_ONLY, {}},
        {"a wave format block one byte short of a PCM format", [](FakePin& pin) { pin.formatSize = 15; }, FORMAT_ONLY,
         {}},
        {"a wave format without a block", [](FakePin& pin) { pin.formatSize = 0; }, FORMAT_ONLY, {}},
        {"a wave format whose block size is 0", [](FakePin& pin) { pin.wave.nBlockAlign = 0; }, FORMAT_ONLY, {}},
    };
}

TEST(PinConnectionTest, SuggestsBuffersOf10MsBeforeConnectingOrLeavesThePinsOwn) {
    const std::string lines =
        std::string(ENUMERATED_CAPTURE) + FOUND_CAPTURE + ENUMERATED_RENDER + FOUND_RENDER + CONNECTED;
    for (const BufferCase& testCase : BufferCases()) {
        SCOPED_TRACE(testCase.title);
        FakeFilter capture;
        FakeFilter render;
        capture.pin.OfferWaveFormat(WaveFormat(44100, 2, 16));
        testCase.change(capture.pin);
        test_support::RecordedBoxes boxes;

        std::string output = ConsoleTextOf([&] { ConnectCaptureToRenderer(&capture, &render); });

        // Whether the pin takes the suggestion or keeps its own buffers, the program says and
        // reports what it does without one.
        EXPECT_EQ(output, lines);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(capture.pin.calls, testCase.calls);
        EXPECT_EQ(capture.pin.receivePin, &render.pin);

        std::vector<LONG> suggestedBytes;
        for (const ALLOCATOR_PROPERTIES& props : capture.pin.suggestions) {
            suggestedBytes.push_back(props.cbBuffer);
            EXPECT_EQ(props.cBuffers, 4);
            EXPECT_EQ(props.cbAlign, -1);
            EXPECT_EQ(props.cbPrefix, -1);
        }
        EXPECT_EQ(suggestedBytes, testCase.suggestedBytes);

        EXPECT_EQ(capture.pin.References(), 0);
        EXPECT_EQ(capture.pin.formatUnknown.References(), 0);
        EXPECT_EQ(render.pin.References(), 0);
    }
}

}  // namespace
