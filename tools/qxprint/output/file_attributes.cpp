/*
 * Reads a file's append-only and immutable flags through statx, and words the chattr command that
 * clears one.
 */
#include "tools/qxprint/output/file_attributes.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>

#include <cstdint>

#include "platform/win/user_namespace.h"
#include "tools/qxprint/output/capabilities.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {

FileAttributes AttributesOf(int folder, const char* name)
{
    struct statx file {};
    // Without AT_EMPTY_PATH an empty name fails with ENOENT instead of meaning the descriptor
    // itself.
    const int how = AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    // A failed call leaves all three false, shown included.
    if (::statx(folder, name, how, 0, &file) != 0)
        return {};
    const auto set = [&file](uint64_t attribute) {
        return (file.stx_attributes_mask & attribute) != 0 && (file.stx_attributes & attribute) != 0;
    };
    const uint64_t both = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    // With only one bit in the mask, shown is false though that attribute may read as set.
    return {set(STATX_ATTR_APPEND), set(STATX_ATTR_IMMUTABLE), (file.stx_attributes_mask & both) == both};
}

std::string ClearingTheAttribute(char attribute, const std::filesystem::path& path)
{
    const std::string command = "(chattr -" + std::string(1, attribute) + " " + PathWord(path) + ")";
    // The kernel honours this capability only in the first user namespace, so a container's root
    // may hold it in vain.
    if (HasCapability(CAP_LINUX_IMMUTABLE) && qx::InFirstUserNamespace())
        return "clear the attribute " + command;
    return "have root clear the attribute " + command;
}

} // namespace qx::print
