#include "platform/win/posix_acl.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace qx {
namespace {

constexpr const char* kAccess = "system.posix_acl_access";
constexpr const char* kDefault = "system.posix_acl_default";

// The system's form of an ACL in an attribute: a 4-byte version, then 8-byte entries of a
// 2-byte tag, 2-byte permissions and 4-byte id, little-endian as the machine.
constexpr size_t kHeader = 4;
constexpr size_t kEntry = 8;
constexpr uint16_t kUserObj = 0x01;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;

std::optional<std::vector<char>> Attribute(int file, const char* name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::fgetxattr(file, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t got = ::fgetxattr(file, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return value;
        }
        // Changed between the two calls: asked again.
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

uint16_t TagAt(const std::vector<char>& acl, size_t at)
{
    uint16_t tag = 0;
    std::memcpy(&tag, acl.data() + at, sizeof tag);
    return tag;
}

uint16_t PermissionsAt(const std::vector<char>& acl, size_t at)
{
    uint16_t permissions = 0;
    std::memcpy(&permissions, acl.data() + at + 2, sizeof permissions);
    return permissions;
}

void SetPermissionsAt(std::vector<char>& acl, size_t at, uint16_t permissions)
{
    std::memcpy(acl.data() + at + 2, &permissions, sizeof permissions);
}

// The default ACL as a file made with `mode` inherits it: the owner's and others' entries
// keep only what the mode grants them, and so does the mask (the owning group's entry where
// there is no mask); named users and groups keep theirs, which the mask bounds.
void MaskByMode(std::vector<char>& acl, mode_t mode)
{
    std::optional<size_t> groupBound;
    for (size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const uint16_t tag = TagAt(acl, at);
        if (tag == kUserObj)
            SetPermissionsAt(acl, at, PermissionsAt(acl, at) & ((mode >> 6) & 7));
        else if (tag == kOther)
            SetPermissionsAt(acl, at, PermissionsAt(acl, at) & (mode & 7));
        else if (tag == kMask || (tag == kGroupObj && !groupBound))
            groupBound = at;
    }
    if (groupBound)
        SetPermissionsAt(acl, *groupBound, PermissionsAt(acl, *groupBound) & ((mode >> 3) & 7));
}

} // namespace

void CopyAccessAcl(int from, int to)
{
    if (const std::optional<std::vector<char>> acl = Attribute(from, kAccess))
        (void)::fsetxattr(to, kAccess, acl->data(), acl->size(), 0);
    else
        (void)::fremovexattr(to, kAccess);
}

bool GiveDefaultAcl(int folder, int file, mode_t mode)
{
    std::optional<std::vector<char>> acl = Attribute(folder, kDefault);
    if (!acl || acl->size() < kHeader + kEntry || (acl->size() - kHeader) % kEntry != 0)
        return false;
    MaskByMode(*acl, mode);
    // The system sets the file's mode from the ACL, and keeps no ACL that the mode says whole.
    return ::fsetxattr(file, kAccess, acl->data(), acl->size(), 0) == 0;
}

} // namespace qx
