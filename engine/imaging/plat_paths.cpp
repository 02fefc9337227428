/*
 * Splits and joins backslash paths as plain text, without touching the file system, and numbers
 * temporary names from one atomic counter.
 */
#include "engine/imaging/plat_paths.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<unsigned> tempNameCounter{0};

std::string_view FileName(std::string_view path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string PlatPathDir(std::string_view path)
{
    // The backslash is kept, so the directory followed by the file name gives the path again.
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string PlatPathBaseName(std::string_view path)
{
    const std::string_view name = FileName(path);
    // Without a dot, rfind returns npos and substr keeps the whole name.
    return std::string(name.substr(0, name.rfind('.')));
}

std::string PlatPathExt(std::string_view path)
{
    const std::string_view name = FileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string PlatPathBuild(std::string_view directory, std::string_view name, std::string_view extension)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += name;
    if (!extension.empty() && extension.front() != '.')
        path += '.';
    path += extension;
    return path;
}

std::string PlatMakeTempName()
{
    char name[16];
    // The remainder keeps the number to four digits, so the 12 characters and terminator fit the
    // buffer.
    std::snprintf(name, sizeof name, "IPP0%04u.tmp", tempNameCounter.fetch_add(1) % 10000);
    return name;
}
