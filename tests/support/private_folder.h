#pragma once
// A folder of a test's own: made fresh under a name no one can foresee and entered by its owner
// alone, so that no other user of a shared machine has put, or can put, anything in it; removed
// with all in it when the test is done with it. It is held (HeldFolder) while the test has it,
// so that one a test process killed outright left in the temporary folder is removed by the next
// test program to start.
#include <filesystem>
#include <string>

namespace qx::test {

class PrivateFolder {
public:
    // Made in `in` (the temporary folder, which TMPDIR names, by default) under the prefix, six
    // random characters and ".qxtest", with mode 0700. Throws, saying why, when it cannot be made.
    explicit PrivateFolder(const std::string& prefix,
                           const std::filesystem::path& in = std::filesystem::temp_directory_path());
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    int hold_ = -1;
};

} // namespace qx::test
