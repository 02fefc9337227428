/*
 * Answers Win32 token and SID calls from the process's Unix groups. ProcessGroups turns group ids
 * into SIDs and adds the administrators' SID where it is due; opening a token stores a copy of
 * such a list behind a handle, and GetTokenInformation lays that copy out in the caller's buffer.
 * A list set by ImpersonateForTest stands in for the process's groups on its own thread, for
 * CallerIsAdministrator and OpenThreadToken, until RevertToSelf drops it.
 */
#include "platform/win/security.h"

#include "platform/win/handle_table.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <grp.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace qx::security {
namespace {

// The group whose members administer printers.
constexpr char kAdministratorsGroup[] = "lpadmin";
constexpr SID_IDENTIFIER_AUTHORITY kUnixAuthority = {{0, 0, 0, 0, 0, 22}};
constexpr DWORD kUnixGroupRid = 2;
constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

// A SID's bytes: revision, count of sub-authorities, authority, sub-authorities.
using Sid = std::vector<BYTE>;

Sid MakeSid(const SID_IDENTIFIER_AUTHORITY& authority, std::initializer_list<DWORD> subAuthorities)
{
    // Eight bytes come before the sub-authorities: one of revision, one of count, six of
    // authority. With two sub-authorities the SID is 8 + 4 * 2 = 16 bytes. There is no padding, so
    // comparing the vectors compares the SIDs.
    Sid sid(8 + 4 * subAuthorities.size());
    sid[0] = 1;
    sid[1] = static_cast<BYTE>(subAuthorities.size());
    std::memcpy(sid.data() + 2, authority.Value, 6);
    BYTE* at = sid.data() + 8;
    for (DWORD sub : subAuthorities) {
        std::memcpy(at, &sub, 4);
        at += 4;
    }
    return sid;
}

Sid Administrators() { return MakeSid(SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}); }

struct Group {
    Sid sid;
    DWORD attributes;
};

// Holds the groups as they were when the token was opened; impersonating or reverting later does
// not change it.
struct Token final : HandleObject {
    static constexpr HandleKind kKind = HandleKind::Token;
    HandleKind Kind() const override { return kKind; }
    std::vector<Group> groups;
};

// Empty while the thread impersonates nobody, which differs from impersonating someone with no
// administrator rights.
thread_local std::optional<std::vector<Group>> impersonated;

std::vector<Group> ProcessGroups()
{
    // The first call only asks for the count, the second fills the list and trims it to what was
    // returned. A failure's -1 becomes 0, leaving no supplementary groups.
    std::vector<gid_t> ids(static_cast<size_t>(std::max(0, getgroups(0, nullptr))));
    ids.resize(static_cast<size_t>(std::max(0, getgroups(static_cast<int>(ids.size()), ids.data()))));
    // getgroups need not report the effective group, so it is added here and may then be listed
    // twice.
    ids.push_back(getegid());
    const group* admins = getgrnam(kAdministratorsGroup);
    bool administrator = geteuid() == 0;
    std::vector<Group> groups;
    for (gid_t id : ids) {
        // Group id 1000 becomes S-1-22-2-1000.
        groups.push_back({MakeSid(kUnixAuthority, {kUnixGroupRid, static_cast<DWORD>(id)}), kEnabledGroup});
        administrator = administrator || (admins && admins->gr_gid == id);
    }
    if (administrator)
        groups.push_back({Administrators(), kEnabledGroup});
    return groups;
}

BOOL HandOut(std::vector<Group> groups, HANDLE* token)
{
    auto object = std::make_shared<Token>();
    object->groups = std::move(groups);
    *token = HandleTable::Instance().Insert(std::move(object));
    return TRUE;
}

DWORD SidLength(PSID sid) { return 8 + 4 * static_cast<DWORD>(static_cast<const BYTE*>(sid)[1]); }

