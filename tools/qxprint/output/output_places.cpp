#include "tools/qxprint/output/output_places.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/spool/port_target.h"
#include "platform/spool/screen_terminal.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "platform/win/user_name.h"
#include "tools/qxprint/document/text/text_file.h"
#include "tools/qxprint/job/job_sheets.h"
#include "tools/qxprint/output/device_port.h"
#include "tools/qxprint/output/job_temporaries.h"
#include "tools/qxprint/output/port_access.h"
#include "tools/qxprint/output/printer_connection.h"
#include "tools/qxprint/output/refused_path.h"
#include "tools/qxprint/output/standard_streams.h"
#include "tools/qxprint/output/writable_folder.h"

namespace qx::print {
namespace {

[[noreturn]] void Refuse(const std::string& message)
{
    throw OutputError(message);
}

std::optional<struct stat> StatOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

// The folder the walk ended in, held since, through a descriptor of its own.
OpenedFolder LastFolder(const qx::spool::PortTarget& followed)
{
    if (followed.folder.Get() < 0)
        return {{}, ENOENT};
    return Opened(::fcntl(followed.folder.Get(), F_DUPFD_CLOEXEC, 0));
}

// What the job and its pictures keep in the person's folders.
FolderUse JobIn()
{
    return {"the job", kPlacedByName, kPortElsewhere};
}

FolderUse PicturesIn()
{
    return {"page pictures", kPlacedByName, kPicturesElsewhere};
}

std::filesystem::path ParentOf(const std::filesystem::path& path)
{
    const std::filesystem::path parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// A job's temporaries (its file, the render buffer's swap files) take up to tens of MB, and
// the driver keeps 2 MB free beside them: a job that fails with less room than this left
// where they go has run out of it. After the failure its temporaries are gone again.
constexpr uint64_t kRoomForAJob = uint64_t{64} << 20;

// The room left on a disk, when it is too little for a job. A file system that counts no
// blocks at all (the system's own, as a message-queue mount) is no disk short of room.
std::optional<uint64_t> TooLittleRoom(const struct statvfs& info)
{
    if (info.f_blocks == 0)
        return std::nullopt;
    const uint64_t room = uint64_t{info.f_bavail} * info.f_frsize;
    return room < kRoomForAJob ? std::optional(room) : std::nullopt;
}

std::optional<uint64_t> TooLittleRoom(const std::filesystem::path& directory)
{
    struct statvfs info {};
    return ::statvfs(directory.c_str(), &info) == 0 ? TooLittleRoom(info) : std::nullopt;
}

std::optional<uint64_t> TooLittleRoom(const qx::OwnedDescriptor& folder)
{
    struct statvfs info {};
    return ::fstatvfs(folder.Get(), &info) == 0 ? TooLittleRoom(info) : std::nullopt;
}

// What standard output is, as the system names it: a device's or a file's path.
std::string StandardOutputName()
{
    std::array<char, 4096> name{};
    const ssize_t length = ::readlink("/proc/self/fd/1", name.data(), name.size() - 1);
    return length > 0 ? std::string(name.data(), static_cast<size_t>(length)) : std::string();
}

// Why the job did not all reach standard output, from the error of the write that failed.
std::string StandardOutputFailure(int error)
{
    // A socket whose other end closed or reset the connection answers ECONNRESET, then EPIPE.
    if ((error == EPIPE || error == ECONNRESET) && StandardOutputIsSocket())
        return "the printer (or the program at the other end) closed the connection before the job was whole: check "
               "that the printer is on and ready, and print again";
    if (error == EPIPE)
        return "the program reading standard output went away before the job was whole";
    const std::string name = StandardOutputName();
    std::string failure = "cannot write the job to standard output";
    if (!name.empty() && name.front() == '/')
        failure += ", " + Quoted(name);
    if (error == ENOSPC)
        return failure + ": no space left on the device";
    const std::filesystem::path place = !name.empty() && name.front() == '/' ? name : std::string();
    return error != 0 ? failure + ": " + WhyNotWritten(error, place, "send standard output elsewhere") : failure;
}

// Said on standard error as a signal ends the process while the job is copied to standard
// output: whoever reads it has part of a job, which the printer does not print whole.
std::string StoppedWhileHandedOver(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    const std::string reader = StandardOutputIsSocket() ? "the printer (or the program at the other end)"
                                                        : "the program reading standard output";
    return "qxprint: " + (name ? "SIG" + std::string(name) : "signal " + std::to_string(signal)) +
           " stopped the job before it was whole on standard output: it was not printed, and " + reader +
           " got a part of it at most\n";
}

Port StandardOutputPort(const std::filesystem::path& named)
{
    if (!StandardOutputWritable())
        Refuse("standard output is closed: give --port a file, or send standard output to a file or a program");
    // A terminal would show the job as megabytes of printer bytes, escape sequences among them.
    if (::isatty(STDOUT_FILENO))
        Refuse("standard output is a terminal, which would show the job as printer bytes: give --port a file, or send "
               "standard output to a program or a file");
    return {PortKind::StandardOutput, named, nullptr};
}

std::string TerminalPortRefusal(const std::filesystem::path& port)
{
    return "the port " + Quoted(port) +
           " is a terminal, which would show the job as printer bytes: give --port a file, or a printer's device";
}

// The person's terminal, or any that shows what it is given on a screen, takes no job; a
// serial line does.
void RefuseScreenTerminal(const qx::spool::PortTarget& followed, const std::filesystem::path& given)
{
    const qx::OwnedDescriptor device(qx::spool::OpenJudged(followed, O_PATH));
    if (device.Get() >= 0 && qx::spool::IsScreenTerminal(device.Get()))
        Refuse(TerminalPortRefusal(given));
}

// A name for another of the host's own descriptors that is a file, or none: a file the reader
// has open is never swapped for another, nor written over from its start.
[[noreturn]] void RefuseDescriptorPort(const std::filesystem::path& named, int descriptor, bool open)
{
    if (!open)
        Refuse("the port " + Quoted(named) + " names descriptor " + std::to_string(descriptor) +
               ", which is not open: give --port a file, a directory, a device or a FIFO");
    Refuse("the port " + Quoted(named) + " is descriptor " + std::to_string(descriptor) +
           ", a file the program has open: give --port the file's own name, or - for standard output");
}

// A port whose folder is a file, as "notes.txt/" names the file notes.txt as a folder.
[[noreturn]] void RefuseFileAsFolder(const std::filesystem::path& given, const std::filesystem::path& file)
{
    const std::string replace = given.filename().empty() ? "give --port " + Quoted(file) +
                                                               " without the \"/\" to replace that file, or "
                                                         : std::string();
    Refuse("the port " + Quoted(given) + " names " + Quoted(file) + " as a folder, and it is a file: " + replace +
           kPortElsewhere);
}

// The spooler takes a port by a name of Unicode text, which every name of the person's
// system is not.
Port SpoolerTakes(const Port& port)
{
    if (!DecodeUtf8(port.path.native()))
        Refuse("the port " + Quoted(port.path) +
               " has a name that is not UTF-8 text, which the printer's port cannot take: give --port a name in UTF-8");
    return port;
}

// Whether the port is a folder, as judged where it was.
bool IsFolder(const std::filesystem::path& port, const qx::spool::PortTarget* judged)
{
    std::error_code unknown;
    return judged ? judged->judged && S_ISDIR(judged->judged->st_mode) : std::filesystem::is_directory(port, unknown);
}

// Whether the port is a FIFO or a device, as judged where it was.
bool IsStream(const qx::spool::PortTarget* judged)
{
    return judged && judged->judged && (S_ISFIFO(judged->judged->st_mode) || S_ISCHR(judged->judged->st_mode));
}

// A port's folder on a file system that can give a new file its name only by a rename that
// replaces whatever has it by then: a job is never put there so, but it may replace a file.
std::string NoSafePlacingForPort(const std::filesystem::path& folder)
{
    const std::string whatToDo = "give --port a file that is there already (the job replaces it whole), or ";
    return NoSafePlacing(Quoted(folder), whatToDo + kPortElsewhere);
}

// What stands at a port's place, in a word.
std::string KindOf(const struct stat& info)
{
    switch (info.st_mode & S_IFMT) {
    case S_IFLNK:
        return "link";
    case S_IFIFO:
        return "FIFO";
    case S_IFDIR:
        return "folder";
    case S_IFCHR:
    case S_IFBLK:
        return "device";
    case S_IFSOCK:
        return "socket";
    default:
        return "file";
    }
}

} // namespace

std::string PlantedLinkRefusal(const qx::spool::PlantedLink& planted, const std::string& option)
{
    return "the link " + Quoted(planted.link) + " belongs to another user, " + qx::UserInWords(planted.owner) +
           ", and is in " + Quoted(planted.link.parent_path()) +
           ", a sticky folder everyone may write, where a link is followed only for its owner or the folder's: give " +
           option + " the place meant by its own name, or another name";
}

std::optional<std::string> PlaceChanged(const Port& port)
{
    if (!port.judged)
        return std::nullopt;
    const qx::spool::PortTarget& judged = *port.judged;
    const bool intoFolder = port.kind == PortKind::Directory && port.folder;
    if (qx::spool::FolderRemoved(intoFolder ? port.folder->Get() : judged.folder.Get()))
        return "the port's folder " + Quoted(intoFolder ? port.path : ParentOf(port.path)) +
               " was removed while the job was being made: make the folder again and print again, or " +
               kPortElsewhere;
    if (qx::spool::StillAsJudged(judged))
        return std::nullopt;
    const std::string again = ": the job was not written: print again, or give --port a place that only you may change";
    struct stat now {};
    const int follow = judged.descriptor ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::fstatat(judged.folder.Get(), judged.entry.c_str(), &now, follow) != 0)
        return "the port " + Quoted(port.path) + " was removed after it was checked" + again;
    if (!judged.judged)
        return "a " + KindOf(now) + " was put at " + Quoted(port.path) +
               " after the port was checked, perhaps by another job or user, and is left as it is" + again;
    const bool sameKind = (now.st_mode & S_IFMT) == (judged.judged->st_mode & S_IFMT);
    return "the port " + Quoted(port.path) + " was replaced by " + (sameKind ? "another " : "a ") + KindOf(now) +
           " after it was checked, perhaps by another job or user" + again;
}

bool ReaderWentAway(const Port& port)
{
    if (port.kind != PortKind::Stream || !port.judged || !port.judged->judged || !S_ISFIFO(port.judged->judged->st_mode))
        return false;
    // Opening a FIFO to write without waiting fails so only when nobody has it open to read.
    const int fd = qx::spool::OpenJudged(*port.judged, O_WRONLY | O_NONBLOCK);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && error == ENXIO;
}

std::optional<std::string> FullDisk(const Port& port)
{
    const std::filesystem::path root = qx::MachineRoot();
    if (const auto room = TooLittleRoom(root))
        return "the disk holding the printer's files, " + Quoted(root) + ", has too little room for the job (" +
               InMegabytes(*room) + " free): make room there, or set QX_ROOT to a directory on another disk";
    if (port.kind != PortKind::File && port.kind != PortKind::Directory)
        return std::nullopt;
    const std::filesystem::path directory = port.kind == PortKind::File ? ParentOf(port.path) : port.path;
    if (const auto room = port.folder ? TooLittleRoom(*port.folder) : TooLittleRoom(directory))
        return "the disk holding " + Quoted(directory) + " has too little room for the job (" + InMegabytes(*room) +
               " free): make room there, or print to another place";
    return std::nullopt;
}

Port CheckPort(const std::optional<std::filesystem::path>& port)
{
    if (!port)
        return {};
    if (*port == "-")
        return StandardOutputPort(*port);
    const std::filesystem::path given = std::filesystem::absolute(*port);
    const auto judged = std::make_shared<qx::spool::PortTarget>();
    qx::spool::PortTarget& followed = *judged;
    if (const int error = qx::spool::FollowPortLinks(given, followed); error != 0) {
        if (followed.planted)
            Refuse(PlantedLinkRefusal(*followed.planted, "--port"));
        Refuse("cannot write the job to " + Quoted(given) + ": " + WhyNotWritten(error, given, kPortElsewhere));
    }
    if (followed.descriptor == STDOUT_FILENO)
        return StandardOutputPort(given);
    if (followed.descriptor)
        RefuseDescriptorNotGiven(*followed.descriptor, given);
    RefuseDeletedFile(followed, given);
    RefuseFileAmongDevices(followed);
    // What the name ended at is judged as the walk found it, and tried through what it held,
    // never by the name again: the name may be longer than the system takes whole.
    const std::filesystem::path path = followed.path;
    const std::optional<struct stat> info = followed.judged;
    if (followed.descriptor && (!info || S_ISREG(info->st_mode)))
        RefuseDescriptorPort(given, *followed.descriptor, info.has_value());
    if (!info) {
        const std::filesystem::path parent = ParentOf(path);
        // The walk held no folder only where the name ends in a slash at a file.
        if (followed.folder.Get() < 0)
            RefuseFileAsFolder(given, parent);
        if (followed.HeldFolder() < 0 || !path.has_filename())
            Refuse("the port's directory " + Quoted(parent) + " does not exist: make it, or " + kPortElsewhere);
        return SpoolerTakes(
            {PortKind::File, path, WritableFolder(LastFolder(followed), parent, JobIn()), judged});
    }
    if (S_ISDIR(info->st_mode)) {
        OpenedFolder held = Opened(qx::spool::OpenJudgedFolder(followed));
        return SpoolerTakes(
            {PortKind::Directory, path, WritableFolder(std::move(held), path, JobIn()), judged});
    }
    if (S_ISCHR(info->st_mode) || S_ISFIFO(info->st_mode)) {
        if (S_ISFIFO(info->st_mode))
            RefuseOthersFifoInSharedFolder(followed);
        if (::faccessat(followed.folder.Get(), followed.entry.c_str(), W_OK,
                        AT_EACCESS | (followed.descriptor ? 0 : AT_SYMLINK_NOFOLLOW)) != 0)
            Refuse("cannot write the job to " + Quoted(given) + ": " + WhyNotWritten(errno, path, kPortElsewhere));
        RefuseScreenTerminal(followed, given);
        return SpoolerTakes({PortKind::Stream, given, nullptr, judged});
    }
    if (!S_ISREG(info->st_mode))
        Refuse("the port " + Quoted(given) + " is not a file, a directory, a device or a FIFO");
    // The job replaces the file whole: written beside it, then renamed over it.
    RefuseFileNotWritable(followed);
    RefuseFileNotReplaceable(followed);
    return SpoolerTakes(
        {PortKind::File, path, WritableFolder(LastFolder(followed), ParentOf(path), JobIn()), judged});
}

void CheckPortIsNoInput(const Port& port, const std::vector<std::filesystem::path>& inputs)
{
    std::optional<struct stat> target;
    if (port.kind == PortKind::File) {
        // The file as judged, which is the one the job replaces or none.
        target = port.judged ? port.judged->judged : std::nullopt;
    } else if (port.kind == PortKind::StandardOutput) {
        // The shell may have sent standard output into a file to print ("> notes.txt").
        struct stat info {};
        if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode))
            target = info;
    }
    if (!target)
        return;
    for (const std::filesystem::path& input : inputs) {
        const auto info = StatOf(input);
        if (!info || info->st_dev != target->st_dev || info->st_ino != target->st_ino)
            continue;
        if (port.kind == PortKind::StandardOutput)
            Refuse("standard output is " + input.string() +
                   ", one of the files to print, which the job would write into: send standard output elsewhere");
        Refuse("the port " + Quoted(port.path) + " is " + input.string() +
               ", one of the files to print, which the job would replace: give --port another file");
    }
}

