/*
 * Points QX_ROOT at a private folder for as long as one object lives, then puts the earlier value
 * back or unsets the variable if there was none.
 */
#include "tests/support/machine_root.h"

#include <cstdlib>

namespace qx::test {

ScopedMachineRoot::ScopedMachineRoot()
{
    // The old value is copied at once, since setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("QX_ROOT")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv("QX_ROOT", path().c_str(), 1);
}

ScopedMachineRoot::~ScopedMachineRoot()
{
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
