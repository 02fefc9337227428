#include "tools/qxprint/output/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

namespace qx::print {

FileAttributes AttributesOf(int folder, const char* name)
{
    struct statx file {};
    const int how = AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(folder, name, how, 0, &file) != 0)
        return {};
    const auto set = [&file](uint64_t attribute) {
        return (file.stx_attributes_mask & attribute) != 0 && (file.stx_attributes & attribute) != 0;
    };
    return {set(STATX_ATTR_APPEND), set(STATX_ATTR_IMMUTABLE)};
}

} // namespace qx::print
