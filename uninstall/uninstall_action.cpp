/*
 * Carries out one removal in a fixed order: printers and driver, then the files, then the entry in
 * the tree. A system error stops it after the first step, leaving files and entry as they are. The
 * entry must go last, because the file steps still read it and compare it with the other drivers.
 */
#include "uninstall/uninstall_action.h"

#include "platform/win/last_error.h"
#include "uninstall/driver_files.h"
#include "uninstall/driver_removal.h"
#include "uninstall/system_version.h"
#include "uninstall/uninstall_messages.h"

#include <algorithm>

namespace vaskorin {
namespace {

// The other drivers whose driver file is this driver's.
std::vector<std::string> DriversSharingFile(const DriverTree& tree, const DriverNode& driver)
{
    std::vector<std::string> names;
    for (const DriverNode& other : tree.drivers)
        if (!SameNameIgnoringCase(other.name, driver.name) && SameNameIgnoringCase(other.driverPath, driver.driverPath))
            names.push_back(other.name);
    return names;
}

void DeleteFiles(HWND dialog, const LanguageBlock& language, const DriverTree& tree, DriverNode& driver)
{
    // The question is asked only on systems before NT 5; a No there leaves the files, though the
    // driver itself is already gone.
    if (!IsNtFiveOrLater() && !ConfirmDeleteFiles(dialog, language))
        return;
    // Files that other drivers use are passed along so that they can be told from this driver's
    // own.
    driver.undeletable = DeleteDriverFiles(driver, tree.driverDirectory, FilesOfOtherDrivers(tree, driver));
    if (!driver.undeletable.empty())
        ShowLoadedFiles(dialog, language, driver.undeletable);
}

} // namespace

void UninstallDriver(HWND dialog, const LanguageBlock& language, DriverTree& tree, const std::string& name)
{
    DriverNode* driver = FindDriver(tree, name);
    if (!driver)
        return;
    if (const DWORD error = DeletePrintersAndDriver(*driver); error != ERROR_SUCCESS) {
        ShowSystemError(dialog, language, error);
        return;
    }
    const std::vector<std::string> sharing = DriversSharingFile(tree, *driver);
    if (!sharing.empty())
        ShowSharedFiles(dialog, language, sharing);
    else
        DeleteFiles(dialog, language, tree, *driver);
    // Matches by address, so exactly this node goes. The pointer is no longer valid afterwards.
    std::erase_if(tree.drivers, [&](const DriverNode& node) { return &node == driver; });
}

} // namespace vaskorin
