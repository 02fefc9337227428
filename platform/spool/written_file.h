#pragma once
// A job's file as the spooler made it, handed to the program that printed it once the job is
// whole: open to read, with the folder it was made in and its name there. The job's path may
// lead elsewhere by then (a folder on the way moved, a link put in its place); this is the
// file written, wherever it has gone.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/win/owned_descriptor.h"
#include "platform/win/types.h"

namespace qx::spool {

class WrittenFile {
public:
    // `folder` -1: the folder could not be opened, and `name` is the whole path. `named`: the
    // file as its name showed it once named, where that differs from what the descriptor shows
    // (a second name on a FUSE mount that keeps no inode numbers); by default the descriptor's.
    WrittenFile(OwnedDescriptor file, OwnedDescriptor folder, std::string name, std::filesystem::path path,
                std::optional<struct stat> named = std::nullopt);
    // A temporary one is removed as it is dropped, unless removed before.
    ~WrittenFile();
    WrittenFile(WrittenFile&& other) noexcept;
    WrittenFile& operator=(WrittenFile&& other) noexcept;
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    // Makes the file, still under the temporary name it was written by, one that stays among
    // this process's temporaries (removed with them by an interrupt, and swept after a kill)
    // until it is removed or dropped, kept from here on through this object's folder.
    void KeepAsTemporary();

    // Open to read (with pread, from any offset).
    int Descriptor() const { return file_.Get(); }
    // The name the file was given.
    const std::filesystem::path& Path() const { return path_; }
    // Whether Path() leads to this file still.
    bool PathLeadsHere() const;
    // Removes the file by its name in the folder it was made in, while that name is this
    // file's; false, and nothing removed, when the name is gone or now another file's.
    bool Remove() const;

private:
    bool IsThis(const struct stat& other) const;
    bool RemoveByName() const;

    OwnedDescriptor file_;
    OwnedDescriptor folder_;
    std::string name_;
    std::filesystem::path path_;
    // What its name shows of the file: the name leads here while it shows this.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool temporary_ = false;
};

// The file that the printer handle's last ended document was written to, taken from the
// handle; nothing for a document sent to a device or a FIFO, or when it is taken already.
std::optional<WrittenFile> TakeWrittenFile(HANDLE printer);

// The printer handle's next document, made in the spool's folder of jobs, is one to be copied
// out and removed (JobFile::KeepAsTemporary): its file keeps its temporary name, and stays
// among this process's temporaries until the file taken of it is removed or dropped.
void KeepNextJobTemporary(HANDLE printer);

} // namespace qx::spool
