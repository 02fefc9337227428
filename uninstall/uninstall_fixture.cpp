/*
 * Sets up a test machine for the uninstaller, drives its dialog and reads the outcome back. A test
 * installs drivers and printers, takes TreeOf of the root, calls Run with a step callback, then
 * compares a second tree, the spooler's lists and the recorded boxes with what it expects. Window,
 * message box, language and refusal settings live outside the fixture object, so they are reset
 * between tests.
 */
#include "uninstall/uninstall_fixture.h"

#include "platform/shell/help_viewer.h"
#include "platform/spool/spool_refusal.h"
#include "platform/spool/winspool_ansi.h"
#include "platform/win/code_page.h"
#include "platform/win/language.h"
#include "platform/win/os_version.h"
#include "platform/window/headless.h"
#include "uninstall/uninstall_dialog.h"

#include <fstream>
#include <sys/stat.h>

namespace vaskorin::test {
namespace {

std::u16string Wide(const std::string& text) { return qx::Utf8ToUtf16(text); }

std::string Describe(const std::filesystem::directory_entry& entry)
{
    // Links are tested first because is_directory follows them, so a link to a directory would
    // otherwise be described as a directory and its target lost.
    if (entry.is_symlink())
        return "link -> " + std::filesystem::read_symlink(entry.path()).string();
    if (entry.is_directory())
        return "directory";
    // The mode is printed in decimal: a 0644 file holding qx7.dat reads "file 420 qx7.dat". A
    // plain map comparison thus catches a changed permission as well as changed content.
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return "file " + std::to_string(status.st_mode & 0777) + " " + content;
}

} // namespace

FileTree TreeOf(const std::filesystem::path& directory)
{
    FileTree tree;
    for (auto entry = std::filesystem::recursive_directory_iterator(directory);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const std::string relative = entry->path().lexically_relative(directory).string();
        // Of the root's direct children only spool and outside are kept. For the others, continue
        // alone would still let the iterator descend and list their contents at depth 1.
        if (entry.depth() == 0 && entry->path().filename() != "spool" && entry->path().filename() != "outside") {
            entry.disable_recursion_pending();
            continue;
        }
        tree[relative] = Describe(*entry);
    }
    return tree;
}

void UninstallTest::SetUp()
{
    qx::window::ResetForTest();
    qx::ClearMessageBoxJournal();
    qx::shell::ClearHelpViewerStarts();
    qx::SetDefaultLanguageForTests(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    driverDirectory_ = *qx::spool::DriverDirectory(qx::spool::LocalEnvironment());
    programDirectory = root() / "program";
    std::filesystem::create_directories(programDirectory);
    std::filesystem::create_directories(root() / "outside");
    answer = [](const qx::MessageBoxRecord&) { return IDYES; };
}

void UninstallTest::TearDown()
{
    qx::window::ResetForTest();
    // The answerer set by Run captures this fixture, so it has to be dropped before the fixture is
    // destroyed.
    qx::SetMessageBoxAnswerer({});
    qx::SetDefaultLanguageForTests(std::nullopt);
    qx::SetSystemVersionForTests({});
    qx::spool::ClearRefusalsForTests();
}

// The content is the file's own name, which lets tree comparisons tell files apart. The parent
// directory must already exist.
void UninstallTest::WriteFile(const std::filesystem::path& path)
{
    std::ofstream(path, std::ios::binary) << path.filename().string();
}

DriverFiles UninstallTest::StandardFiles(const std::string& stem)
{
    return {stem + ".drv", stem + ".dat", stem + "ui.so", stem + ".hlp", {stem + "res.so"}};
}

void UninstallTest::InstallDriver(const std::string& name, const DriverFiles& files,
                                  const std::filesystem::path& directory)
{
    qx::spool::DriverInstall driver;
    driver.name = Wide(name);
    driver.directory = directory.empty() ? driverDirectory_ : directory;
    driver.driverPath = Wide(files.driverPath);
    driver.dataFile = Wide(files.dataFile);
    driver.configFile = Wide(files.configFile);
    driver.helpFile = Wide(files.helpFile);
    // An absolute name replaces the directory in the path join. An empty one is skipped because
    // directory / "" would name the directory itself.
    for (const std::string& file : {files.driverPath, files.dataFile, files.configFile, files.helpFile})
        if (!file.empty())
            WriteFile(driver.directory / file);
    for (const std::string& file : files.dependentFiles)
        driver.dependentFiles.push_back(Wide(file));
    ASSERT_EQ(qx::spool::InstallDriver(driver), ERROR_SUCCESS);
}

void UninstallTest::AddPrinter(const std::string& name, const std::string& driver)
{
    ASSERT_EQ(qx::spool::AddPrinter(Wide(name), Wide(driver), u"LPT1:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
}

void UninstallTest::AddConnection(const std::string& name, const std::string& driver)
{
    ASSERT_EQ(qx::spool::AddPrinter(Wide(name), Wide(driver), u"\\\\server\\share", PRINTER_ATTRIBUTE_NETWORK),
              ERROR_SUCCESS);
}

INT_PTR UninstallTest::Run(const std::function<void(HWND dialog, int step)>& step)
{
    qx::ClearMessageBoxJournal();
    // Reads answer afresh for each box, so a test may replace it before Run or from within a step.
    qx::SetMessageBoxAnswerer([this](const qx::MessageBoxRecord& box) { return answer(box); });
    int steps = 0;
    // Step numbers start at 0 and advance only while a window is active; an idle call without one
    // uses up no number.
    qx::window::SetIdleScript([&](HWND active) {
        if (!active)
            return false;
        step(active, steps++);
        return true;
    });
    const INT_PTR result = RunUninstaller(programDirectory);
    // The script refers to step and steps, which end with this call, so it is removed before
    // returning.
    qx::window::SetIdleScript({});
    return result;
}

std::vector<std::pair<std::string, std::string>> UninstallTest::Boxes() const
{
    std::vector<std::pair<std::string, std::string>> boxes;
    for (const qx::MessageBoxRecord& box : qx::MessageBoxJournal())
        boxes.emplace_back(qx::Utf16ToUtf8(box.caption), qx::Utf16ToUtf8(box.text));
    return boxes;
}

std::vector<std::string> UninstallTest::Items(HWND dialog, int list)
{
    std::vector<std::string> items;
    const auto count = SendDlgItemMessageW(dialog, list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer size, so an entry has to fit in 255 characters plus the
        // terminator.
        WCHAR text[256] = {};
        SendDlgItemMessageW(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(qx::Utf16ToUtf8(text));
    }
    return items;
}

// Item 0 means the dialog itself and gives its caption; other values are control ids.
std::string UninstallTest::ItemText(HWND dialog, int item)
{
    WCHAR text[512] = {};
    if (item == 0)
        GetWindowTextW(dialog, text, 512);
    else
        GetDlgItemTextW(dialog, item, text, 512);
    return qx::Utf16ToUtf8(text);
}

void UninstallTest::ChooseDriver(HWND dialog, const std::string& name)
{
    const std::vector<std::string> items = Items(dialog, kDriverList);
    const auto found = std::find(items.begin(), items.end(), name);
    ASSERT_NE(found, items.end()) << name;
    qx::window::Choose(GetDlgItem(dialog, kDriverList), static_cast<int>(found - items.begin()));
}

namespace {

// The names an enumeration gives, the size asked for first.
template <class Record, class Enumerate>
std::vector<std::string> EnumeratedNames(Enumerate&& enumerate, LPSTR Record::*name)
{
    DWORD needed = 0;
    DWORD count = 0;
    enumerate(nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<std::string> names;
    // With needed at 0 there is no second call and the list is empty. The records' name pointers
    // refer into buffer, so the names are copied out before it goes away.
    if (needed && enumerate(buffer.data(), needed, &needed, &count))
        for (DWORD i = 0; i < count; ++i)
            names.emplace_back(reinterpret_cast<const Record*>(buffer.data())[i].*name);
    return names;
}

} // namespace

std::vector<std::string> UninstallTest::InstalledDrivers() const
{
    // The level, 3 here, must match the record type, because the buffer is read as an array of
    // DRIVER_INFO_3A.
    return EnumeratedNames<DRIVER_INFO_3A>(
        [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
            return EnumPrinterDriversA(nullptr, nullptr, 3, buffer, size, needed, count);
        },
        &DRIVER_INFO_3A::pName);
}

std::vector<std::string> UninstallTest::InstalledPrinters() const
{
    // With PRINTER_ENUM_LOCAL alone, connections would be missing from the list. Level 2 goes with
    // PRINTER_INFO_2A.
    return EnumeratedNames<PRINTER_INFO_2A>(
        [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
            return EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer, size, needed,
                                 count);
        },
        &PRINTER_INFO_2A::pPrinterName);
}

} // namespace vaskorin::test
