#include "platform/module/loaded_object.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

namespace qx::module {
namespace {

// The loader's own index of mapped objects answers without searching their symbol tables,
// as dladdr does; dladdr remains for addresses that index does not cover. The index's mapping
// can be one segment of an object whose segments lie apart, so the object is named by its load
// bias, which is where it starts (its first segment sits at address 0); a program loaded at its
// link address has no bias and is named by dladdr's start.
std::optional<uintptr_t> BaseAt(const void* address, const char** fileName)
{
    dl_find_object found{};
    if (_dl_find_object(const_cast<void*>(address), &found) == 0 && found.dlfo_link_map != nullptr &&
        found.dlfo_link_map->l_addr != 0) {
        *fileName = found.dlfo_link_map->l_name;
        return static_cast<uintptr_t>(found.dlfo_link_map->l_addr);
    }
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

std::filesystem::path Resolve(const char* fileName)
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical(fileName, ec);
    return ec ? std::filesystem::absolute(fileName, ec) : path;
}

// Resolving a path reads every link on the way, and an object is asked about many times while
// it loads. An absolute name (which does not depend on the working directory) is resolved again
// only when it no longer names the same file, as when a link on the way was pointed elsewhere.
struct ResolvedName {
    dev_t device;
    ino_t inode;
    std::filesystem::path path;
};

std::filesystem::path Absolute(const char* fileName)
{
    struct stat file {};
    if (fileName[0] != '/' || stat(fileName, &file) != 0)
        return Resolve(fileName);
    static std::mutex mutex;
    static auto* const resolved = new std::map<std::string, ResolvedName, std::less<>>;
    const std::string_view name(fileName);
    {
        std::lock_guard lock(mutex);
        auto it = resolved->find(name);
        if (it != resolved->end() && it->second.device == file.st_dev && it->second.inode == file.st_ino)
            return it->second.path;
    }
    std::filesystem::path path = Resolve(fileName);
    std::lock_guard lock(mutex);
    (*resolved)[std::string(name)] = ResolvedName{file.st_dev, file.st_ino, path};
    return path;
}

const std::filesystem::path& MainProgramPath()
{
    static const std::filesystem::path path = [] {
        std::error_code ec;
        std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : link;
    }();
    return path;
}

} // namespace

LoadedObject MainProgram()
{
    return LoadedObject{MainProgramBase(), MainProgramPath(), true};
}

std::optional<uintptr_t> ObjectBaseAt(const void* address)
{
    const char* ignored = nullptr;
    return BaseAt(address, &ignored);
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
