#pragma once
// A folder that programs of any machine root, and a person, may write into (a port's folder,
// a folder of page pictures): its leftovers are swept only while no program writes there,
// and only the files a sweep is told are its own.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/win/owned_descriptor.h"

namespace qx {

// Held by a writer while a temporary of its own is in the folder; waits while a sweep
// runs. A folder that cannot be held (not readable) is written without it: no sweep can
// hold it either.
class FolderWriting {
public:
    explicit FolderWriting(const std::filesystem::path& folder);

private:
    OwnedDescriptor folder_;
};

// Removes the regular files of the folder that belong to this process's user and whose names
// `isLeftover` accepts, when no writer holds the folder; removes nothing when one does, or
// when the folder cannot be held.
void SweepFolder(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& isLeftover);

// A folder taken by one writer alone, for as long as it removes what an earlier writer left,
// and from then on held as any writer holds it until destroyed: no other writer takes it alone
// meanwhile. Never waits: a folder another writer or a sweep holds is not taken.
class FolderTakenAlone {
public:
    explicit FolderTakenAlone(const std::filesystem::path& folder);

    // 0 when taken; EWOULDBLOCK when another holds the folder; else why it could not be opened.
    int Error() const { return error_; }

    // While taken alone: removes the regular files of the folder that belong to this process's
    // user and whose names `isOwn` accepts.
    void RemoveFiles(const std::function<bool(const std::string&)>& isOwn) const;

    // From now on held as a writer holds it, and no longer alone.
    void Share() const;

private:
    OwnedDescriptor folder_;
    int error_ = 0;
};

} // namespace qx
