#include "platform/win/put_in_place.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qx {
namespace {

std::atomic<bool> flaglessForTests{false};

int RenameWithoutReplacing(int at, const std::string& temporary, const std::string& final)
{
    if (flaglessForTests) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(at, temporary.c_str(), at, final.c_str(), RENAME_NOREPLACE);
}

} // namespace

int PutInPlace(int at, const std::string& temporary, const std::string& final, bool replaces)
{
    if (replaces)
        return ::renameat(at, temporary.c_str(), at, final.c_str()) == 0 ? 0 : errno;
    if (RenameWithoutReplacing(at, temporary, final) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A link never replaces a file: it is made only where no name is.
    if (::linkat(at, temporary.c_str(), at, final.c_str(), 0) != 0)
        return errno;
    ::unlinkat(at, temporary.c_str(), 0);
    return 0;
}

int OpenNamelessFile(int folder, int flags, mode_t mode)
{
    if (flaglessForTests) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(folder, ".", O_TMPFILE | flags, mode);
}

void ActAsFlaglessFileSystemForTests(bool flagless)
{
    flaglessForTests = flagless;
}

} // namespace qx
