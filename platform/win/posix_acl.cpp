#include "platform/win/posix_acl.h"

#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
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
constexpr uint16_t kUser = 0x02;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kGroup = 0x08;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;

std::atomic<bool> refusingForTests{false};

// fgetxattr answers EBADF for a descriptor that only finds its file (O_PATH): the system's link
// to the descriptor reads the same file's attribute, where /proc shows it.
ssize_t GetAttribute(int file, const char* name, char* value, size_t size)
{
    const ssize_t got = ::fgetxattr(file, name, value, size);
    if (got >= 0 || errno != EBADF)
        return got;
    const std::string own = "/proc/self/fd/" + std::to_string(file);
    return ::getxattr(own.c_str(), name, value, size);
}

// 0 with the attribute's value, or the error number: ENODATA where the file has none.
int ReadAttribute(int file, const char* name, std::vector<char>& value)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = GetAttribute(file, name, nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = GetAttribute(file, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return 0;
        }
        // Changed between the two calls: asked again.
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}

// Whether the error says the file has no such ACL, or could have none (ENOTSUP is EOPNOTSUPP).
bool NoAcl(int error)
{
    return error == ENODATA || error == EOPNOTSUPP;
}

int SetAttribute(int file, const char* name, const std::vector<char>& value)
{
    if (refusingForTests) {
        errno = EPERM;
        return -1;
    }
    return ::fsetxattr(file, name, value.data(), value.size(), 0);
}

int RemoveAttribute(int file, const char* name)
{
    if (refusingForTests) {
        errno = EPERM;
        return -1;
    }
    return ::fremovexattr(file, name);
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

uint32_t IdAt(const std::vector<char>& acl, size_t at)
{
    uint32_t id = 0;
    std::memcpy(&id, acl.data() + at + 4, sizeof id);
    return id;
}

std::optional<AclEntry::Names> NamesOf(uint16_t tag)
{
    switch (tag) {
    case kUserObj: return AclEntry::Names::Owner;
    case kUser: return AclEntry::Names::User;
    case kGroupObj: return AclEntry::Names::OwningGroup;
    case kGroup: return AclEntry::Names::Group;
    case kMask: return AclEntry::Names::Mask;
    case kOther: return AclEntry::Names::Others;
    default: return std::nullopt;
    }
}

void SetPermissionsAt(std::vector<char>& acl, size_t at, uint16_t permissions)
{
    std::memcpy(acl.data() + at + 2, &permissions, sizeof permissions);
}

// Whether the ACL grants only what the mode bits show: the owner's, the owning group's and
// others' entries, and no other.
bool OnlyModeBits(const std::vector<char>& acl)
{
    for (size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const uint16_t tag = TagAt(acl, at);
        if (tag != kUserObj && tag != kGroupObj && tag != kOther)
            return false;
    }
    return true;
}

// 0 with the file's access ACL where it has one beyond its mode bits, else ENODATA, or the
// error that kept it from being read.
int ReadExtendedAcl(int file, std::vector<char>& acl)
{
    const int error = ReadAttribute(file, kAccess, acl);
    if (NoAcl(error) || (error == 0 && OnlyModeBits(acl)))
        return ENODATA;
    return error;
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

int ReadAccessAcl(int file, std::vector<AclEntry>& entries)
{
    std::vector<char> acl;
    if (const int error = ReadExtendedAcl(file, acl); error != 0)
        return error;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0)
        return EINVAL;
    entries.clear();
    for (size_t at = kHeader; at < acl.size(); at += kEntry) {
        const std::optional<AclEntry::Names> names = NamesOf(TagAt(acl, at));
        if (!names)
            return EINVAL;
        entries.push_back(AclEntry{*names, IdAt(acl, at), PermissionsAt(acl, at)});
    }
    return 0;
}

bool CopyAccessAcl(int from, int to)
{
    std::vector<char> acl;
    int error = ReadExtendedAcl(from, acl);
    if (error == 0)
        return SetAttribute(to, kAccess, acl) == 0;
    if (error == ENODATA) {
        // Nothing to copy: the temporary loses an ACL its folder's default gave it, and nothing
        // is asked where it has none, as a file system may refuse every change to attributes.
        error = ReadExtendedAcl(to, acl);
        if (error == ENODATA)
            return true;
        if (error == 0)
            return RemoveAttribute(to, kAccess) == 0 || NoAcl(errno);
    }
    errno = error;
    return false;
}

FolderDefault GiveDefaultAcl(int folder, int file, mode_t mode)
{
    std::vector<char> acl;
    if (const int error = ReadAttribute(folder, kDefault, acl); error != 0)
        return NoAcl(error) ? FolderDefault::None : FolderDefault::Unread;
    if (acl.size() < kHeader + kEntry || (acl.size() - kHeader) % kEntry != 0)
        return FolderDefault::Unread;
    MaskByMode(acl, mode);
    // The system sets the file's mode from the ACL, and keeps no ACL that the mode says whole.
    return SetAttribute(file, kAccess, acl) == 0 ? FolderDefault::Given : FolderDefault::Refused;
}

void ActAsAclRefusingFileSystemForTests(bool refusing)
{
    refusingForTests = refusing;
}

} // namespace qx
