#pragma once
// Memory, record output and swap file of the render buffer, the list store and the render
// engine, all through the job's device context.
#include "platform/win/types.h"

class CSMemBlock;
class RBPageServices;
struct DeviceContext;

namespace qx::render {

// Memory kinds: 1 and 2 the general collection, 3 the record collection (bounded, swapped).
inline constexpr WORD kMemGeneral = 1;
inline constexpr WORD kMemTables = 2;
inline constexpr WORD kMemRecords = 3;

// A zero-filled, locked block. 0 or positive on success; negative (and -1612 in the device
// context) on failure, with *block and *address null. Record memory that is refused first
// makes the page's lists swap records out and is asked once more.
int32_t RBAllocate(DeviceContext* dc, CSMemBlock** block, void** address, WORD kind, DWORD size);
int32_t RBFree(DeviceContext* dc, CSMemBlock** block, WORD kind);
int32_t RBReallocate(DeviceContext* dc, CSMemBlock** block, void** address, WORD kind, DWORD size);
// Free bytes of the record collection.
DWORD RBRecordMemoryFree(DeviceContext* dc);

// The page being recorded, when the back end's page provides render lists.
RBPageServices* RBPageOf(DeviceContext* dc);

// Record bytes: in spool mode to the front-end spool file (bytes written, *position = where
// they start), else to render list `selector` of the current page (0). Negative on failure.
int32_t RBWriteData(BYTE selector, DeviceContext* dc, const void* data, WORD length, DWORD* position);

// Appends to the swap file: the position of the data, or -1 (-1613 in the device context,
// the swap file deleted).
LONG RBSwapOut(DeviceContext* dc, const void* data, WORD length);
// 1 when `length` bytes at `position` were read, else 0 (the error set).
int32_t RBSwapIn(DeviceContext* dc, void* buffer, DWORD position, WORD length);

// The swap file of a page: created exclusively (owner only) among the job engine's
// temporary files, deleted when the page ends.
int32_t RBCreateSwapFile(DeviceContext* dc);
void RBDeleteSwapFile(DeviceContext* dc);

// Byte size of a compression-19 image from the job's image codec; 0 (and -16) on failure.
WORD RBGetImageSize(DeviceContext* dc, const void* image);

// -6 once the job is cancelled, else 0.
int32_t RBPollCancel(DeviceContext* dc);

} // namespace qx::render
