#include "platform/win/folder_writers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/win/owned_descriptor.h"
#include "platform/win/posix_acl.h"

namespace qx {
namespace {

constexpr uint16_t kWrite = 2;

bool ThisUserOrRoot(uid_t user)
{
    return user == ::geteuid() || user == 0;
}

// Whether the user of this name is this one or root. A name the password database does not
// know, or cannot be asked about, could be anyone's.
bool NamesThisUserOrRoot(const char* name)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    int error = 0;
    while ((error = ::getpwnam_r(name, &entry, scratch.data(), scratch.size(), &found)) == ERANGE)
        scratch.resize(scratch.size() * 2);
    return error == 0 && found != nullptr && ThisUserOrRoot(found->pw_uid);
}

// Whether the group database lists a member of the group other than this user and root. A
// database that cannot be asked could list anyone.
bool ListsAnotherMember(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> scratch(16384);
    int error = 0;
    while ((error = ::getgrgid_r(group, &entry, scratch.data(), scratch.size(), &found)) == ERANGE)
        scratch.resize(scratch.size() * 2);
    if (error != 0)
        return true;
    if (found == nullptr)
        return false;
    for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member)
        if (!NamesThisUserOrRoot(*member))
            return true;
    return false;
}

// Whether the group is the own group of a user other than this one and root. The password
// database is read from its start, which one reader at a time may do.
bool OwnGroupOfAnother(gid_t group)
{
    static std::mutex reading;
    const std::lock_guard lock(reading);
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> scratch(16384);
    bool another = false;
    ::setpwent();
    for (;;) {
        const int error = ::getpwent_r(&entry, scratch.data(), scratch.size(), &found);
        // The same entry is read again into more room.
        if (error == ERANGE) {
            scratch.resize(scratch.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr)
            break;
        if (found->pw_gid == group && !ThisUserOrRoot(found->pw_uid)) {
            another = true;
            break;
        }
    }
    ::endpwent();
    return another;
}

bool HoldsAnotherUser(gid_t group)
{
    return ListsAnotherMember(group) || OwnGroupOfAnother(group);
}

// A descriptor that only finds the folder has its ACL read through /proc: one opened anew to
// be read is asked directly where the folder may be read, with or without /proc.
int ReadFolderAcl(int folder, std::vector<AclEntry>& acl)
{
    const OwnedDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return ReadAccessAcl(readable.Get() >= 0 ? readable.Get() : folder, acl);
}

} // namespace

OtherWriters OtherWritersOf(int folder, const struct stat& info)
{
    if ((info.st_mode & S_IWOTH) != 0 || (!ThisUserOrRoot(info.st_uid) && (info.st_mode & S_IWUSR) != 0))
        return OtherWriters::Some;
    std::vector<AclEntry> acl;
    const int error = ReadFolderAcl(folder, acl);
    if (error == ENODATA) {
        const bool group = (info.st_mode & S_IWGRP) != 0 && HoldsAnotherUser(info.st_gid);
        return group ? OtherWriters::Some : OtherWriters::None;
    }
    if (error != 0) {
        errno = error;
        return OtherWriters::Unknown;
    }
    // The mask bounds every entry but the owner's and everyone's, which the bits show.
    for (const AclEntry& entry : acl)
        if (entry.names == AclEntry::Names::Mask && (entry.permissions & kWrite) == 0)
            return OtherWriters::None;
    for (const AclEntry& entry : acl) {
        if ((entry.permissions & kWrite) == 0)
            continue;
        const bool another = (entry.names == AclEntry::Names::User && !ThisUserOrRoot(entry.id)) ||
                             (entry.names == AclEntry::Names::OwningGroup && HoldsAnotherUser(info.st_gid)) ||
                             (entry.names == AclEntry::Names::Group && HoldsAnotherUser(entry.id));
        if (another)
            return OtherWriters::Some;
    }
    return OtherWriters::None;
}

} // namespace qx
