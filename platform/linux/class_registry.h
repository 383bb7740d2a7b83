// The classes that CoCreateInstance can make: those registered by callers first, then the platform's own.
#pragma once

#include "com_ptr.h"
#include "com_runtime.h"

// Returns a reference to the class object of rclsid, or none when the class is unknown.
ComPtr<IClassFactory> FindClassObject(REFCLSID rclsid);
