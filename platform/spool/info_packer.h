#pragma once
// Information records the Windows way: the records at the start of the caller's
// buffer, their strings and blobs packed after them. A first pass measures, so a
// buffer too small is refused before anything is written into it.
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "platform/spool/spool_call.h"

namespace qx::spool {

class InfoPacker {
public:
    // `buffer` null: measure only, every pointer handed out is null.
    InfoPacker(BYTE* buffer, size_t recordBytes) : buffer_(buffer), used_(recordBytes) {}

    LPWSTR String(std::u16string_view text);
    // Strings each with their zero, then one more zero.
    LPWSTR MultiString(const std::vector<std::u16string>& texts);
    BYTE* Bytes(std::span<const BYTE> bytes);
    // The 8-bit (UTF-8) forms, for the ANSI records; a null text stays null.
    LPSTR Ansi(LPCWSTR text);
    LPSTR AnsiMultiString(LPCWSTR texts);

    size_t Used() const { return used_; }

private:
    BYTE* Reserve(size_t size, size_t alignment);

    BYTE* buffer_;
    size_t used_;
};

// The checks every information call makes on its arguments, in the system's order: the
// size out-parameter, the level, then a buffer that must be there when a size is given.
inline BOOL CheckInfoRequest(bool knownLevel, LPBYTE buffer, DWORD capacity, LPDWORD needed)
{
    if (!needed)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!knownLevel)
        return Fail(ERROR_INVALID_LEVEL);
    if (!buffer && capacity != 0)
        return Fail(ERROR_INVALID_USER_BUFFER);
    return TRUE;
}

// Packs `count` records made by fill(packer, index). *pcbNeeded always receives the
// size; *pcReturned (when given) the records written.
template <class Record, class Fill>
BOOL PackRecords(size_t count, Fill&& fill, LPBYTE buffer, DWORD capacity, LPDWORD needed, LPDWORD returned)
{
    const size_t recordBytes = count * sizeof(Record);
    InfoPacker measure(nullptr, recordBytes);
    for (size_t i = 0; i < count; ++i)
        fill(measure, i);
    if (returned)
        *returned = 0;
    if (measure.Used() > std::numeric_limits<DWORD>::max())
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    *needed = static_cast<DWORD>(measure.Used());
    if (measure.Used() > capacity || (!buffer && measure.Used() > 0))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    InfoPacker write(buffer, recordBytes);
    for (size_t i = 0; i < count; ++i) {
        Record record = fill(write, i);
        std::memcpy(buffer + i * sizeof(Record), &record, sizeof(Record));
    }
    if (returned)
        *returned = static_cast<DWORD>(count);
    return TRUE;
}

} // namespace qx::spool
