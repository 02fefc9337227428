#pragma once
// A mutex named across every process of the machine. The thread that owns it may take it
// again; it is free once released as often as it was taken.
#include "platform/win/types.h"

class CSMutex {
public:
    // A null or empty name makes a mutex of this object alone.
    explicit CSMutex(LPCWSTR name);
    CSMutex(const CSMutex&) = delete;
    CSMutex& operator=(const CSMutex&) = delete;
    virtual ~CSMutex();

    // 0 once the calling thread owns the mutex (waiting as long as it takes), else negative.
    virtual int32_t Aquire();
    // 0 when released; negative when the calling thread does not own it.
    virtual int32_t Release();

private:
    HANDLE handle_ = nullptr;
};
