/*
 * Turns a module name into a file path by text rules alone, without touching the disk.
 * ResolveModulePath maps a file name through SharedObjectName, which strips a .dll ending, lowers
 * the case and adds the lib and .so parts. IsPlatformLibraryName is a separate check against a
 * fixed table, which the loader makes first.
 */
#include "platform/module/module_name.h"

#include <algorithm>

namespace qx::module {
namespace {

constexpr std::string_view kWindowsSuffix = ".dll";

struct SystemLibrary {
    std::string_view name;
    std::string_view extension;
};

constexpr SystemLibrary kPlatformLibraries[] = {{"winspool", ".drv"}, {"spoolss", ".dll"}, {"compstui", ".dll"},
                                                {"comctl32", ".dll"}};

// Only A to Z change, so the bytes of non-ASCII UTF-8 characters pass through and the locale has
// no effect.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
}

bool EndsWithWindowsSuffix(std::string_view fileName)
{
    return fileName.size() > kWindowsSuffix.size() &&
           LowerAscii(fileName.substr(fileName.size() - kWindowsSuffix.size())) == kWindowsSuffix;
}

// "QELTAIME.DLL" -> "libqeltaime.so"; nullopt for names that are no file name.
std::optional<std::string> SharedObjectName(std::string_view bareName)
{
    if (EndsWithWindowsSuffix(bareName))
        bareName.remove_suffix(kWindowsSuffix.size());
    // Tested after the suffix is gone: "..DLL" has become "." by now and is refused.
    if (bareName.empty() || bareName == "." || bareName == "..")
        return std::nullopt;
    return "lib" + LowerAscii(bareName) + ".so";
}

} // namespace

bool IsPlatformLibraryName(std::string_view name)
{
    const std::string lower = LowerAscii(name);
    const std::string_view text = lower;
    for (const SystemLibrary& library : kPlatformLibraries) {
        if (text.starts_with(library.name)) {
            const std::string_view rest = text.substr(library.name.size());
            // The extension must be the library's own: "winspool.dll" leaves ".dll" where ".drv"
            // is expected, so it is no match.
            if (rest.empty() || rest == library.extension)
                return true;
        }
    }
    return false;
}

std::optional<std::filesystem::path> ResolveModulePath(std::string_view name,
                                                       const std::filesystem::path& loaderDirectory)
{
    if (name.starts_with('/')) {
        const std::filesystem::path path(name);
        const std::string fileName = path.filename().string();
        if (!EndsWithWindowsSuffix(fileName))
            return path;
        const std::optional<std::string> mapped = SharedObjectName(fileName);
        return mapped ? std::optional(path.parent_path() / *mapped) : std::nullopt;
    }
    // Backslashes are refused as well, so a Windows path does not end up inside a file name.
    if (name.find_first_of("/\\") != std::string_view::npos)
        return std::nullopt;
    const std::optional<std::string> mapped = SharedObjectName(name);
    return mapped ? std::optional(loaderDirectory / *mapped) : std::nullopt;
}

} // namespace qx::module
