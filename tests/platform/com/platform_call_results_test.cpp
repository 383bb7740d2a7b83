// What the calls on strings, values, apartments and object creation return, case by case.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "counted_object.h"
#include "media_platform.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes handed out (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using test_support::ClassRegistration;
using test_support::FakeClassFactory;

// Bytes the heap has handed out and not had back, in every arena. Under AddressSanitizer the
// heap is the sanitizer's own, and mallinfo2 sees none of it.
int64_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks counts the blocks in use inside the arenas, hblkhd those mapped on their own. A
    // large allocation may take either way, so both are added.
    struct mallinfo2 heap = mallinfo2();
    // Signed, so that code which frees more than it allocates gives a negative difference and not
    // a huge one.
    return static_cast<int64_t>(heap.uordblks + heap.hblkhd);
#endif
}

// Large enough that a freed block goes back to the heap's free lists, where mallinfo2 sees it,
// and not to a per-thread cache, where it would still count as in use.
const std::u16string kLongText(4096, u'x');

// How much of the heap a piece of code keeps.
int64_t BytesKeptBy(const std::function<void()>& code) {
    // The thread's first allocation sets up its arena, which would count as kept. (volatile:
    // the compiler may drop a malloc that nothing reads.)
    void* volatile warmUp = std::malloc(kLongText.size() * sizeof(OLECHAR));
    // Freed before the first reading, so the warm-up's 8192 bytes (4096 units of two bytes) do not
    // enter the difference.
    std::free(warmUp);
    // The readings cover the whole process, so an allocation by another thread between them would
    // be counted too. The test's main thread only waits in join meanwhile.
    int64_t before = HeapBytesInUse();
    code();
    return HeapBytesInUse() - before;
}

// Reduces a creation to its result code: an object that does come back is released at once. The
// pointer starts as null, so a failure that leaves it alone releases nothing.
HRESULT Create(REFCLSID clsid, REFIID iid, IUnknown* outer = nullptr) {
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, iid, &object);
    if (object) static_cast<IUnknown*>(object)->Release();
    return hr;
}

// Returns only the second call's result. The first call is the first one only on a fresh thread,
// which the test gives each case.
HRESULT InitialiseThen(DWORD first, DWORD second) {
    CoInitializeEx(nullptr, first);
    return CoInitializeEx(nullptr, second);
}

