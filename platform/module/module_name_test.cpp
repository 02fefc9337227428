/*
 * Checks the two name functions on plain strings, so no module or directory has to exist. One test
 * runs a table of names through ResolveModulePath, the other lists names that
 * IsPlatformLibraryName must accept or reject. A failure shows the name that caused it.
 */
#include "platform/module/module_name.h"

#include <gtest/gtest.h>

namespace qx::module {
namespace {

struct NameCase {
    const char* name;
    const char* expected; // nullptr: refused
};

TEST(ModuleName, MapsBareNamesIntoTheLoadersDirectoryAndRefusesTheRest)
{
    const std::filesystem::path loaderDirectory = "/opt/driver";
    // "..DLL" loses its suffix and leaves ".", so it is refused like a plain dot; the same holds
    // for "..dll" as the file name of an absolute path.
    const NameCase cases[] = {
        {"QELTAGUI", "/opt/driver/libqeltagui.so"},
        {"QELTAIME.DLL", "/opt/driver/libqeltaime.so"},
        {"qeltares.dll", "/opt/driver/libqeltares.so"},
        {"QeltaRes.Dll", "/opt/driver/libqeltares.so"},
        {"/srv/mods/libqeltamon.so", "/srv/mods/libqeltamon.so"},
        {"/srv/mods/QELTARES.DLL", "/srv/mods/libqeltares.so"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"..DLL", nullptr},
        {"sub/qeltagui", nullptr},
        {"./qeltagui", nullptr},
        {"../driver/qeltagui", nullptr},
        {"sub\\qeltagui.dll", nullptr},
        {"C:\\driver\\qeltagui.dll", nullptr},
        {"/srv/mods/..dll", nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::filesystem::path> path = ResolveModulePath(c.name, loaderDirectory);
        if (c.expected == nullptr) {
            // The message is built only on failure, when path holds a value, so the dereference is
            // valid.
            EXPECT_FALSE(path.has_value()) << *path;
        } else {
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, c.expected);
        }
    }
}

TEST(ModuleName, KnowsTheSystemLibrariesThePlatformStandsFor)
{
    for (const char* name : {"winspool.drv", "WINSPOOL.DRV", "WinSpool", "spoolss.dll", "SPOOLSS", "spoolss"})
        EXPECT_TRUE(IsPlatformLibraryName(name)) << name;
    // Near misses: a swapped extension, extra text, a shortened name and a directory in front.
    for (const char* name : {"winspool.dll", "spoolss.drv", "winspool.drv.so", "winspoo", "spoolsv", "",
                             "/srv/winspool.drv", "qeltagui"})
        EXPECT_FALSE(IsPlatformLibraryName(name)) << name;
}

} // namespace
} // namespace qx::module
