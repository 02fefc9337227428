/*
 * Collects op bytes in one block that grows on demand up to a fixed cap. Appends go through Grow,
 * and when it fails the bytes are dropped whole, leaving the earlier contents and length
 * unchanged.
 */
#include "render/band/op_buffer.h"

#include <algorithm>
#include <cstring>

#include "render/memory/rb_services.h"

namespace qx::render {

RBOpBuffer::~RBOpBuffer()
{
    RBFree(dc_, &block_, kMemGeneral);
}

bool RBOpBuffer::Grow(DWORD needed)
{
    if (needed <= capacity_)
        return true;
    if (needed > kCap)
        return false;
    // Rounds up to the next multiple of kGrowth, even from an exact multiple: a step of 256 would
    // turn both 256 and 300 into 512.
    const DWORD capacity = std::min<DWORD>(needed + kGrowth - needed % kGrowth, kCap);
    void* address = data_;
    if (RBReallocate(dc_, &block_, &address, kMemGeneral, capacity) < 0 || address == nullptr)
        return false;
    data_ = static_cast<BYTE*>(address);
    capacity_ = capacity;
    return true;
}

void RBOpBuffer::Append(const void* bytes, DWORD n)
{
    if (!Grow(used_ + n))
        return;
    std::memcpy(data_ + used_, bytes, n);
    used_ += n;
}

void RBOpBuffer::Put16(WORD value)
{
    const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    Append(bytes, 2);
}

void RBOpBuffer::Put32(DWORD value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    Append(bytes, 4);
}

void RBOpBuffer::Patch(DWORD offset, const void* bytes, DWORD n)
{
    // Only bytes already appended can be replaced; a patch reaching past them is ignored.
    if (offset + n <= used_)
        std::memcpy(data_ + offset, bytes, n);
}

} // namespace qx::render
