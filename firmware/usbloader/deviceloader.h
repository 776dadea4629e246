#pragma once
// A loader that programs one unit: reference counted, and telling its
// delegate of every status change.

#include "deviceloaderstatus.h"

#include <atomic>

class DeviceLoaderDelegate;

class DeviceLoader : public DeviceLoaderStatus {
public:
    DeviceLoader() = default;

    void Notify() override;
    virtual int32_t AddRef() { return ++m_refcount; }
    virtual int32_t Release();
    // Programs the unit once; true when everything was written.
    virtual bool Program() = 0;

    void setDelegate(DeviceLoaderDelegate *delegate) { m_delegate = delegate; }

protected:
    ~DeviceLoader() override = default;

private:
    std::atomic<int32_t> m_refcount{1};
    DeviceLoaderDelegate *m_delegate = nullptr;
};