void CheckPictureDirectory(const std::filesystem::path& directory, const Port& port)
{
    if (port.kind == PortKind::Stream || port.kind == PortKind::StandardOutput)
        Refuse("--png-pages reads the job back from its file, but the job goes to " +
               (port.kind == PortKind::StandardOutput ? std::string("standard output") : Quoted(port.path)) +
               ": give --port a file to have the job there with its pictures, then send that file to the printer");
    std::filesystem::path existing = std::filesystem::absolute(directory);
    // The folder's name is judged as a port's is, and the folder tried, or the one it would
    // be made in, through what the walk held.
    qx::spool::PortTarget followed;
    const int error = qx::spool::FollowPortLinks(existing, followed);
    if (error != 0 && followed.planted)
        Refuse(PlantedLinkRefusal(*followed.planted, "--png-pages"));
    // A folder the walk found is the one named, as judged: whatever its name leads to by now
    // is not looked at again.
    if (error == 0 && followed.judged) {
        if (!S_ISDIR(followed.judged->st_mode))
            Refuse("--png-pages needs a directory, and " + Quoted(existing) + " is not one");
        WritableFolder(Opened(qx::spool::OpenJudgedFolder(followed)), existing, PicturesIn());
        return;
    }
    while (!StatOf(existing) && existing.has_relative_path())
        existing = existing.parent_path();
    const auto info = StatOf(existing);
    if (!info || !S_ISDIR(info->st_mode))
        Refuse("--png-pages needs a directory, and " + Quoted(existing) + " is not one");
    // A name whose walk fails is told of in words as the folder is made.
    if (error != 0)
        return;
    WritableFolder(LastFolder(followed), existing, PicturesIn());
}

