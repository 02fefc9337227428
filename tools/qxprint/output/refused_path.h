#pragma once
// Why the system refused to read or write a path, in the host's words: what is so, naming the
// folder on the way that is at fault where there is one, and what the person can do.
#include <cstdint>
#include <filesystem>
#include <string>

namespace qx::print {

// The other ways open to a person whose port or pictures' folder is refused.
inline constexpr char kPortElsewhere[] = "give --port another place";
inline constexpr char kPicturesElsewhere[] = "give --png-pages another folder";

// A path in a message, in double quotes.
std::string Quoted(const std::filesystem::path& path);

// A name as a shell takes it as one word, in a command a message offers: quoted where it holds
// anything but letters, digits and . / _ - +.
std::string ShellWord(const std::string& name);

// A path as a command's argument in a message: a ShellWord, taken from its folder ("./") where
// it begins with "-", so that no command takes it for an option.
std::string PathWord(const std::filesystem::path& path);

// A disk's room as a person reads it: megabytes to a tenth, rounded down ("2.0 MB").
std::string InMegabytes(uint64_t bytes);

// For a file to print that cannot be read: "<what is so>: <what to do>".
std::string WhyNotRead(int error, const std::filesystem::path& path);

// For a place the job or its pictures cannot be written: a file, a device, or a folder
// written in. `elsewhere` is the other way open, such as "give --port another place".
std::string WhyNotWritten(int error, const std::filesystem::path& place, const std::string& elsewhere);

// For a folder on a file system with neither links nor a rename that keeps a file already
// there (some FUSE mounts), where a new file could take its name only by a rename that replaces
// whatever has it by then: "the file system of <folder> has ...: <what to do>". `folder` is
// named as the person knows it, quoted.
std::string NoSafePlacing(const std::string& folder, const std::string& whatToDo);

// For a folder whose entries the job must read: "<what is so>: <what to do>", `elsewhere`
// the other way open, such as "give --png-pages another folder".
std::string WhyFolderNotRead(int error, const std::filesystem::path& folder, const std::string& elsewhere);

} // namespace qx::print
