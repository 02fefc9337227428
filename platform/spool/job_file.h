#pragma once
// Where a job's bytes go. Into a file or directory they are written under a temporary name,
// created exclusively and the user's alone (mode 0600), and get their final name only when the
// job is committed, so a job cut short never looks whole, and no one reads it in part. In the
// spool's own folder a job stays the user's alone; in a port's file or folder, the person's
// output, it is given at the commit the mode any new file of theirs gets (0666 less the
// creation mask, or what the folder's default ACL gives), while a file replaced keeps its
// permissions and ACL, and its owner where the user may give it; a job the system refuses that
// ACL is not committed. A character device or a FIFO is written directly, by one job at a time,
// but for a terminal that shows what it is given on a screen. A port that is a link is written
// to what the link names. The port's folder, or the device, is opened once as its name was
// judged (here, or by the program that prints, which hands the place on), and all is done
// through it; a port file is replaced only while its entry is as judged, and by one job at a time.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/spool/port_target.h"
#include "platform/spool/written_file.h"
#include "platform/win/owned_descriptor.h"
#include "platform/win/shared_folder.h"
#include "platform/win/types.h"

namespace qx::spool {

// Whether a file of this name in a job's folder is a job's temporary (".qx-job7-Ab3xYz.tmp").
bool IsJobTemporaryName(const std::string& name);

class JobFile {
public:
    JobFile() = default;
    ~JobFile() { Discard(); }
    JobFile(JobFile&& other) noexcept;
    JobFile& operator=(JobFile&& other) noexcept;
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;

    // `destination`: the printer's port, or the document's output file; `judged`: the place it
    // was judged at, handed on by the program that prints (nothing: its name is judged here).
    static LONG Open(std::u16string_view destination, DWORD jobId, JobFile& out,
                     std::optional<PortTarget> judged = std::nullopt);

    // May take fewer bytes than offered; fails only when it takes none.
    LONG Write(const BYTE* data, DWORD size, DWORD& written);
    // A job made in a folder (the spool's) keeps its temporary name as it is committed, and stays
    // among this process's temporaries until the file taken is removed or dropped: a job made
    // only to be copied out, which never looks like one the spool keeps.
    void KeepAsTemporary() { keepTemporary_ = true; }
    // The bytes appear whole under FinalPath(); the temporary name is gone, but where kept.
    LONG Commit();
    // The file committed, for a file or directory target; nothing before a commit or once taken.
    std::optional<WrittenFile> TakeWritten() { return std::exchange(written_, std::nullopt); }
    // Drops what a file or directory target has received so far.
    void Discard();

    const std::filesystem::path& FinalPath() const { return final_; }

private:
    enum class Kind { Directory, File, Device };

    LONG AimAtSpoolDirectory();
    LONG AimAt(const std::filesystem::path& target, std::optional<PortTarget> judged);
    LONG HoldReplaced(const PortTarget& target);
    LONG HoldDevice(const std::filesystem::path& port);
    LONG CreateTemporary();
    LONG CheckPlacing() const;
    LONG Close();
    LONG PlaceInDirectory();
    LONG KeepToRead(OwnedDescriptor& file, OwnedDescriptor& folder) const;
    LONG SetFinalMode();
    LONG KeepReplacedFileMode();
    // The name of the job's file at `path` to give, with the folder's descriptor, to the *at calls.
    std::string InFolder(const std::filesystem::path& path) const;

    Kind kind_ = Kind::Directory;
    int fd_ = -1;
    DWORD jobId_ = 0;
    std::filesystem::path directory_;
    std::filesystem::path temporary_;
    std::filesystem::path final_;
    // What a new job file gets at its commit, before the creation mask.
    mode_t newMode_ = 0600;
    // The port file as judged, which the job replaces; nothing for a new one.
    std::optional<struct stat> judged_;
    // That file, held by this job alone until the commit.
    OwnedDescriptor replaced_;
    // The folder as judged, until the temporary is made in it.
    OwnedDescriptor folder_;
    // Held while the temporary is in the folder.
    std::optional<FolderWriting> writing_;
    std::optional<WrittenFile> written_;
    bool keepTemporary_ = false;
};

} // namespace qx::spool