std::string NoSafePlacingInSpool(const std::filesystem::path& jobs)
{
    return NoSafePlacing("the printer's spool folder, " + Quoted(jobs) + ",",
                         "set QX_ROOT to a folder on another file system");
}

std::string PortRefusal(DWORD error, const std::filesystem::path& port, const qx::spool::PortTarget* judged)
{
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return "the port " + Quoted(port) + " or its directory does not exist";
    case ERROR_ACCESS_DENIED:
        return "no permission to write the job to " + Quoted(port);
    case ERROR_FILE_INVALID:
        return "the port " + Quoted(port) +
               " was replaced while it was being opened, perhaps by another user's link: nothing was written there; " +
               kPortElsewhere;
    case ERROR_BAD_DEV_TYPE:
        return TerminalPortRefusal(port);
    case ERROR_NOT_SUPPORTED:
        return "the port " + Quoted(port) + " is not a file, a directory, a device or a FIFO";
    case ERROR_DISK_FULL:
        return "no space left for the job at " + Quoted(port);
    case ERROR_NOT_READY:
        return NoPrinterAnswers(port);
    case ERROR_CALL_NOT_IMPLEMENTED:
        return NoSafePlacingForPort(IsFolder(port, judged) ? port : ParentOf(port));
    case ERROR_SHARING_VIOLATION:
        return "another job is printing to the port " + Quoted(port) +
               (IsStream(judged) ? ", which takes one job at a time" : " and will replace it") +
               ": print again once that job is done, or " + kPortElsewhere;
    case ERROR_LOCK_VIOLATION:
        return "another program holds the port " + Quoted(port) +
               " locked and has not let go: try again when it has, or print to another place";
    case ERROR_BUSY:
        return "another program holds the folder " + Quoted(IsFolder(port, judged) ? port : ParentOf(port)) +
               " and has not let go: try again when it has, or print to another place";
    default:
        return "cannot write the job to " + Quoted(port);
    }
}

