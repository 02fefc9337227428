#pragma once
// A folder the job writes its files in, judged before anything is printed: the attributes that
// keep files from being made, renamed or removed there (chattr), then a file made, written and
// removed again, which holds for every user and file system.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/win/owned_descriptor.h"

namespace qx::print {

// What the job keeps in a folder, in the words of a refusal: "cannot write <what> in <folder>:
// ..., and <needs>: <what to do>, or <elsewhere>".
struct FolderUse {
    std::string what;      // "the job", "page pictures"
    std::string needs;     // why files there must be renamed or removed
    std::string elsewhere; // the other way open: "give --port another place"
};

// Why a job's file and its pictures need a folder that lets files be renamed and removed.
inline constexpr char kPlacedByName[] =
    "each file qxprint writes is made under a temporary name, then renamed or linked into place";

// A folder opened as its name was judged, or why it could not be.
struct OpenedFolder {
    qx::OwnedDescriptor folder;
    int error = 0;
};

// The descriptor opened, or the error (errno) it was not opened for.
OpenedFolder Opened(int descriptor);

// The folder, held from here on, once the job may make, write and remove files in it. Where its
// file system shows no attributes, the file made to try it is removed by its name, as the job's
// are: one that could not be removed stays, and is noted among the process's temporaries left.
// Throws OutputError.
std::shared_ptr<const qx::OwnedDescriptor> WritableFolder(OpenedFolder opened, const std::filesystem::path& directory,
                                                          const FolderUse& use);

// Of the same, only what keeps files made in the folder (a descriptor): its attributes, or, where
// its file system shows none, a file made there that could not be removed again. For a folder
// whose every other want (room, permissions) the job meets and tells in words of its own. Throws
// OutputError.
void RefuseKeepingFolder(int folder, const std::filesystem::path& directory, const FolderUse& use);

} // namespace qx::print
