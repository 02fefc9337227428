/*
 * Backs local memory with the C heap, so LocalFree must only get blocks from there.
 */
#include "platform/win/local_memory.h"

#include <cstdlib>

#include "platform/win/last_error.h"

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    // Asks for at least one byte, since malloc(0) may return null, which would look like failure.
    void* block = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, bytes == 0 ? 1 : bytes)
                                                : std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL LocalFree(HLOCAL block)
{
    std::free(block);
    return nullptr;
}
