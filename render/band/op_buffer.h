#pragma once
// A band's op bytes: one growable block, never larger than 0xFE00 bytes. Bytes that cannot
// be stored (no memory) are dropped; the allocator has failed the job by then.
#include "platform/win/types.h"

class CSMemBlock;
struct DeviceContext;

namespace qx::render {

class RBOpBuffer {
public:
    static constexpr DWORD kCap = 0xFE00;
    static constexpr DWORD kGrowth = 2048;

    explicit RBOpBuffer(DeviceContext* dc) : dc_(dc) {}
    ~RBOpBuffer();
    RBOpBuffer(const RBOpBuffer&) = delete;
    RBOpBuffer& operator=(const RBOpBuffer&) = delete;

    void Append(const void* bytes, DWORD n);
    void Put8(BYTE value) { Append(&value, 1); }
    void Put16(WORD value);
    void Put32(DWORD value);
    // Overwrites bytes already appended.
    void Patch(DWORD offset, const void* bytes, DWORD n);

    const BYTE* Data() const { return data_; }
    DWORD Used() const { return used_; }
    void Clear() { used_ = 0; }

private:
    bool Grow(DWORD needed);

    DeviceContext* dc_;
    CSMemBlock* block_ = nullptr;
    BYTE* data_ = nullptr;
    DWORD used_ = 0;
    DWORD capacity_ = 0;
};

} // namespace qx::render
