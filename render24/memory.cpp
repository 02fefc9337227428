/*
 * Passes allocation and release on to the context's memory manager, turning a missing manager or a
 * failed request into a null block.
 */
#include "render24/memory.h"

#include "common/csmemcollection.h"
#include "inc/device_context.h"

namespace qx::render24 {
namespace {

constexpr char kSourceName[] = "render24";

} // namespace

uint8_t* AllocateBlock(DeviceContext* dc, size_t size, uint32_t line)
{
    // The manager takes a 32-bit size, so a larger one would be cut short by the cast below.
    if (dc == nullptr || dc->pMemA == nullptr || size == 0 || size > UINT32_MAX)
        return nullptr;
    BYTE* block = nullptr;
    if (dc->pMemA->NewBlockPtrA(static_cast<DWORD>(size), 0, &block, kSourceName, line) < 0)
        return nullptr;
    return block;
}

void FreeBlock(DeviceContext* dc, void* block)
{
    if (dc != nullptr && dc->pMemA != nullptr && block != nullptr)
        dc->pMemA->DeleteBlockPtr(static_cast<BYTE*>(block));
}

} // namespace qx::render24
