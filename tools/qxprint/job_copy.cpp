/*
 * Copies a job file in two stages: its bytes go to a hidden temporary in the target directory and
 * are synced, then a hard link gives them their final name. The temporary is made in that
 * directory because a hard link cannot cross file systems. Its name is removed on success and
 * failure alike; after a successful link the data stays under the new name.
 */
#include "tools/qxprint/job_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qx::print {
namespace {

// Attempts run from 0 to 999: the plain name first, then the suffixes "-1" to "-999".
constexpr int kNameAttempts = 1000;

[[noreturn]] void Fail(const std::string& what, int error)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// Owns the descriptor and closes it once; a copy would close it a second time. A negative value
// means nothing is open.
struct Descriptor {
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Removes the temporary name on every path.
class Temporary {
public:
    explicit Temporary(const std::filesystem::path& directory)
    {
        std::string pattern = (directory / ".qxprint-XXXXXX.tmp").string();
        // The 4 is the length of ".tmp", which follows the X's. The call writes the chosen name
        // into the pattern, so the path is taken from it only afterwards.
        file_.fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (file_.fd < 0)
            Fail("cannot create a file in " + directory.string(), errno);
        path_ = pattern;
    }
    ~Temporary()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return file_.fd; }
    const std::filesystem::path& path() const { return path_; }

private:
    Descriptor file_{-1};
    std::filesystem::path path_;
};

void WriteAll(int fd, const char* data, size_t size, const std::filesystem::path& target)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write may take only part: 40000 of 65536 bytes leaves 25536 for the next round. A
        // result of 0 sets no errno and could loop forever, so it is reported as a full disk.
        if (written <= 0)
            Fail("cannot write " + target.string(), written < 0 ? errno : ENOSPC);
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void CopyBytes(const std::filesystem::path& job, const Temporary& to)
{
    const Descriptor from(::open(job.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.fd < 0)
        Fail("cannot open " + job.string(), errno);
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t got = ::read(from.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("cannot read " + job.string(), errno);
        if (got == 0)
            break;
        WriteAll(to.fd(), buffer.data(), static_cast<size_t>(got), to.path());
    }
    // Synced before the link is made, so a write error that shows up late fails the copy before
    // the final name exists.
    if (::fsync(to.fd()) != 0)
        Fail("cannot write " + to.path().string(), errno);
}

std::filesystem::path Candidate(const std::filesystem::path& directory, const std::filesystem::path& name, int attempt)
{
    if (attempt == 0)
        return directory / name;
    // For "job.prn", attempt 2 gives "job-2.prn".
    return directory / (name.stem().string() + "-" + std::to_string(attempt) + name.extension().string());
}

} // namespace

std::filesystem::path CopyJobFile(const std::filesystem::path& job, const std::filesystem::path& directory)
{
    std::filesystem::create_directories(directory);
    const Temporary temporary(directory);
    CopyBytes(job, temporary);
    // A hard link never replaces what is there, a symbolic link included.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path target = Candidate(directory, job.filename(), attempt);
        if (::link(temporary.path().c_str(), target.c_str()) == 0)
            return target;
        // Only a taken name is worth another attempt; any other error ends the copy at once.
        if (errno != EEXIST)
            Fail("cannot create " + target.string(), errno);
    }
    throw std::runtime_error("no free name for " + job.filename().string() + " in " + directory.string());
}

} // namespace qx::print
