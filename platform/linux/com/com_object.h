// The reference count that every platform object shares: the last Release deletes the object.
// The object itself answers QueryInterface for the interfaces it implements.
#pragma once

#include <atomic>

#include "com_runtime.h"

template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

    // Hands out one more reference as the interface asked for.
    template <typename Interface>
    HRESULT Give(Interface* self, void** ppv) {
        AddRef();
        *ppv = self;
        return S_OK;
    }

private:
    std::atomic<ULONG> references_{1};
};
