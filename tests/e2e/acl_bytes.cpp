/*
 * Packs an ACL into the bytes of its extended attribute: a 4-byte version 2, then 8 bytes per
 * entry in the order given, so three entries make 28 bytes.
 */
#include "tests/e2e/acl_bytes.h"

#include <cstring>

namespace qx::e2e {

std::vector<char> AclBytes(const std::vector<AclEntry>& entries)
{
    std::vector<char> bytes(4);
    const uint32_t version = 2;
    std::memcpy(bytes.data(), &version, sizeof version);
    for (const AclEntry& entry : entries) {
        const size_t at = bytes.size();
        bytes.resize(at + 8);
        std::memcpy(bytes.data() + at, &entry.tag, 2);
        std::memcpy(bytes.data() + at + 2, &entry.permissions, 2);
        std::memcpy(bytes.data() + at + 4, &entry.id, 4);
    }
    return bytes;
}

} // namespace qx::e2e
