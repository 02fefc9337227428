// The module directory goes into the process's "Path" at attach: set when there is none,
// appended as a whole entry unless it is one already (in any case), the rest kept as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kmd/kmd_harness.h"
#include "platform/win/code_page.h"
#include "platform/win/environment.h"
#include "platform/win/wide_string.h"

namespace kmdtest {
namespace {

std::u16string PathVariable()
{
    const DWORD needed = GetEnvironmentVariableW(u"Path", nullptr, 0);
    if (needed == 0)
        return u"<none>";
    std::u16string value(needed, u'\0');
    value.resize(GetEnvironmentVariableW(u"Path", value.data(), needed));
    return value;
}

// The directory the module file was loaded from, as the module itself finds it.
std::u16string ModuleDirectory(const LoadedModule& module)
{
    std::u16string file(4096, u'\0');
    file.resize(GetModuleFileNameW(module.Handle(), file.data(), 4096));
    return file.substr(0, file.find_last_of(u'/'));
}

TEST(ModulePath, TheModuleDirectoryBecomesAWholeEntryOfPathAtAttach)
{
    std::u16string directory;
    {
        const LoadedModule probe(LoneDriverDirectory() / "libqeltakmd.so");
        directory = ModuleDirectory(probe);
    }
    ASSERT_FALSE(directory.empty());
    const std::u16string upper = qx::ToUpper(directory);
    struct Case {
        std::optional<std::u16string> before; // none: no "Path" at all
        std::u16string after;
    };
    const Case cases[] = {
        {std::nullopt, directory},
        {u"/usr/bin", u"/usr/bin;" + directory},
        {u"", u";" + directory},
        {u"/Usr/Bin;" + upper + u";/opt", u"/Usr/Bin;" + upper + u";/opt"},
        {directory + u"/sub", directory + u"/sub;" + directory},
        {u"/elsewhere" + directory, u"/elsewhere" + directory + u";" + directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qx::Utf16ToUtf8(c.after));
        ASSERT_TRUE(SetEnvironmentVariableW(u"Path", c.before ? c.before->c_str() : nullptr));
        const LoadedModule module(LoneDriverDirectory() / "libqeltakmd.so");
        EXPECT_EQ(PathVariable(), c.after);
    }
}

} // namespace
} // namespace kmdtest
