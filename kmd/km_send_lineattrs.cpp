/*
 * Packs a line's style data into one KM_LINEATTRS chunk, a fixed head followed by the style array.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kmd/km_senders.h"
#include "kmd/km_writer.h"

// Flags, style count, style state and the style array; width, joins, end caps and the miter
// limit are not sent.
int32_t KMSendLineAttrs(KMPDEV* pdev, const LINEATTRS* lineAttrs, DWORD remaining)
{
    if (lineAttrs == nullptr)
        return KMReportError(pdev, kKMMissingObject);
    // At least one entry is reserved, so a cstyle of 0 still sends one zero DWORD; a cstyle of 3
    // adds 12 bytes. The 64-bit sum keeps a huge cstyle from wrapping before the limit test.
    const uint64_t entries = std::max<ULONG>(lineAttrs->cstyle, 1);
    const uint64_t size = sizeof(KM_LINEATTRS_PACKET) + entries * sizeof(DWORD);
    if (size > UINT32_MAX)
        return KMReportError(pdev, kKMNoMemory);
    // The trailing () zeroes the buffer, so the entries go out as zeros when pstyle is null.
    std::unique_ptr<BYTE[]> chunk(new (std::nothrow) BYTE[size]());
    if (!chunk)
        return KMReportError(pdev, kKMNoMemory);
    const KM_LINEATTRS_PACKET head{KM_LINEATTRS, lineAttrs->fl, lineAttrs->cstyle,
                                   static_cast<DWORD>(lineAttrs->elStyleState.l)};
    std::memcpy(chunk.get(), &head, sizeof head);
    if (lineAttrs->pstyle != nullptr)
        std::memcpy(chunk.get() + sizeof head, lineAttrs->pstyle, size_t{lineAttrs->cstyle} * sizeof(DWORD));
    return KMWritePacket(pdev, chunk.get(), static_cast<DWORD>(size), remaining, TRUE);
}
