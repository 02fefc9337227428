#pragma once
// Access tokens and security identifiers, as far as a user-interface module asks who the
// user is. A process's token holds its Unix groups (S-1-22-2-<gid>) and, for root or a member
// of the "lpadmin" group, the built-in Administrators alias (S-1-5-32-544), all enabled.
// A thread has a token of its own only while it impersonates.
#include "platform/win/types.h"

#include <optional>

using PSID = void*;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY = {{0, 0, 0, 0, 0, 5}};
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 0x20;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 0x220;

inline constexpr DWORD SE_GROUP_MANDATORY = 0x1;
inline constexpr DWORD SE_GROUP_ENABLED_BY_DEFAULT = 0x2;
inline constexpr DWORD SE_GROUP_ENABLED = 0x4;
inline constexpr DWORD SE_GROUP_USE_FOR_DENY_ONLY = 0x10;

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};

// GroupCount entries follow the count; the identifiers they point to follow the entries.
struct TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
};

enum TOKEN_INFORMATION_CLASS { TokenGroups = 2 };
inline constexpr DWORD TOKEN_QUERY = 0x0008;

extern "C" {
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
// ERROR_NO_TOKEN while the thread does not impersonate.
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);
// Too small a buffer fails with ERROR_INSUFFICIENT_BUFFER and *returned set to the size needed.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, void* information, DWORD length,
                         DWORD* returned);
BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD sub0, DWORD sub1,
                              DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7, PSID* sid);
PSID FreeSid(PSID sid);
BOOL EqualSid(PSID first, PSID second);
// Ends the thread's impersonation.
BOOL RevertToSelf();
}

namespace qx::security {

// Whether the caller's token (the thread's while it impersonates, else the process's) holds
// the Administrators alias as an enabled group; deny-only and disabled entries grant nothing.
bool CallerIsAdministrator();

// This thread impersonates a user whose token holds the Administrators alias with these
// attributes, or does not hold it (nullopt), until RevertToSelf.
void ImpersonateForTest(std::optional<DWORD> administratorsAttributes);

} // namespace qx::security
