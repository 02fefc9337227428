/*
 * Builds PML requests in a caller's buffer and frames each one as a printer escape command. A
 * Build function writes the bare request at the start of the given space, and WrapPmlCommand then
 * moves it back to make room for the prefix, so the two are called in that order on the same
 * address. BuildAlignPmlJob repeats this pair for each alignment value and closes with a commit
 * request. A length of 0 means failure throughout, which is unambiguous because no valid request
 * is empty.
 */
#include "services/jobs/pml.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace qx::services {
namespace {

constexpr BYTE kPmlCommand = 4;
constexpr BYTE kPmlTypeValue = 8;
constexpr BYTE kPmlTypeCommit = 0x20;
constexpr BYTE kCommitValue = 15;
constexpr DWORD kLengthFieldExtra = 4; // "PML " counts in the frame's length

// Command, type, id length, id, data type: the bytes before a request's value length.
DWORD PutHeader(BYTE* buffer, DWORD size, const PmlObject& object, BYTE dataType, DWORD valueBytes)
{
    const size_t n = object.id.size();
    // Checked before the first byte is written, so a refusal leaves the buffer untouched. Besides
    // the id and value, 5 bytes are counted: the four header bytes and the value's length. A
    // 7-byte id with a 2-byte value needs 14.
    if (!buffer || n > 0xFF || size < 5 + n + valueBytes)
        return 0;
    buffer[0] = kPmlCommand;
    buffer[1] = object.type;
    buffer[2] = static_cast<BYTE>(n);
    std::copy(object.id.begin(), object.id.end(), buffer + 3);
    buffer[3 + n] = dataType;
    return static_cast<DWORD>(4 + n);
}

struct AlignRequest {
    std::array<BYTE, 7> id;
    BYTE idLength;
    LONG AlignValues::*value; // null: the value 0
};

} // namespace

DWORD BuildPmlSetRequest(BYTE* buffer, DWORD size, const PmlObject& object, LONG value)
{
    // Only the low 16 bits are sent: 300 goes as 01 2C, -4 as FF FC, and 0x10000 as no value bytes
    // at all, like 0.
    const WORD low = static_cast<WORD>(value);
    const DWORD valueBytes = low == 0 ? 0 : (low >> 8) == 0 ? 1 : 2;
    const DWORD at = PutHeader(buffer, size, object, kPmlTypeValue, valueBytes);
    if (at == 0)
        return 0;
    buffer[at] = static_cast<BYTE>(valueBytes);
    if (valueBytes == 1) {
        buffer[at + 1] = static_cast<BYTE>(low);
    } else if (valueBytes == 2) {
        buffer[at + 1] = static_cast<BYTE>(low >> 8);
        buffer[at + 2] = static_cast<BYTE>(low);
    }
    return at + 1 + valueBytes;
}

DWORD BuildPmlCommitRequest(BYTE* buffer, DWORD size, const PmlObject& object)
{
    const DWORD at = PutHeader(buffer, size, object, kPmlTypeCommit, 2);
    if (at == 0)
        return 0;
    buffer[at] = 1;
    buffer[at + 1] = kCommitValue;
    return at + 2;
}

DWORD WrapPmlCommand(BYTE* buffer, DWORD size, DWORD length)
{
    // The first limit protects the local copy below, which holds kPmlMaxRequest bytes.
    if (!buffer || length > kPmlMaxRequest || length > size)
        return 0;
    BYTE request[kPmlMaxRequest];
    // Copied aside because the prefix is about to overwrite the start of the request.
    std::memcpy(request, buffer, length);
    // A 13-byte request gives the length 17 and a 10-byte prefix, 23 bytes in all.
    const std::string prefix = "\033&b" + std::to_string(length + kLengthFieldExtra) + "WPML ";
    if (prefix.size() + length > size)
        return 0;
    std::memcpy(buffer, prefix.data(), prefix.size());
    std::memcpy(buffer + prefix.size(), request, length);
    return static_cast<DWORD>(prefix.size() + length);
}

int BuildAlignPmlJob(BYTE* buffer, DWORD size, const AlignValues& values)
{
    // The requests go out in this order. An entry with a null member sends the value 0 and does
    // not read AlignValues::unused.
    static constexpr AlignRequest kRequests[] = {
        {{1, 4, 1, 5, 3, 2, 5}, 7, &AlignValues::setA},   {{1, 4, 1, 5, 3, 3, 5}, 7, &AlignValues::setC},
        {{1, 4, 1, 5, 3, 4, 5}, 7, &AlignValues::meanAC}, {{1, 4, 1, 5, 3, 2, 6}, 7, &AlignValues::setB},
        {{1, 4, 1, 5, 3, 3, 6}, 7, &AlignValues::setD},   {{1, 4, 1, 5, 3, 4, 6}, 7, &AlignValues::meanBD},
        {{1, 4, 1, 5, 3, 1, 7}, 7, &AlignValues::setE},   {{1, 4, 1, 5, 3, 2, 7}, 7, nullptr},
        {{1, 4, 1, 5, 3, 3, 7}, 7, nullptr},              {{1, 4, 1, 5, 3, 4, 7}, 7, nullptr},
    };
    static constexpr BYTE kCommitId[] = {1, 4, 1, 5, 1, 8};
    if (!buffer)
        return 0;
    DWORD used = 0;
    for (const AlignRequest& request : kRequests) {
        const PmlObject object{0, {request.id.data(), request.idLength}};
        // Each request starts where the last frame ended. A frame takes 22 to 24 bytes depending
        // on its value, so with the commit a job needs 242 to 256 bytes. When space runs out, the
        // frames already written stay in the buffer.
        const DWORD length =
            BuildPmlSetRequest(buffer + used, size - used, object, request.value ? values.*request.value : 0);
        const DWORD framed = length ? WrapPmlCommand(buffer + used, size - used, length) : 0;
        if (framed == 0)
            return 0;
        used += framed;
    }
    const DWORD length = BuildPmlCommitRequest(buffer + used, size - used, PmlObject{0, kCommitId});
    const DWORD framed = length ? WrapPmlCommand(buffer + used, size - used, length) : 0;
    return framed ? 1 : 0;
}

} // namespace qx::services
