#pragma once
// ACLs as the system keeps them in a file's attributes, for tests that give a file or folder
// one directly, with no tool of the system's.
#include <cstdint>
#include <vector>

namespace qx::e2e {

// An entry: tag, permissions (read 4, write 2, search 1) and the user or group it names.
struct AclEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id = 0xffffffff;
};

namespace acl {
constexpr uint16_t kUserObj = 0x01;
constexpr uint16_t kUser = 0x02;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kGroup = 0x08;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;
} // namespace acl

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// The attribute's bytes: a version, then the entries.
std::vector<char> AclBytes(const std::vector<AclEntry>& entries);

} // namespace qx::e2e
