#pragma once
// PML requests that set printer values, framed for sending inside a raw job.
#include "platform/win/types.h"

#include <cstdint>
#include <span>

namespace qx::services {

struct PmlObject {
    BYTE type = 0;
    std::span<const BYTE> id;
};

// Largest request WrapPmlCommand frames.
inline constexpr DWORD kPmlMaxRequest = 40;

// Each returns the request's length, or 0 when it does not fit the buffer of `size` bytes
// (or the id is longer than a length byte counts).
// Set: command 4, type, id length and id, data type 8, the value's length (0, 1 or 2) and
// the low 16 bits of the value without its zero high byte, high byte first.
DWORD BuildPmlSetRequest(BYTE* buffer, DWORD size, const PmlObject& object, LONG value);
// Commit: command 4, type, id length and id, data type 0x20, length 1, value 15.
DWORD BuildPmlCommitRequest(BYTE* buffer, DWORD size, const PmlObject& object);
// Puts ESC & b <length + 4> W "PML " before the request of `length` bytes at the buffer's
// start; the framed length, or 0 when the request exceeds kPmlMaxRequest or the frame
// does not fit.
DWORD WrapPmlCommand(BYTE* buffer, DWORD size, DWORD length);

// The alignment values of one run: the five sets, the two means and three that stay 0.
struct AlignValues {
    LONG setA = 0;
    LONG setB = 0;
    LONG setC = 0;
    LONG setD = 0;
    LONG setE = 0;
    LONG meanAC = 0;
    LONG meanBD = 0;
    LONG unused[3] = {};
};

// The eleven framed requests of an alignment, one after the other from the buffer's start;
// the rest of the buffer stays as the caller left it (zeros). 1, or 0 when they do not fit.
int BuildAlignPmlJob(BYTE* buffer, DWORD size, const AlignValues& values);

} // namespace qx::services
