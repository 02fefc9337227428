#include "uninstall/driver_files.h"

#include "platform/win/directory_files.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <filesystem>

namespace vaskorin {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool HasOneName(const qx::Directory& directory, const std::string& name)
{
    return directory.LinkCount(name, nullptr) == 1;
}

// ERROR_SUCCESS when the entry is gone or was never there.
DWORD DeleteEntry(const qx::Directory& directory, const std::string& name)
{
    DWORD error = ERROR_SUCCESS;
    const DWORD attributes = directory.Attributes(name, &error);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    error = directory.DeleteFile(name);
    // A file with another name elsewhere shares its attributes with that name: making it
    // writable would change a file outside the driver directory, so it stays.
    if (error == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY) && HasOneName(directory, name)) {
        error = directory.SetAttributes(name, FILE_ATTRIBUTE_NORMAL);
        if (error == ERROR_SUCCESS)
            error = directory.DeleteFile(name);
    }
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

} // namespace

std::vector<std::string> FilesOfOtherDrivers(const DriverTree& tree, const DriverNode& driver)
{
    std::vector<std::string> files;
    for (const DriverNode& other : tree.drivers)
        if (&other != &driver)
            files.insert(files.end(), other.files.begin(), other.files.end());
    return files;
}

std::vector<std::string> DeleteDriverFiles(const DriverNode& driver, const std::string& driverDirectory,
                                           const std::vector<std::string>& kept)
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::canonical(driverDirectory, error);
    qx::Directory opened;
    const bool usable = !error && qx::Directory::OpenWithoutLinks(directory, opened) == ERROR_SUCCESS;
    // A driver installed elsewhere keeps all its files: its directory is not ours to clear.
    const bool installedHere = usable && !qx::NameInside(directory, driver.driverPath).empty();
    std::vector<std::string> undeletable;
    for (const std::string& file : driver.files) {
        if (Contains(kept, file) || Contains(undeletable, file))
            continue;
        const std::string name = installedHere ? qx::NameInside(directory, file) : std::string();
        if (name.empty() || DeleteEntry(opened, name) != ERROR_SUCCESS)
            undeletable.push_back(file);
    }
    return undeletable;
}

} // namespace vaskorin
