/*
 * Task memory is the C heap; freeing null does nothing.
 */
#include "com_runtime.h"

#include <cstdlib>

void* CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb); }

void CoTaskMemFree(void* pv) { std::free(pv); }
