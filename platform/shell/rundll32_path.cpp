/*
 * Locates the rundll32 program beside the module that contains this code, giving an empty path
 * when the loader cannot name that module.
 */
#include "platform/shell/rundll32.h"

#include <dlfcn.h>

namespace qx::shell {

std::filesystem::path Rundll32Path()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&Rundll32Path), &info) || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path() / "rundll32";
}

} // namespace qx::shell
