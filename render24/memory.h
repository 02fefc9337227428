#pragma once
// Blocks from the device context's memory manager, tagged with the renderer's source name
// and the line that names what they hold.
#include <cstddef>
#include <cstdint>

struct DeviceContext;

namespace qx::render24 {

inline constexpr uint32_t kHatchPatternLine = 831;
inline constexpr uint32_t kBitmapPatternLine = 869;
inline constexpr uint32_t kMonoCopyLine = 899;

// Null when the manager cannot supply size bytes.
uint8_t* AllocateBlock(DeviceContext* dc, size_t size, uint32_t line);
void FreeBlock(DeviceContext* dc, void* block);

} // namespace qx::render24
