// Tokens: the process's groups, a thread's own token while it impersonates, and the
// identifiers compared byte by byte.
#include "platform/win/security.h"

#include "platform/win/handle_table.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace {

// Checks tokens and identifiers against the real calls, with no fixture. AdministratorsIn reads a
// token's groups and finds the alias by comparing with a fresh identifier from AdministratorsSid,
// which the caller must free. The token tests feed it the process's token, then a thread's token
// under impersonation, which is state of the thread and has to be ended before the test returns.
PSID AdministratorsSid()
{
    PSID sid = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid));
    return sid;
}

// The attributes of the Administrators alias in the token; -1 when it is not there.
long AdministratorsIn(HANDLE token)
{
    DWORD needed = 0;
    // With no buffer the call has to fail; what it yields is the size for the second call.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Elements of the strictest alignment let the bytes be read as TOKEN_GROUPS in place. The
    // division rounds down, so one is added: 40 bytes in 16-byte elements give 2 + 1, room for 48.
    std::vector<std::max_align_t> buffer(needed / sizeof(std::max_align_t) + 1);
    EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed));
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    PSID admins = AdministratorsSid();
    long found = -1;
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        if (EqualSid(groups->Groups[i].Sid, admins))
            found = groups->Groups[i].Attributes;
    FreeSid(admins);
    return found;
}

TEST(Security, TheProcessTokenHoldsTheAdministratorsAliasForRoot)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(qx::CurrentProcessPseudoHandle(), TOKEN_QUERY, &token));
    const long admins = AdministratorsIn(token);
    // Another user may or may not be in the group that grants the alias, so only root has a
    // certain answer.
    if (geteuid() == 0) {
        EXPECT_EQ(admins & SE_GROUP_ENABLED, SE_GROUP_ENABLED);
    }
    EXPECT_TRUE(CloseHandle(token));
    // The closed handle no longer names a token.
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, nullptr));
}

TEST(Security, AThreadHasItsOwnTokenOnlyWhileImpersonating)
{
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenThreadToken(qx::CurrentThreadPseudoHandle(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

    // The expected results are -1 for no alias, 16 for deny-only and 4 for enabled.
    for (std::optional<DWORD> attributes : {std::optional<DWORD>{}, std::optional<DWORD>{SE_GROUP_USE_FOR_DENY_ONLY},
                                            std::optional<DWORD>{SE_GROUP_ENABLED}}) {
        qx::security::ImpersonateForTest(attributes);
        ASSERT_TRUE(OpenThreadToken(qx::CurrentThreadPseudoHandle(), TOKEN_QUERY, TRUE, &token));
        EXPECT_EQ(AdministratorsIn(token), attributes ? static_cast<long>(*attributes) : -1);
        CloseHandle(token);
    }
    // Without this the thread would go on impersonating in later tests.
    EXPECT_TRUE(RevertToSelf());
    EXPECT_FALSE(OpenThreadToken(qx::CurrentThreadPseudoHandle(), TOKEN_QUERY, TRUE, &token));
}

TEST(Security, IdentifiersCompareByTheirBytes)
{
    PSID admins = AdministratorsSid();
    PSID users = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, 0x221, 0, 0, 0, 0,
                                         0, 0, &users));
    // S-1-5-32 is a prefix of the alias's S-1-5-32-544, so equality has to cover the length too.
    PSID shorter = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 1, SECURITY_BUILTIN_DOMAIN_RID, 0, 0, 0, 0, 0, 0,
                                         0, &shorter));
    // A separate allocation, so equality cannot come from the pointers.
    PSID again = AdministratorsSid();
    EXPECT_TRUE(EqualSid(admins, again));
    EXPECT_FALSE(EqualSid(admins, users));
    EXPECT_FALSE(EqualSid(admins, shorter));
    EXPECT_FALSE(EqualSid(admins, nullptr));
    // An identifier here takes at most eight sub-authorities, so a count of nine is refused.
    EXPECT_FALSE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 9, 0, 0, 0, 0, 0, 0, 0, 0, &users));
    for (PSID sid : {admins, users, shorter, again})
        EXPECT_EQ(FreeSid(sid), nullptr);
}

} // namespace
