#pragma once
// A folder that programs of any machine root, and a person, may write into (a port's folder,
// a folder of page pictures): its leftovers are swept only while no program writes there,
// and only the files a sweep is told are its own.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/long_wait.h"
#include "platform/win/owned_descriptor.h"

namespace qx {

class FolderTakenAlone;

// The longest a job waits for a folder another holds: QX_FOLDER_WAIT_MS milliseconds, at most
// a day; ten seconds when it is unset or not a count of milliseconds.
std::chrono::milliseconds FolderWait();

// QX_FOLDER_WAIT_MS when it is set to something other than a count of milliseconds.
std::optional<std::string> FolderWaitNotACount();

// Who holds a folder a job could not take.
enum class FolderHolder {
    Job,          // another job of this program, writing its files there or sweeping it
    PicturesJob,  // another job of this program, writing its page pictures there
    OtherProgram, // anyone else
};

// Held by a writer while a temporary of its own is in the folder; waits while a sweep runs,
// but only so long (FolderWait(), by default far longer than any sweep lasts): anyone who may
// read a folder may hold it, and no job waits on them for ever. A wait past a second is told
// (LongWait). A folder that cannot be held (not readable) is written without it: no sweep can
// hold it either.
//
// The writer makes, renames and removes its files through the folder's descriptor, so a
// folder renamed or swapped for a link mid-job keeps them where they were made.
class FolderWriting {
public:
    explicit FolderWriting(const std::filesystem::path& folder);
    // The folder `opened` holds, found and judged by its name before: held from here on.
    FolderWriting(const std::filesystem::path& folder, OwnedDescriptor opened);
    // The folder a taker holds already, through a copy of its descriptor: the same folder
    // whatever has become of its path, and no second hold.
    FolderWriting(const std::filesystem::path& folder, const FolderTakenAlone& held);

    // 0, or EWOULDBLOCK when another program held the folder for longer than a writer waits.
    int Error() const { return error_; }
    // The folder for the *at calls: its descriptor, or AT_FDCWD when it could not be opened.
    int At() const;
    // The name that, with At(), is the folder's entry `name`.
    std::string Entry(const std::string& name) const;
    // Creates the file `name` in the folder, new and open for writing and reading back
    // whatever its mode, its six characters before the last `kept` ones chosen until no file
    // has the name; the descriptor, or -1 with errno set. `name` is left as the file's name.
    int CreateUnique(std::string& name, size_t kept, mode_t mode) const;

private:
    std::filesystem::path folder_;
    OwnedDescriptor descriptor_;
    int error_ = 0;
};

// Gives the six characters of `name` before its last `kept` ones letters chosen at random;
// false where the name has no room for them.
bool ChooseLetters(std::string& name, size_t kept);

// Creates the file `name` in the folder `folder` (a descriptor for the *at calls), new and
// open for writing, its six characters before the last `kept` ones chosen until no file has
// the name; the descriptor, or -1 with errno set. `name` is left as the file's name.
int CreateUniqueFile(int folder, std::string& name, size_t kept, mode_t mode);

// Takes the flock of a file a job replaces, or of a FIFO or device it writes (`fd`, open to
// read or write), for that job alone: waits while another program holds it, as a writer waits
// for a folder, telling the wait as `what`, but never for another job, whose file would take
// its place or whose bytes its own would mix with. 0, EWOULDBLOCK with `holder` set, or why it
// cannot be taken. The hold goes with the descriptor.
int TakeFileAlone(const std::filesystem::path& file, int fd, FolderHolder& holder,
                  LongWait::For what = LongWait::For::File);

// Removes the regular files of the folder `folder` holds (its descriptor, opened anew for a
// hold of the sweep's own) that belong to this process's user and whose names `isLeftover`
// accepts, when no writer holds the folder; removes nothing when one does, or when the folder
// cannot be held.
void SweepFolder(int folder, const std::function<bool(const std::string&)>& isLeftover);

// A folder taken by one writer alone, for as long as it removes what an earlier writer left,
// and from then on held as any writer holds it until destroyed: no other writer takes it alone
// meanwhile.
class FolderTakenAlone {
public:
    // Never waits: a folder another writer or a sweep holds is not taken.
    explicit FolderTakenAlone(const std::filesystem::path& folder);
    // The folder `opened` holds (open to be read), found and judged by its name before.
    explicit FolderTakenAlone(OwnedDescriptor opened);

    // Taken for a job's page pictures, and known to be so until destroyed: waits as a writer
    // waits while others hold the folder, except another job writing its pictures there.
    struct ForPictures {};
    FolderTakenAlone(const std::filesystem::path& folder, ForPictures);
    FolderTakenAlone(const std::filesystem::path& folder, OwnedDescriptor opened, ForPictures);

    // 0 when taken; EWOULDBLOCK when another holds the folder; else why it could not be opened.
    int Error() const { return error_; }
    // The folder's descriptor, or -1 when it was not taken.
    int At() const { return folder_.Get(); }
    // Who held the folder, when Error() is EWOULDBLOCK.
    FolderHolder Holder() const { return holder_; }

    // While taken alone, or shared once no other writer makes files of the names `isOwn`
    // accepts (a job's page pictures): removes the regular files of the folder that belong to
    // this process's user and whose names `isOwn` accepts: how many it removed, and the names
    // it accepts and left (another person's files, links and folders).
    struct Removal {
        size_t removed = 0;
        std::vector<std::string> left;
    };
    Removal RemoveFiles(const std::function<bool(const std::string&)>& isOwn) const;
    // The names in the folder that `accepted` accepts, whatever each holds, removing nothing.
    std::vector<std::string> Names(const std::function<bool(const std::string&)>& accepted) const;

    // From now on held as a writer holds it, and no longer alone.
    void Share() const;

private:
    OwnedDescriptor folder_;
    int error_ = 0;
    FolderHolder holder_ = FolderHolder::OtherProgram;
};

} // namespace qx