BOOL WriteGroups(const std::vector<Group>& groups, void* information, DWORD length, DWORD* returned)
{
    // The SIDs are packed behind the array of entries, which counts as one entry long even with no
    // groups. If the array starts at byte 8 and an entry takes 16, two groups with 16-byte SIDs
    // have them at 40 and 56, and need 72 bytes in all.
    const size_t entries = offsetof(TOKEN_GROUPS, Groups) + std::max<size_t>(1, groups.size()) * sizeof(SID_AND_ATTRIBUTES);
    size_t needed = entries;
    for (const Group& group : groups)
        needed += group.sid.size();
    *returned = static_cast<DWORD>(needed);
    // The size has been reported by now, so a caller may pass no buffer, learn the size and call
    // again.
    if (!information || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* bytes = static_cast<BYTE*>(information);
    auto* header = static_cast<TOKEN_GROUPS*>(information);
    header->GroupCount = static_cast<DWORD>(groups.size());
    size_t at = entries;
    for (size_t i = 0; i < groups.size(); ++i) {
        std::memcpy(bytes + at, groups[i].sid.data(), groups[i].sid.size());
        // The entry points into the caller's own buffer, so it holds only while that buffer stays
        // where it is.
        header->Groups[i] = {bytes + at, groups[i].attributes};
        at += groups[i].sid.size();
    }
    return TRUE;
}

} // namespace

bool CallerIsAdministrator()
{
    // An impersonated list replaces the process's groups entirely: even a process run as root is
    // then judged by that list alone.
    const std::vector<Group> groups = impersonated ? *impersonated : ProcessGroups();
    const Sid admins = Administrators();
    return std::any_of(groups.begin(), groups.end(), [&](const Group& group) {
        // Being listed is not enough: a group without the enabled bit, such as one used only to
        // deny, does not count.
        return group.sid == admins && (group.attributes & SE_GROUP_ENABLED) != 0;
    });
}

void ImpersonateForTest(std::optional<DWORD> administratorsAttributes)
{
    std::vector<Group> groups{{MakeSid(kUnixAuthority, {kUnixGroupRid, 65534}), kEnabledGroup}};
    if (administratorsAttributes)
        groups.push_back({Administrators(), *administratorsAttributes});
    impersonated = std::move(groups);
}

} // namespace qx::security

using namespace qx::security;

extern "C" {

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&] {
        if (!token || process != qx::CurrentProcessPseudoHandle()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Built from the process's groups even while this thread impersonates.
        return HandOut(ProcessGroups(), token);
    });
}

BOOL OpenThreadToken(HANDLE thread, DWORD, BOOL, HANDLE* token)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&] {
        if (!token || thread != qx::CurrentThreadPseudoHandle()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Callers conventionally take this error as the sign to fall back to the process token.
        if (!impersonated) {
            SetLastError(ERROR_NO_TOKEN);
            return FALSE;
        }
        return HandOut(*impersonated, token);
    });
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, void* information, DWORD length,
                         DWORD* returned)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&] {
        const auto object = qx::HandleTable::Instance().Find<Token>(token);
        if (!object || !returned || kind != TokenGroups) {
            SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return WriteGroups(object->groups, information, length, returned);
    });
}

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD sub0, DWORD sub1,
                              DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7, PSID* sid)
{
    if (!authority || !sid || count == 0 || count > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD subs[8] = {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7};
    // The caller owns these bytes until FreeSid, whose delete[] matches this array new. The
    // nothrow form turns a failed allocation into a null that is reported as an error code.
    auto* bytes = new (std::nothrow) BYTE[8 + 4 * count];
    if (!bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    bytes[0] = 1;
    bytes[1] = count;
    std::memcpy(bytes + 2, authority->Value, 6);
    std::memcpy(bytes + 8, subs, 4 * count);
    *sid = bytes;
    return TRUE;
}

PSID FreeSid(PSID sid)
{
    delete[] static_cast<BYTE*>(sid);
    return nullptr;
}

BOOL EqualSid(PSID first, PSID second)
{
    if (!first || !second)
        return FALSE;
    // Each length comes from the SID's own count byte. Comparing lengths first keeps memcmp within
    // both SIDs.
    const DWORD length = SidLength(first);
    return length == SidLength(second) && std::memcmp(first, second, length) == 0;
}

BOOL RevertToSelf()
{
    impersonated.reset();
    return TRUE;
}
}
