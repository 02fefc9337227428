/*
 * Answers the computer name and user name calls in wide and narrow form through one shared path.
 * Each exported function hands Query a reader, HostName or LoginName, along with the size rules of
 * its call. Query rejects a null size and fetches the name as UTF-8, and Deliver then converts it
 * and either fills the buffer or reports the length needed.
 */
#include "platform/win/identity.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

// $QX_COMPUTER_NAME, when set, names the machine in place of the host, so one host can
// stand for a client and its print server.
bool HostName(std::string& name)
{
    // A variable that is set but empty counts as unset.
    if (const char* given = std::getenv("QX_COMPUTER_NAME"); given && *given) {
        name = given;
        return true;
    }
    char buffer[256] = {};
    // The last byte is held back from the call and stays zero, so the name is terminated even if
    // the system cuts it short without a terminator.
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        SetLastError(qx::WinErrorFromErrno(errno));
        return false;
    }
    name = buffer;
    return true;
}

// The login name of the process's user: the account database first, then $USER.
bool LoginName(std::string& name)
{
    std::vector<char> scratch(16384);
    passwd entry{};
    passwd* found = nullptr;
    // Any failure here, including an entry too large for the scratch space, falls through to
    // $USER.
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name) {
        name = found->pw_name;
        return true;
    }
    if (const char* user = std::getenv("USER"); user && *user) {
        name = user;
        return true;
    }
    SetLastError(ERROR_NONE_MAPPED);
    return false;
}

// Wide callers get UTF-16; narrow callers get the UTF-8 bytes unchanged.
template <class Char>
std::basic_string<Char> Encode(const std::string& utf8)
{
    if constexpr (std::is_same_v<Char, char16_t>)
        return qx::Utf8ToUtf16(utf8);
    else
        return utf8;
}

// What differs between the two calls. For a name of 9 characters `needed` is 10: success reports 9
// for a computer name and 10 for a user name.
struct SizeRules {
    bool successCountsTerminator;
    DWORD tooSmallError;
};

constexpr SizeRules kComputerNameRules{false, ERROR_BUFFER_OVERFLOW};
constexpr SizeRules kUserNameRules{true, ERROR_INSUFFICIENT_BUFFER};

template <class Char>
BOOL Deliver(const std::string& utf8, Char* buffer, LPDWORD size, SizeRules rules)
{
    const std::basic_string<Char> name = Encode<Char>(utf8);
    const auto needed = static_cast<DWORD>(name.size() + 1);
    // A null buffer is treated as too small whatever `*size` says, which lets a caller ask for the
    // length first.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(rules.tooSmallError);
        return FALSE;
    }
    // `needed` includes the terminator, which c_str() guarantees to be there.
    std::copy(name.c_str(), name.c_str() + needed, buffer);
    *size = rules.successCountsTerminator ? needed : needed - 1;
    return TRUE;
}

template <class Char>
BOOL Query(bool (*read)(std::string&), Char* buffer, LPDWORD size, SizeRules rules)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return qx::CatchToLastError(FALSE, [&] {
        std::string name;
        // When the reader fails, its last error stands and neither the buffer nor `*size` is
        // touched.
        return read(name) ? Deliver(name, buffer, size, rules) : FALSE;
    });
}

} // namespace

extern "C" BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    return Query(HostName, buffer, size, kComputerNameRules);
}

extern "C" BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    return Query(HostName, buffer, size, kComputerNameRules);
}

extern "C" BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    return Query(LoginName, buffer, size, kUserNameRules);
}

extern "C" BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    return Query(LoginName, buffer, size, kUserNameRules);
}
