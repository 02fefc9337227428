#pragma once
// What a file to print is, told by its first bytes: an image the host reads, text, or a
// format it knows by name but does not read. Known formats are also refused by their file
// name, whatever the bytes.
#include <filesystem>
#include <stdexcept>

namespace qx::print {

// A file the host refuses before any printing; the message is one line for a person.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class FileKind { Png, Netpbm, Text };

// Throws InputError for a file that cannot be read, is not a regular file (a folder, standard
// input by a name of its own), is empty, is of a format the host does not read (by its bytes or
// its name), or whose name promises an image its bytes are not.
FileKind KindOfFile(const std::filesystem::path& path);

} // namespace qx::print
