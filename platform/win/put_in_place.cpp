/*
 * Gives a finished temporary its final name within one folder, trying a rename that replaces
 * nothing first and a hard link second. The probe makes the same two calls, link first, on a
 * throwaway name, so a lack of both shows before any data is written. Two process-wide flags make
 * the wrappers round those calls fail as a lesser file system would.
 */
#include "platform/win/put_in_place.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/win/process_temporaries.h"
#include "platform/win/shared_folder.h"

namespace qx {
namespace {

std::atomic<bool> flaglessForTests{false};
std::atomic<bool> linklessForTests{false};

int RenameWithoutReplacing(int at, const std::string& temporary, const std::string& final)
{
    if (flaglessForTests) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(at, temporary.c_str(), at, final.c_str(), RENAME_NOREPLACE);
}

int Link(int at, const std::string& file, const std::string& name)
{
    if (linklessForTests) {
        errno = EPERM;
        return -1;
    }
    return ::linkat(at, file.c_str(), at, name.c_str(), 0);
}

// A file system without links answers a link of the process's own file so (FUSE's, vfat).
bool LinksRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP;
}

// Free names tried for the probe before giving up.
constexpr int kProbeNames = 100;

// The probe with one name: see ProbePutInPlace.
int ProbeName(int at, const std::string& temporary, const std::string& probe)
{
    if (Link(at, temporary, probe) == 0)
        return RemoveOrNoteLeft(at, probe);
    // EEXIST leaves here too, and makes ProbePutInPlace draw another name.
    if (!LinksRefused(errno))
        return errno;
    if (RenameWithoutReplacing(at, temporary, probe) != 0)
        return errno == EINVAL ? EOPNOTSUPP : errno;
    if (RenameWithoutReplacing(at, probe, temporary) == 0)
        return 0;
    // Saved first, since the removal makes calls of its own that may overwrite errno. The file now
    // stands under the probe name alone, so removing that name removes the temporary itself.
    const int error = errno;
    RemoveOrNoteLeft(at, probe);
    return error;
}

} // namespace

int PutInPlace(int at, const std::string& temporary, const std::string& final, bool replaces)
{
    if (replaces)
        return ::renameat(at, temporary.c_str(), at, final.c_str()) == 0 ? 0 : errno;
    if (RenameWithoutReplacing(at, temporary, final) == 0)
        return 0;
    // Only EINVAL, the answer to an unsupported flag, leads on to the link; EEXIST goes straight
    // back to the caller.
    if (errno != EINVAL)
        return errno;
    // A link never replaces a file: it is made only where no name is.
    if (Link(at, temporary, final) != 0)
        return LinksRefused(errno) ? EOPNOTSUPP : errno;
    ::unlinkat(at, temporary.c_str(), 0);
    return 0;
}

int ProbePutInPlace(int at, const std::string& temporary, const std::string& pattern, size_t kept)
{
    // Starting at EEXIST lets the loop run its first round, and is also the answer when all 100
    // names were taken.
    int error = EEXIST;
    for (int attempt = 0; attempt < kProbeNames && error == EEXIST; ++attempt) {
        std::string probe = pattern;
        if (!ChooseLetters(probe, kept))
            return EINVAL;
        error = ProbeName(at, temporary, probe);
    }
    return error;
}

int OpenNamelessFile(int folder, int flags, mode_t mode)
{
    if (flaglessForTests) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(folder, ".", O_TMPFILE | flags, mode);
}

void ActAsFlaglessFileSystemForTests(bool flagless, bool linkless)
{
    flaglessForTests = flagless;
    linklessForTests = linkless;
}

} // namespace qx