std::string JobNotPutInPlace(DWORD error, const std::filesystem::path& place, const qx::spool::PortTarget* judged)
{
    const bool folder = IsFolder(place, judged);
    switch (error) {
    case ERROR_FILE_INVALID:
        return (judged ? "the port " : "") + Quoted(place) +
               " was changed while the job was being put in its place, perhaps by another job or user, and is left as it is: "
               "the job was not written: print again, or give --port a place that only you may change";
    case ERROR_ACCESS_DENIED:
        return "you were no longer allowed to put the job in its place in " +
               Quoted(folder ? place : ParentOf(place)) +
               " (its permissions or attributes changed while the job was being made): " + kPortElsewhere;
    case ERROR_FILE_EXISTS:
        return "the folder " + Quoted(place) +
               " holds a file of every name this job's file may take there: remove earlier jobs' files, or " +
               kPortElsewhere;
    case ERROR_PATH_NOT_FOUND:
        return "the folder " + Quoted(folder ? place : ParentOf(place)) +
               " was removed while the job was being made: make the folder again and print again, or " + kPortElsewhere;
    case ERROR_DISK_FULL:
        return "no space was left for the job at " + Quoted(place) + ": make room there, or " + kPortElsewhere;
    case ERROR_NOT_ENOUGH_MEMORY:
        return "the computer ran out of memory";
    case ERROR_NOT_READY:
        return NoPrinterAnswers(place);
    case ERROR_INVALID_SECURITY_DESCR:
        return "the system refused the job the access list (ACL) it must have at " + Quoted(place) +
               " (the one of the file it replaces, or the one its folder gives new files), so it was not written, "
               "lest others read it: print again, or " + kPortElsewhere;
    case ERROR_CALL_NOT_IMPLEMENTED:
        return NoSafePlacingForPort(folder ? place : ParentOf(place));
    default:
        return "the system refused to finish the job at " + Quoted(place) + ": print again, or " + kPortElsewhere;
    }
}

bool HandOver(const qx::spool::WrittenFile& jobFile, std::ostream& out)
{
    std::array<uint8_t, 1 << 16> buffer{};
    JobFileReader reader(jobFile);
    int writeError = 0;
    SayIfInterrupted(StoppedWhileHandedOver, [&] {
        while (out) {
            const size_t got = reader.Read(buffer);
            if (got == 0)
                break;
            errno = 0;
            out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(got));
            writeError = errno;
        }
        if (out) {
            errno = 0;
            out.flush();
            writeError = errno;
        }
    });
    // The job was made for standard output only: no copy of it stays in the spool.
    const bool removed = jobFile.Remove();
    if (reader.Failed() || !out.good())
        Refuse(StandardOutputFailure(writeError));
    // A connection takes the job into the system's buffers: the printer has it only once it says so.
    if (StandardOutputIsSocket())
        if (const int error = AwaitJobTaken(STDOUT_FILENO); error != 0)
            Refuse(StandardOutputFailure(error));
    return removed;
}

} // namespace qx::print
