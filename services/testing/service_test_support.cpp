/*
 * Sets up printers that print into directories and turns a service run into one ordered log of
 * dialogs and jobs. While a DialogScript lives, its idle script is called with the active window;
 * at the first sight of a window it logs the jobs that have arrived, then the dialog, and then
 * lets the action answer. Jobs are read back in number order and named by comparing their bytes
 * with the stored ones. The destructor clears the idle script outright, so one script should live
 * at a time.
 */
#include "services/testing/service_test_support.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/spool/spool_admin.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"
#include "platform/window/headless.h"
#include "services/jobs/job_sender.h"
#include "services/module/svb_module.h"
#include "tests/support/machine_root.h"

namespace qx::services::test {
namespace {

// A file job12.prn gives 12. A stem without the prefix gives 0 and sorts first; one with no digits
// after the prefix makes stoul throw.
unsigned JobNumber(const std::filesystem::path& file)
{
    const std::string stem = file.stem().string();
    return stem.starts_with("job") ? static_cast<unsigned>(std::stoul(stem.substr(3))) : 0;
}

std::string JobName(const Bytes& job)
{
    for (const unsigned id : {129u, 130u, 131u, 132u, 134u, 139u, 140u, 141u, 144u})
        if (!job.empty() && job == StoredJob(id))
            return "job " + std::to_string(id);
    if (job.size() == 2048 && job[0] == 0x1B && job[1] == '&' && job[2] == 'b')
        return "pml";
    return "job ?";
}

} // namespace

std::filesystem::path AddPrinter(const std::string& name, const std::string& driver)
{
    qx::spool::DriverInstall install;
    install.name = qx::Utf8ToUtf16(driver);
    install.directory = qx::test::DriverDirectory();
    install.driverPath = u"libqeltasvb.so";
    EXPECT_EQ(qx::spool::InstallDriver(install), ERROR_SUCCESS);
    // Within one run a name hashes to the same directory, so adding a printer again finds its old
    // jobs and clears them.
    const std::filesystem::path jobs = qx::MachineRoot() / ("jobs-" + std::to_string(std::hash<std::string>()(name)));
    std::filesystem::remove_all(jobs);
    std::filesystem::create_directories(jobs);
    const LONG status =
        qx::spool::AddPrinter(qx::Utf8ToUtf16(name), install.name, jobs.u16string(), PRINTER_ATTRIBUTE_LOCAL);
    // An existing printer is accepted because tests add the same one repeatedly, and its directory
    // is unchanged.
    EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_PRINTER_ALREADY_EXISTS) << status;
    return jobs;
}

std::vector<Bytes> JobsIn(const std::filesystem::path& directory)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".prn")
            files.push_back(entry.path());
    // Directory order is unspecified, and sorting by text would put job10 before job9.
    std::ranges::sort(files, {}, JobNumber);
    std::vector<Bytes> jobs;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        jobs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return jobs;
}

Bytes StoredJob(unsigned id)
{
    const std::span<const BYTE> job = StoredJobBytes(id);
    return Bytes(job.begin(), job.end());
}

void UseTestResources(bool on)
{
    // Loaded once and kept, so switching back and forth reuses the same handle.
    static const HMODULE testModule = LoadLibraryW(qx::Utf8ToUtf16(QX_SERVICE_TEST_RESOURCES).c_str());
    ASSERT_NE(testModule, nullptr);
    UseResourcesFrom(on ? testModule : nullptr);
}

int DialogIdOf(HWND dialog)
{
    // An item only that dialog has; the test dialogs carry an item numbered as themselves.
    static const std::pair<int, int> kMarks[] = {
        {1659, 1659}, {190, 190}, {1660, 1660}, {1661, 1661}, {1662, 1662}, {1663, 1663}, {1665, 1665},
        {4009, 189}, {850, 171}, {853, 181}, {857, 182}, {860, 164}, {862, 165}, {865, 166}, {869, 167},
        {842, 180}, {841, 162}, {884, 184}, {887, 183},
    };
    for (const auto& [item, id] : kMarks)
        if (GetDlgItem(dialog, item))
            return id;
    return 0;
}

DialogScript::DialogScript(std::filesystem::path jobs, Action action) : jobs_(std::move(jobs)), action_(std::move(action))
{
    qx::window::SetIdleScript([this](HWND active) {
        if (!active)
            return false;
        // Rounds are counted per window, not per dialog id, so a dialog opened again in a new
        // window is logged again and starts from round 0.
        const auto [entry, first] = rounds_.try_emplace(active, 0);
        if (first) {
            // Jobs go in before the dialog's name, because they were sent before it was seen.
            NoteJobs();
            log_.push_back("dialog " + std::to_string(DialogIdOf(active)));
        }
        return action_(DialogIdOf(active), active, entry->second++);
    });
}

DialogScript::~DialogScript() { qx::window::SetIdleScript(nullptr); }

void DialogScript::NoteJobs()
{
    if (jobs_.empty())
        return;
    const std::vector<Bytes> jobs = JobsIn(jobs_);
    // The counter persists between calls, so a job is logged once; this relies on new jobs sorting
    // after those already seen.
    for (; seenJobs_ < jobs.size(); ++seenJobs_)
        log_.push_back(JobName(jobs[seenJobs_]));
}

std::vector<std::string> DialogScript::Log()
{
    NoteJobs();
    return log_;
}

void Press(HWND dialog, int item)
{
    const HWND control = GetDlgItem(dialog, item);
    ASSERT_NE(control, nullptr) << "item " << item;
    // Posted, not sent: the click is handled when the message loop runs on, after the idle script
    // has returned.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

} // namespace qx::services::test
