/*
 * Defines the table that class lookup searches, pairing each built-in class with the function that
 * creates it.
 */
#include "builtin_classes.h"

#include "com/class_registry.h"
#include "directshow.h"

const BuiltinClass BUILTIN_CLASSES[] = {
    {CLSID_FilterGraph, CreateFilterGraph},
    {CLSID_SystemDeviceEnum, CreateSystemDeviceEnum},
};
const std::size_t BUILTIN_CLASS_COUNT = sizeof(BUILTIN_CLASSES) / sizeof(BUILTIN_CLASSES[0]);
