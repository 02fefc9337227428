#pragma once
// Shared by the loader and resource tests: the two test module directories, a module
// reference that is freed at the end of a test, and typed binding of an export.
#include "platform/module/module.h"
#include "platform/win/code_page.h"

#include <filesystem>
#include <string>

namespace qx::module::test {

inline const std::filesystem::path kModuleDirA = QXT_MODDIR_A;
inline const std::filesystem::path kModuleDirB = QXT_MODDIR_B;

inline std::u16string Wide(const std::filesystem::path& path)
{
    return qx::Utf8ToUtf16(path.string());
}

class ScopedModule {
public:
    explicit ScopedModule(HMODULE module) : module_(module) {}
    explicit ScopedModule(const std::filesystem::path& path) : module_(LoadLibraryW(Wide(path).c_str())) {}
    ~ScopedModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

template <class Function>
Function Bind(HMODULE module, LPCSTR name)
{
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

} // namespace qx::module::test
