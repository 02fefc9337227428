// Uninstall, case by case: what goes, what stays and what the boxes say.
#include "platform/spool/spool_refusal.h"
#include "platform/window/headless.h"
#include "uninstall/uninstall_dialog.h"
#include "uninstall/uninstall_fixture.h"

#include <sys/stat.h>

namespace vaskorin::test {
namespace {

using qx::spool::RefusedCall;
using qx::spool::RefuseForTests;

constexpr const char* kConfirm = "Do you really want to delete this driver?";
constexpr const char* kTitle = "Delete Printer Drivers";

struct Box {
    std::string caption;
    std::string text;
};

// One row of the table. The lists of drivers and printers are compared in order and in full, so a
// row names whatever survives, not just what it is about.
struct UninstallCase {
    const char* name;
    std::function<void(UninstallTest&)> setup;
    std::string chosen;                  // the driver uninstalled
    std::vector<std::string> goneFiles;  // relative to the driver directory; everything else stays
    std::vector<std::string> drivers;    // installed afterwards
    std::vector<std::string> printers;   // installed afterwards
    // Shown after the confirmation; "{drivers}" and "{root}" stand for the machine's directories.
    std::vector<Box> boxes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const UninstallCase& c, std::ostream* out) { *out << c.name; }

// FormatMessage ends system texts with a line break, and the error box shows them unchanged, so
// the expected text needs it too.
std::string Error(const char* text) { return std::string(text) + "\r\n"; }

// Each entry ends its own line and the closing text adds one more break, which leaves a blank line
// after the list: one file a.so gives "- a.so", an empty line, then the last sentence.
std::string Loaded(const std::vector<std::string>& files)
{
    std::string list;
    for (const std::string& file : files)
        list += "- " + file + "\n";
    return "The followings files are currently loaded:\n\n" + list + "\nThey will not be removed.";
}

// Has to stay above kCases, which copies it during static initialization; within one file that
// runs in order of definition.
const std::vector<std::string> kQx7Files = {"qx7.drv", "qx7.dat", "qx7ui.so", "qx7.hlp", "qx7res.so"};

void InstallQx7(UninstallTest& m)
{
    m.InstallDriver("QX7", UninstallTest::StandardFiles("qx7"));
    // InstallDriver registers dependent files without creating them. Without this write, the cases
    // expecting qx7res.so to go would not find it in the tree taken beforehand.
    UninstallTest::WriteFile(m.driverDirectory() / "qx7res.so");
}

const UninstallCase kCases[] = {
    {"TwoLocalPrintersAndAConnection",
     [](UninstallTest& m) {
         InstallQx7(m);
         m.AddPrinter("Desk", "QX7");
         m.AddPrinter("Office", "QX7");
         m.AddConnection("Shared", "QX7");
     },
     "QX7", kQx7Files, {}, {}, {}},
    {"APrinterThatCannotBeOpened",
     [](UninstallTest& m) {
         InstallQx7(m);
         m.AddPrinter("Desk", "QX7");
         m.AddPrinter("Locked", "QX7");
         // Desk is still expected to go; only Locked stays, and with it the driver and its files.
         RefuseForTests(RefusedCall::OpenPrinter, u"Locked", ERROR_ACCESS_DENIED);
     },
     "QX7", {}, {"QX7"}, {"Locked"}, {{"Error", Error("The specified printer driver is currently in use.")}}},
    {"AConnectionWhoseRemovalFails",
     [](UninstallTest& m) {
         InstallQx7(m);
         m.AddConnection("Away", "QX7");
         m.AddPrinter("Desk", "QX7");
         // A refused connection does not keep the local printer Desk from being removed, but the
         // driver stays installed.
         RefuseForTests(RefusedCall::DeletePrinterConnection, u"Away", ERROR_ACCESS_DENIED);
     },
     "QX7", {}, {"QX7"}, {"Away"}, {{"Error", Error("Access is denied.")}}},
    {"ALocalPrinterThatCannotBeDeleted",
     [](UninstallTest& m) {
         InstallQx7(m);
         m.AddPrinter("Busy", "QX7");
         m.AddPrinter("Desk", "QX7");
         // Unlike the connection case above, Desk stays as well although only Busy is refused.
         RefuseForTests(RefusedCall::DeletePrinter, u"Busy", ERROR_BUSY);
     },
     "QX7", {}, {"QX7"}, {"Busy", "Desk"}, {{"Error", Error("The requested resource is in use.")}}},
    {"TheSpoolerRefusingTheDriver",
     [](UninstallTest& m) {
         InstallQx7(m);
         RefuseForTests(RefusedCall::DeletePrinterDriver, u"QX7", ERROR_ACCESS_DENIED);
     },
     "QX7", {}, {"QX7"}, {}, {{"Error", Error("Access is denied.")}}},
    {"TwoDriversWithOneDriverPath",
     [](UninstallTest& m) {
         InstallQx7(m);
         // Shares qx7.drv, qx7ui.so and qx7res.so with QX7, which leaves qx7.dat and qx7.hlp as
         // the files expected to go. The empty help file is simply not created.
         m.InstallDriver("QX7 Photo", {"qx7.drv", "photo.dat", "qx7ui.so", "", {"qx7res.so"}});
     },
     "QX7", {"qx7.dat", "qx7.hlp"}, {"QX7 Photo"}, {},
     {{kTitle, "The driver files are currently being used by the following drivers:\n\n- QX7 Photo\n\nThe printer "
               "uninstaller will not attempt to delete the driver files."}}},
    {"AFileAnotherDriverLists",
     [](UninstallTest& m) {
         InstallQx7(m);
         // The driver paths differ here and just one dependent file is shared, so that file stays
         // and no box beyond the confirmation is expected.
         m.InstallDriver("Other", {"other.drv", "", "", "", {"qx7res.so"}});
     },
     "QX7", {"qx7.drv", "qx7.dat", "qx7ui.so", "qx7.hlp"}, {"Other"}, {}, {}},
    {"AReadOnlyFile",
     [](UninstallTest& m) {
         // Mode 0444 must not keep the file: on POSIX, unlinking depends on the directory's
         // permissions, not on the file's own.
         InstallQx7(m);
         ::chmod((m.driverDirectory() / "qx7.dat").c_str(), 0444);
     },
     "QX7", kQx7Files, {}, {}, {}},
    {"AReadOnlyFileWithASecondNameOutside",
     [](UninstallTest& m) {
         InstallQx7(m);
         const auto shared = m.root() / "outside" / "shared.so";
         UninstallTest::WriteFile(shared);
         ::chmod(shared.c_str(), 0444);
         // The name has to be free before create_hard_link, which fails on an existing target.
         // Both names then share one inode, so a mode change made through qx7res.so would also
         // show up in the tree under outside/shared.so.
         std::filesystem::remove(m.driverDirectory() / "qx7res.so");
         std::filesystem::create_hard_link(shared, m.driverDirectory() / "qx7res.so");
     },
     "QX7", {"qx7.drv", "qx7.dat", "qx7ui.so", "qx7.hlp"}, {}, {}, {{kTitle, Loaded({"{drivers}/qx7res.so"})}}},
    {"AMissingFile",
     [](UninstallTest& m) {
         DriverFiles files = UninstallTest::StandardFiles("qx7");
         // gone.so is listed but never written. The case expects its absence to pass without a
         // box.
         files.dependentFiles.push_back("gone.so");
         m.InstallDriver("QX7", files);
         UninstallTest::WriteFile(m.driverDirectory() / "qx7res.so");
     },
     "QX7", kQx7Files, {}, {}, {}},
    {"LinksDotDotPathsOutsideAndADirectory",
     [](UninstallTest& m) {
         const auto outside = m.root() / "outside";
         const auto directory = m.driverDirectory();
         UninstallTest::WriteFile(outside / "target.so");
         UninstallTest::WriteFile(outside / "absolute.so");
         UninstallTest::WriteFile(directory.parent_path() / "escape.so");
         std::filesystem::create_symlink(outside / "target.so", directory / "link.so");
         std::filesystem::create_directory(directory / "folder.so");
         UninstallTest::WriteFile(directory / "back.so");
         DriverFiles files = UninstallTest::StandardFiles("qx7");
         // Five dependent entries that are not plain names of regular files in the driver
         // directory: a link, a parent path, an absolute path, a directory, and a path that leaves
         // the directory and comes back. All are expected to stay and to be listed in this order,
         // spelled as registered after the directory prefix.
         files.dependentFiles = {"link.so", "../escape.so", (outside / "absolute.so").string(), "folder.so",
                                 "../" + directory.filename().string() + "/back.so"};
         m.InstallDriver("QX7", files);
     },
     "QX7", {"qx7.drv", "qx7.dat", "qx7ui.so", "qx7.hlp"}, {}, {},
     {{kTitle, Loaded({"{drivers}/link.so", "{drivers}/../escape.so", "{root}/outside/absolute.so",
                       "{drivers}/folder.so", "{drivers}/../{folder}/back.so"})}}},
    {"ADriverInstalledElsewhere",
     [](UninstallTest& m) {
         // Placed under outside because TreeOf skips other top-level directories, where a wrongly
         // deleted file would go unnoticed. The driver itself is expected to be unregistered while
         // its five files stay.
         const auto vendor = m.root() / "outside" / "vendor";
         std::filesystem::create_directories(vendor);
         m.InstallDriver("QX7", UninstallTest::StandardFiles("qx7"), vendor);
         UninstallTest::WriteFile(vendor / "qx7res.so");
     },
     "QX7", {}, {}, {},
     {{kTitle, Loaded({"{root}/outside/vendor/qx7.drv", "{root}/outside/vendor/qx7.dat",
                       "{root}/outside/vendor/qx7ui.so", "{root}/outside/vendor/qx7.hlp",
                       "{root}/outside/vendor/qx7res.so"})}}},
};

// Fills in the directory marks. With a driver directory of /m/d, "{drivers}/../{folder}/back.so"
// becomes "/m/d/../d/back.so". The search resumes behind each inserted value, so a value is never
// scanned for its own mark.
std::string Placed(std::string text, const UninstallTest& m)
{
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{drivers}", m.driverDirectory().string()},
                                      {"{root}", m.root().string()},
                                      {"{folder}", m.driverDirectory().filename().string()}}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

class UninstallTableTest : public UninstallTest, public testing::WithParamInterface<UninstallCase> {};

TEST_P(UninstallTableTest, RemovesExactlyWhatItShould)
{
    const UninstallCase& c = GetParam();
    c.setup(*this);
    // Taken after setup, so the test's own files and mode changes count as the starting state.
    const FileTree before = TreeOf(root());
    // Step 0 selects the driver, step 1 starts the uninstall and every later step presses Exit,
    // which ends the dialog.
    const INT_PTR result = Run([&](HWND dialog, int step) {
        if (step == 0)
            ChooseDriver(dialog, c.chosen);
        else if (step == 1)
            qx::window::Click(GetDlgItem(dialog, kUninstallButton));
        else
            qx::window::Click(GetDlgItem(dialog, kExitButton));
    });
    EXPECT_EQ(result, 2);
    // The expected tree is the old one minus goneFiles, so an extra deletion, a leftover file or a
    // changed mode fails alike. Requiring erase to return 1 also catches a listed file that was
    // not there to begin with.
    FileTree expected = before;
    for (const std::string& gone : c.goneFiles)
        EXPECT_EQ(expected.erase((driverDirectory() / gone).lexically_relative(root()).string()), 1u) << gone;
    EXPECT_EQ(TreeOf(root()), expected);
    EXPECT_EQ(InstalledDrivers(), c.drivers);
    EXPECT_EQ(InstalledPrinters(), c.printers);
    // The confirmation comes first in each run; the case's own boxes must follow in order, with
    // none added.
    std::vector<std::pair<std::string, std::string>> boxes = {{kTitle, kConfirm}};
    for (const Box& box : c.boxes)
        boxes.emplace_back(box.caption, Placed(box.text, *this));
    EXPECT_EQ(Boxes(), boxes);
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UninstallTableTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UninstallCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vaskorin::test
