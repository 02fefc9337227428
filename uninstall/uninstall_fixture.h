#pragma once
// A fresh machine with drivers, printers and connections installed through the spooler's
// admin helpers, the uninstaller's dialog driven by a script, and the file tree of the
// machine root taken before and after.
#include "platform/spool/spool_admin.h"
#include "platform/win/message_box.h"
#include "platform/window/winuser.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vaskorin::test {

// Every entry under a directory by its relative path: "file <mode> <content>", "link -> <target>"
// or "directory".
using FileTree = std::map<std::string, std::string>;
FileTree TreeOf(const std::filesystem::path& directory);

// A driver's files: names inside its directory (or absolute paths); all but the dependent
// files are created as regular files unless listed in `missing`.
struct DriverFiles {
    std::string driverPath;
    std::string dataFile;
    std::string configFile;
    std::string helpFile;
    std::vector<std::string> dependentFiles;
};

class UninstallTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path driverDirectory() const { return driverDirectory_; }

    // The driver with its files (created, each holding its own name) in `directory`, by
    // default the driver directory.
    void InstallDriver(const std::string& name, const DriverFiles& files, const std::filesystem::path& directory = {});
    static DriverFiles StandardFiles(const std::string& stem);
    void AddPrinter(const std::string& name, const std::string& driver);
    void AddConnection(const std::string& name, const std::string& driver);
    static void WriteFile(const std::filesystem::path& path);

    // Runs the uninstaller; each time the dialog waits, `step` gets it and the step number.
    // Message boxes are answered by `answer` (Yes by default) and recorded.
    INT_PTR Run(const std::function<void(HWND dialog, int step)>& step);
    std::function<int(const qx::MessageBoxRecord&)> answer;

    // The boxes shown during the last run, as caption and text.
    std::vector<std::pair<std::string, std::string>> Boxes() const;
    static std::vector<std::string> Items(HWND dialog, int list);
    static std::string ItemText(HWND dialog, int item);
    std::vector<std::string> InstalledDrivers() const;
    std::vector<std::string> InstalledPrinters() const;
    // Selects the driver list's entry of that name, as the user would.
    static void ChooseDriver(HWND dialog, const std::string& name);

    std::filesystem::path programDirectory;

private:
    qx::test::ScopedMachineRoot root_;
    std::filesystem::path driverDirectory_;
};

} // namespace vaskorin::test
