/*
 * Owns a folder made by MakeHeldFolder: the constructor keeps its path and the descriptor that
 * holds it, and the destructor removes the tree.
 */
#include "tests/support/private_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "tests/support/held_folder.h"

namespace qx::test {

PrivateFolder::PrivateFolder(const std::string& prefix, const std::filesystem::path& in)
{
    const HeldFolder made = MakeHeldFolder(in, prefix);
    if (made.path.empty()) {
        // Saved first, as building the message may change errno.
        const int error = errno;
        std::string why = "no folder of the test's own can be made in " + in.string() + ": " + std::strerror(error);
        std::error_code unknown;
        if (in == std::filesystem::temp_directory_path(unknown))
            why += "; set TMPDIR to a folder you may write in";
        throw std::runtime_error(why);
    }
    path_ = made.path;
    hold_ = made.hold;
}

PrivateFolder::~PrivateFolder()
{
    std::error_code ignored;
    // Removed while still held; with the error_code a failed removal does not throw out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
    ::close(hold_);
}

} // namespace qx::test
