#include "tests/support/machine_root.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace qx::test {

ScopedMachineRoot::ScopedMachineRoot()
{
    if (const char* old = std::getenv("QX_ROOT")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qxroot-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    setenv("QX_ROOT", path_.c_str(), 1);
}

ScopedMachineRoot::~ScopedMachineRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (hadPrevious_)
        setenv("QX_ROOT", previous_.c_str(), 1);
    else
        unsetenv("QX_ROOT");
}

std::filesystem::path DriverDirectory()
{
    if (const char* dir = std::getenv("QX_DRIVER_DIR"))
        return dir;
    return std::filesystem::path(QX_DEFAULT_DRIVER_DIR);
}

} // namespace qx::test