// {0BADC1A5-0000-4000-8000-000000000001}
constexpr CLSID kUnknownClass = {0x0BADC1A5, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

// One row of the table: a call boiled down to a single number, and the number expected. Lengths,
// result codes and yes-or-no answers all fit into int64_t, so one test body serves them all.
struct CallCase {
    const char* name;
    std::function<int64_t()> call;
    int64_t expected;
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// object's bytes.
void PrintTo(const CallCase& row, std::ostream* out) { *out << row.name; }

const CallCase kCallCases[] = {
    // BSTR
    {"SysStringLenCountsUnitsWithoutTerminator",
     [] {
         BSTR text = SysAllocString(OLESTR("abc"));
         // The length is read before the string is freed; the rows below keep the same order.
         int64_t length = SysStringLen(text);
         SysFreeString(text);
         return length;
     },
     3},
    {"BstrEndsWithAZeroUnit",
     [] {
         BSTR text = SysAllocString(OLESTR("abc"));
         int64_t terminator = text[3];
         SysFreeString(text);
         return terminator;
     },
     0},
    {"BstrCarriesItsByteCountInFront",
     [] {
         BSTR text = SysAllocString(OLESTR("abc"));
         // A BSTR points at its first character, and the 32-bit word just before it holds the
         // length in bytes: 3 units of 2 bytes make 6, without the terminator.
         int64_t byteCount = reinterpret_cast<const uint32_t*>(text)[-1];
         SysFreeString(text);
         return byteCount;
     },
     6},
    {"SurrogatePairCountsAsTwoUnits",
     [] {
         // This character lies beyond U+FFFF and takes two UTF-16 units, D834 and DD1E. The length
         // counts units, not characters.
         BSTR text = SysAllocString(u"\U0001D11E");
         int64_t length = SysStringLen(text);
         SysFreeString(text);
         return length;
     },
     2},
    {"SysAllocStringLenKeepsEmbeddedZeros",
     [] {
         // The explicit length carries the copy past the zero in the middle. The terminator is
         // expected after the third unit, at index 3.
         BSTR text = SysAllocStringLen(u"a\0b", 3);
         int64_t length = SysStringLen(text);
         bool kept = text[1] == 0 && text[2] == u'b' && text[3] == 0;
         SysFreeString(text);
         // -1 can never be a length, so lost contents cannot pass for a right answer.
         return kept ? length : -1;
     },
     3},
    {"EmptyBstrHasLengthZero",
     [] {
         BSTR text = SysAllocString(OLESTR(""));
         // SysStringLen gives 0 for null as well, so null is turned into -1 to tell it from an
         // allocated empty string.
         int64_t length = text ? SysStringLen(text) : -1;
         SysFreeString(text);
         return length;
     },
     0},
    {"SysAllocStringOfNoneIsNone", [] { return static_cast<int64_t>(SysAllocString(nullptr) == nullptr); }, 1},
    {"NullBstrHasLengthZero", [] { return static_cast<int64_t>(SysStringLen(nullptr)); }, 0},
    {"SysFreeStringOfNullDoesNothing", [] { return BytesKeptBy([] { SysFreeString(nullptr); }); }, 0},
    {"SysAllocStringHoldsHeap",
     [] {
         BSTR text = nullptr;
         int64_t held = BytesKeptBy([&] { text = SysAllocString(kLongText.c_str()); });
         SysFreeString(text);
         // At least the characters' 8192 bytes, not exactly: the length in front, the terminator
         // and the heap's rounding come on top.
         return static_cast<int64_t>(held >= static_cast<int64_t>(kLongText.size() * sizeof(OLECHAR)));
     },
     1},
    {"SysFreeStringGivesTheBlockBack",
     [] { return BytesKeptBy([] { SysFreeString(SysAllocString(kLongText.c_str())); }); }, 0},

    // VARIANT
    {"VariantInitMakesAnEmptyValue",
     [] {
         VARIANT value;
         // A type other than empty is set first, so VT_EMPTY afterwards can only come from
         // VariantInit.
         value.vt = VT_BSTR;
         VariantInit(&value);
         return static_cast<int64_t>(value.vt);
     },
     VT_EMPTY},
    {"VariantClearFreesItsBstr",
     [] {
         // The string is allocated and cleared inside the measured code, so the difference is 0
         // only if VariantClear frees what bstrVal points to.
         return BytesKeptBy([] {
             VARIANT value;
             VariantInit(&value);
             value.vt = VT_BSTR;
             value.bstrVal = SysAllocString(kLongText.c_str());
             VariantClear(&value);
         });
     },
     0},
    {"VariantClearLeavesAnEmptyValue",
     [] {
         VARIANT value;
         VariantInit(&value);
         value.vt = VT_BSTR;
         value.bstrVal = SysAllocString(OLESTR("name"));
         HRESULT hr = VariantClear(&value);
         // Asks for both the success code and the reset type; clearing that reported success but
         // kept VT_BSTR would leave a pointer to a freed string.
         return static_cast<int64_t>(SUCCEEDED(hr) && value.vt == VT_EMPTY);
     },
     1},
    {"VariantClearOfAnEmptyValueSucceeds",
     [] {
         VARIANT value;
         VariantInit(&value);
         return static_cast<int64_t>(VariantClear(&value));
     },
     S_OK},
    {"VariantClearOfNoneIsInvalid", [] { return static_cast<int64_t>(VariantClear(nullptr)); }, E_INVALIDARG},

    // CoInitializeEx, on a thread that has not initialised yet
    {"FirstInitialisationSucceeds", [] { return static_cast<int64_t>(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); },
     S_OK},
    {"SingleThreadedAgainIsFalse",
     [] { return static_cast<int64_t>(InitialiseThen(COINIT_APARTMENTTHREADED, COINIT_APARTMENTTHREADED)); }, S_FALSE},
    {"MultithreadedAgainIsFalse",
     [] { return static_cast<int64_t>(InitialiseThen(COINIT_MULTITHREADED, COINIT_MULTITHREADED)); }, S_FALSE},
    {"SingleThreadedOnMultithreadedChangesMode",
     [] { return static_cast<int64_t>(InitialiseThen(COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED)); },
     RPC_E_CHANGED_MODE},
    {"MultithreadedOnSingleThreadedChangesMode",
     [] { return static_cast<int64_t>(InitialiseThen(COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED)); },
     RPC_E_CHANGED_MODE},
    {"ARefusedChangeKeepsTheFirstMode",
     [] {
         InitialiseThen(COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED);
         // Had the refused call switched the thread to single-threaded, asking for multithreaded
         // now would give RPC_E_CHANGED_MODE and not S_FALSE.
         return static_cast<int64_t>(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
     },
     S_FALSE},
    {"ReservedPointerIsInvalid",
     [] {
         // Any address will do, since it is only the pointer being non-null that must be refused.
         int reserved = 0;
         return static_cast<int64_t>(CoInitializeEx(&reserved, COINIT_APARTMENTTHREADED));
     },
     E_INVALIDARG},
    {"InitialisationIsPerThread",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         HRESULT onOtherThread = S_OK;
         // The outer thread has initialised and the new one has not, so creation fails only if the
         // state is kept per thread. join comes before the result is read.
         std::thread([&] { onOtherThread = Create(CLSID_FilterGraph, IID_IGraphBuilder); }).join();
         return static_cast<int64_t>(onOtherThread);
     },
     CO_E_NOTINITIALIZED},

    // CoCreateInstance
    {"CreateBeforeInitialisationFails", [] { return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_IGraphBuilder)); },
     CO_E_NOTINITIALIZED},
    {"CreateWithAnOuterObjectFails",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         // Serves only as some IUnknown to pass as the outer object; it is not registered for any
         // class.
         FakeClassFactory outer(E_FAIL);
         return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_IGraphBuilder, &outer));
     },
     CLASS_E_NOAGGREGATION},
    {"CreateOfAnUnknownClassFails",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         return static_cast<int64_t>(Create(kUnknownClass, IID_IUnknown));
     },
     REGDB_E_CLASSNOTREG},
    {"CreateWithAnInterfaceTheClassLacksFails",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_ICreateDevEnum));
     },
     E_NOINTERFACE},
    {"FailedCreateLeavesNoObject",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         // The pointer starts with its own address, a value that is not null, so null at the end
         // must have been written by the failed call.
         void* object = &object;
         CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object);
         return static_cast<int64_t>(object == nullptr);
     },
     1},
    {"CreateIntoNoOutPointerFails",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         // Called directly, because Create always passes a place for the object.
         return static_cast<int64_t>(
             CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, nullptr));
     },
     E_POINTER},
    {"FilterGraphAsGraphBuilder",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_IGraphBuilder));
     },
     S_OK},
    {"FilterGraphAsMediaControl",
     [] {
         // This row creates its object on a multithreaded thread, where the other creation rows
         // use a single-threaded one.
         CoInitializeEx(nullptr, COINIT_MULTITHREADED);
         return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_IMediaControl));
     },
     S_OK},
    {"SystemDeviceEnumAsCreateDevEnum",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         return static_cast<int64_t>(Create(CLSID_SystemDeviceEnum, IID_ICreateDevEnum));
     },
     S_OK},
    {"SystemDeviceEnumIsNoGraph",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         return static_cast<int64_t>(Create(CLSID_SystemDeviceEnum, IID_IMediaControl));
     },
     E_NOINTERFACE},
    {"RegisteredClassComesBeforeTheBuiltIn",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         // Fails with a code that the built-in class would not give here, so the result tells
         // which of the two was asked. It is declared before the registration and so outlives it.
         FakeClassFactory failing(E_ACCESSDENIED);
         ClassRegistration registration(CLSID_FilterGraph, &failing);
         return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_IGraphBuilder));
     },
     E_ACCESSDENIED},
    {"RevokedClassGivesWayToTheBuiltIn",
     [] {
         CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
         FakeClassFactory failing(E_ACCESSDENIED);
         { ClassRegistration registration(CLSID_FilterGraph, &failing); }
         // The inner block has ended the registration by now. If it still held, the factory's
         // E_ACCESSDENIED would come back as in the row above.
         return static_cast<int64_t>(Create(CLSID_FilterGraph, IID_IGraphBuilder));
     },
     S_OK},
    {"RevokedRegistrationDropsItsReference",
     [] {
         FakeClassFactory factory(E_FAIL);
         { ClassRegistration registration(kUnknownClass, &factory); }
         // Read after the inner block, when the reference taken for the registration must have
         // been given back.
         return static_cast<int64_t>(factory.References());
     },
     0},
    {"RevokingAnUnknownCookieFails", [] { return static_cast<int64_t>(CoRevokeClassObject(0xFFFFFFFF)); },
     CO_E_OBJNOTREG},
};

class PlatformCallTest : public testing::TestWithParam<CallCase> {};

TEST_P(PlatformCallTest, Returns) {
    // Written by the case's thread and read only after join, so it needs no lock.
    int64_t result = 0;
    // A thread of its own: no case finds the object runtime initialised by another.
    std::thread([&] { result = GetParam().call(); }).join();
    // Hexadecimal, because most of the failures to tell apart are result codes.
    EXPECT_EQ(result, GetParam().expected) << std::hex << "0x" << result << " instead of 0x" << GetParam().expected;
}

// The row's name becomes part of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformCallTest, testing::ValuesIn(kCallCases),
                         [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

}  // namespace
