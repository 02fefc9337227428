/*
 * Judges where a job and its page pictures may go, and copies a finished job to standard output.
 * CheckPort sorts the --port value into a PortKind, and CheckPictureDirectory uses that kind to
 * refuse pictures of a job that leaves no file to read back. Both try a folder through
 * CheckWritableDirectory, and what they refuse leaves as an OutputError thrown by Refuse.
 * PortRefusal throws nothing: it returns a sentence chosen by a Win32 error code.
 */
#include "tools/qxprint/output_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/win/last_error.h"

namespace qx::print {
namespace {

[[noreturn]] void Refuse(const std::string& message)
{
    throw OutputError(message);
}

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::optional<struct stat> StatOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

// A file made and removed again: the one test of writing in a directory that holds for
// every user, root included, and every file system, /proc included.
int WriteProbe(const std::filesystem::path& directory)
{
    // mkstemp overwrites the six X's in this string, so the same buffer then holds the name to
    // unlink.
    std::string name = (directory / ".qxprint-probe-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(name.c_str());
    return 0;
}

void CheckWritableDirectory(const std::filesystem::path& directory, const std::string& what)
{
    if (const int error = WriteProbe(directory); error != 0)
        Refuse("cannot write " + what + " in " + Quoted(directory) + ": " + std::strerror(error));
}

std::filesystem::path ParentOf(const std::filesystem::path& path)
{
    const std::filesystem::path parent = path.parent_path();
    // A bare name such as "job.prn" has an empty parent, which stat cannot look up; "." names the
    // same folder.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

} // namespace

Port CheckPort(const std::optional<std::filesystem::path>& port)
{
    if (!port)
        return {};
    if (*port == "-")
        return {PortKind::StandardOutput, *port};
    const std::filesystem::path path = std::filesystem::absolute(*port);
    const auto info = StatOf(path);
    // A name stat cannot find is taken for a new file, whose folder must exist already: for
    // /tmp/a/job.prn without /tmp/a, the refusal names /tmp/a.
    if (!info) {
        const std::filesystem::path parent = ParentOf(path);
        const auto folder = StatOf(parent);
        if (!folder || !S_ISDIR(folder->st_mode))
            Refuse("the port's directory " + Quoted(parent) + " does not exist");
        CheckWritableDirectory(parent, "the job");
        return {PortKind::File, path};
    }
    if (S_ISDIR(info->st_mode)) {
        CheckWritableDirectory(path, "the job");
        return {PortKind::Directory, path};
    }
    if (S_ISCHR(info->st_mode) || S_ISFIFO(info->st_mode)) {
        // access asks without opening: opening a FIFO for writing would block here until a reader
        // came.
        if (::access(path.c_str(), W_OK) != 0)
            Refuse("cannot write the job to " + Quoted(path) + ": " + std::strerror(errno));
        return {PortKind::Stream, path};
    }
    if (!S_ISREG(info->st_mode))
        Refuse("the port " + Quoted(path) + " is not a file, a directory, a device or a FIFO");
    // The job replaces the file whole: written beside it, then renamed over it.
    CheckWritableDirectory(ParentOf(path), "the job");
    return {PortKind::File, path};
}

void CheckPictureDirectory(const std::filesystem::path& directory, const Port& port)
{
    if (port.kind == PortKind::Stream || port.kind == PortKind::StandardOutput)
        Refuse("--png-pages reads the job back from its file, but the job goes to " +
               (port.kind == PortKind::StandardOutput ? std::string("standard output") : Quoted(port.path)));
    std::filesystem::path existing = std::filesystem::absolute(directory);
    // Climbs to the nearest path that exists, as the folders below it are made only when pictures
    // are written: with /tmp alone there, /tmp/a/b is tried in /tmp. A plain file on the way ends
    // the climb and is refused below; the root has no relative path, so the loop ends there at the
    // latest.
    while (!StatOf(existing) && existing.has_relative_path())
        existing = existing.parent_path();
    const auto info = StatOf(existing);
    if (!info || !S_ISDIR(info->st_mode))
        Refuse("--png-pages needs a directory, and " + Quoted(existing) + " is not one");
    CheckWritableDirectory(existing, "page pictures");
}

std::string PortRefusal(DWORD error, const std::filesystem::path& port)
{
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return "the port " + Quoted(port) + " or its directory does not exist";
    case ERROR_ACCESS_DENIED:
        return "no permission to write the job to " + Quoted(port);
    case ERROR_NOT_SUPPORTED:
        return "the port " + Quoted(port) + " is not a file, a directory, a device or a FIFO";
    case ERROR_DISK_FULL:
        return "no space left for the job at " + Quoted(port);
    default:
        return "cannot write the job to " + Quoted(port);
    }
}

void HandOver(const std::filesystem::path& jobFile, std::ostream& out)
{
    bool whole = false;
    {
        std::ifstream in(jobFile, std::ios::binary);
        std::array<char, 1 << 16> buffer{};
        while (in && out) {
            // The last read comes up short and sets both eof and fail, but gcount still counts its
            // bytes: a job of 100000 bytes goes out as 65536, then 34464.
            in.read(buffer.data(), buffer.size());
            out.write(buffer.data(), in.gcount());
        }
        out.flush();
        // Reaching eof is what proves the file was read to its end. One that could not be opened
        // never sets it and is refused; an empty one does and passes.
        whole = in.eof() && !in.bad() && out.good();
    }
    // The job was made for standard output only: no copy of it stays in the spool.
    std::error_code ignored;
    std::filesystem::remove(jobFile, ignored);
    // The throw comes after the removal, so a job handed over only in part is removed from the
    // spool as well.
    if (!whole)
        Refuse("cannot write the job to standard output");
}

} // namespace qx::print
