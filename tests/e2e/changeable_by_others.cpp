/*
 * Splits a path into its prefixes, root first, and judges each by its own owner and mode bits,
 * stopping at the first that fails.
 */
#include "tests/e2e/changeable_by_others.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace qx::e2e {

namespace fs = std::filesystem;

namespace {

bool OthersMayChange(const struct stat& entry, bool onTheWay)
{
    if (entry.st_uid != 0 && entry.st_uid != ::geteuid())
        return true;
    if (S_ISLNK(entry.st_mode))
        return onTheWay;
    const bool writable = (entry.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A folder of mode 1777 passes and one of 0775 does not; the sticky bit excuses no file.
    return S_ISDIR(entry.st_mode) ? writable && (entry.st_mode & S_ISVTX) == 0 : writable;
}

} // namespace

std::optional<fs::path> ChangeableByOthers(const fs::path& entry)
{
    const fs::path absolute = fs::absolute(entry).lexically_normal();
    // "/a/b/" gives "/", "/a", "/a/b": the empty last part is dropped, so the entry itself stays
    // last and a link there is not taken for one on the way.
    std::vector<fs::path> way{absolute.root_path()};
    for (const fs::path& part : absolute.relative_path())
        if (!part.empty())
            way.push_back(way.back() / part);
    for (size_t at = 0; at < way.size(); ++at) {
        struct stat info {};
        if (::lstat(way[at].c_str(), &info) != 0 || OthersMayChange(info, at + 1 < way.size()))
            return way[at];
    }
    return std::nullopt;
}

} // namespace qx::e2e
