#include "platform/module/loaded_object.h"

#include <dlfcn.h>
#include <link.h>

namespace qx::module {
namespace {

std::optional<uintptr_t> BaseAt(const void* address, const char** fileName)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return std::nullopt;
    *fileName = info.dli_fname;
    return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

// The object's dynamic section: an address inside the object a dlopen handle stands for.
const void* DynamicSectionOf(void* dlHandle)
{
    link_map* map = nullptr;
    if (dlinfo(dlHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return nullptr;
    return map->l_ld;
}

uintptr_t MainProgramBase()
{
    static const uintptr_t base = [] {
        void* self = dlopen(nullptr, RTLD_LAZY);
        if (self == nullptr)
            return uintptr_t{0};
        const char* ignored = nullptr;
        const uintptr_t found = BaseAt(DynamicSectionOf(self), &ignored).value_or(0);
        dlclose(self);
        return found;
    }();
    return base;
}

std::filesystem::path Absolute(const char* fileName)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical(fileName, ec);
    return ec ? std::filesystem::absolute(fileName, ec) : path;
}

} // namespace

LoadedObject MainProgram()
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return LoadedObject{MainProgramBase(), ec ? std::filesystem::path() : path, true};
}

std::optional<LoadedObject> ObjectAt(const void* address)
{
    const char* fileName = nullptr;
    const std::optional<uintptr_t> base = BaseAt(address, &fileName);
    if (!base)
        return std::nullopt;
    if (*base == MainProgramBase())
        return MainProgram();
    if (fileName == nullptr || *fileName == '\0')
        return std::nullopt;
    return LoadedObject{*base, Absolute(fileName), false};
}

std::optional<LoadedObject> ObjectOfHandle(void* dlHandle)
{
    const void* dynamicSection = DynamicSectionOf(dlHandle);
    return dynamicSection ? ObjectAt(dynamicSection) : std::nullopt;
}

bool IsLoaded(const std::filesystem::path& path)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace qx::module
