// The component-object runtime: IUnknown, class factories, apartments, object creation, and
// the task memory in which one object hands a block to another.
#pragma once

#include "com_base.h"
#include "result_codes.h"

#define STDMETHODCALLTYPE
// For methods that return an HRESULT; STDMETHOD_ takes the return type first. The interfaces add =
// 0 themselves to make a method pure.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

// {00000000-0000-0000-C000-000000000046}
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-000000000046}
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The root of every interface here. Derived interfaces append their methods, so these three keep
// the first places in the method table. A pointer obtained through QueryInterface carries a
// reference that the receiver must release.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;

protected:
    // Protected and not virtual: deleting through an interface pointer does not compile, so
    // Release is the way to let an object go.
    ~IUnknown() = default;
};

// CreateInstance makes an object and asks it for riid in one step; a non-null pUnkOuter asks for
// aggregation.
struct IClassFactory : IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    STDMETHOD(LockServer)(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

// Flags to be combined with |. Multithreaded is 0, the absence of COINIT_APARTMENTTHREADED, so
// testing for it with & can never succeed.
enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
};

enum REGCLS : DWORD {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
};

HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// Class objects registered here are found by CoCreateInstance before the platform's own classes.
HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD dwClsContext, DWORD flags, DWORD* lpdwRegister);
// Takes the number that CoRegisterClassObject wrote through lpdwRegister, not the class id.
HRESULT CoRevokeClassObject(DWORD dwRegister);

// Memory that one side allocates and the other frees, such as a media type that a pin hands
// out: a block from CoTaskMemAlloc is freed with CoTaskMemFree by its last holder. Freeing a
// null pointer does nothing.
void* CoTaskMemAlloc(SIZE_T cb);
void CoTaskMemFree(void* pv);
