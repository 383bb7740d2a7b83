// The classes that CoCreateInstance can make: those registered by callers first, then the layer's own.
#pragma once

#include <cstddef>

#include "com/com_ptr.h"
#include "com_runtime.h"

typedef HRESULT (*ClassCreateFunction)(REFIID riid, void** ppv);

struct BuiltinClass {
    CLSID clsid;
    ClassCreateFunction create;
};

// The layer's own classes. The table is defined above the runtime (builtin_classes.cpp), so that
// the runtime knows none of them.
extern const BuiltinClass BUILTIN_CLASSES[];
extern const std::size_t BUILTIN_CLASS_COUNT;

// Returns a reference to the class object of rclsid, or none when the class is unknown.
ComPtr<IClassFactory> FindClassObject(REFCLSID rclsid);
