#pragma once
// Where a job's bytes and its page pictures go, checked before anything is printed: a job
// is never printed only to be refused a place for its output afterwards.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/spool/port_target.h"
#include "platform/spool/written_file.h"
#include "platform/win/owned_descriptor.h"
#include "platform/win/types.h"

namespace qx::print {

// An output place the host cannot use; the message is one line for a person.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class PortKind {
    Spool,          // the spooler's job directory
    File,           // a file, written whole under a temporary name
    Directory,      // a job file in it
    Stream,         // a device node or a FIFO, written as the job is made
    StandardOutput, // "-": the job is made in the spool, then copied out
};

struct Port {
    PortKind kind = PortKind::Spool;
    std::filesystem::path path;
    // The folder of a file or the directory, held as the check judged its name.
    std::shared_ptr<const qx::OwnedDescriptor> folder;
    // Where the check's walk of the name ended, its folder held: the place every later look at
    // the port goes through, and the one the spooler is handed to write into. None for the
    // spool and standard output.
    std::shared_ptr<const qx::spool::PortTarget> judged = nullptr;
};

// The --port value checked: what it names, that it can be written. A link is followed to what
// it names; a name for standard output (/dev/stdout, /dev/fd/1) takes the job as "-" does.
// Throws OutputError.
Port CheckPort(const std::optional<std::filesystem::path>& port);

// Refuses a port file, or standard output taking the job, that is one of the files to print,
// by whatever name. Throws OutputError.
void CheckPortIsNoInput(const Port& port, const std::vector<std::filesystem::path>& inputs);

// The --png-pages directory checked against the port (pictures are read back from a job
// file) and for being a directory that can be written or made. Makes nothing. Throws
// OutputError.
void CheckPictureDirectory(const std::filesystem::path& directory, const Port& port);

// A link another user put in a shared folder, which the system's guard of such folders would
// not follow, refused in the same words for every option that names a place.
std::string PlantedLinkRefusal(const qx::spool::PlantedLink& planted, const std::string& option);

// The spooler's refusal of a port, in words; `judged`, where given, is what the port was judged.
std::string PortRefusal(DWORD error, const std::filesystem::path& port, const qx::spool::PortTarget* judged = nullptr);

// Why the spooler could not put the finished job in its place (`place`: the port, or the
// spool's folder of jobs), in words; `judged`, where given, is what the port was judged.
std::string JobNotPutInPlace(DWORD error, const std::filesystem::path& place,
                             const qx::spool::PortTarget* judged = nullptr);

// The spooler's own folder of jobs, `jobs` (in the machine root), on a file system that cannot
// place a new job there safely (the spooler's ERROR_CALL_NOT_IMPLEMENTED), in words: its
// machine root is to be moved.
std::string NoSafePlacingInSpool(const std::filesystem::path& jobs);

// What became of the port's place since it was judged (its entry replaced, removed or made,
// its folder removed), in words; nothing while it is as judged.
std::optional<std::string> PlaceChanged(const Port& port);

// When the job failed: a FIFO port that no program reads any longer.
bool ReaderWentAway(const Port& port);

// The disk of the machine's files, or of the port, when it has too little room left for a
// job; nothing when both have room.
std::optional<std::string> FullDisk(const Port& port);

// Copies the job file as written to the stream, then removes it (WrittenFile::Remove): false
// when it was not, its name in its folder being another file's by then. Standard output that
// is a connection is then waited on until the other end took the whole job (AwaitJobTaken).
// Throws OutputError when the copy fails, or the other end did not take the job. An interrupt
// during the copy says, as it ends the process, that the job was not printed.
bool HandOver(const qx::spool::WrittenFile& jobFile, std::ostream& out);

} // namespace qx::print
