// Drops the reference a holder has, if any, and leaves the holder empty.
#pragma once

template <typename T>
void SafeRelease(T** ppT) {
    if (*ppT) {
        (*ppT)->Release();
        *ppT = nullptr;
    }
}
