#include "tests/support/private_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace qx::test {

PrivateFolder::PrivateFolder(const std::string& prefix, const std::filesystem::path& in)
{
    std::string pattern = (in / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        const int error = errno;
        std::string why = "no folder of the test's own can be made in " + in.string() + ": " + std::strerror(error);
        std::error_code unknown;
        if (in == std::filesystem::temp_directory_path(unknown))
            why += "; set TMPDIR to a folder you may write in";
        throw std::runtime_error(why);
    }
    path_ = pattern;
}

PrivateFolder::~PrivateFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace qx::test
