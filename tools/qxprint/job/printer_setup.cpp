/*
 * Finds the directory the print engine was loaded from, installs a model's driver from there, adds
 * its printer, and words the reason when that fails. The driver is installed before the printer
 * that names it, and the first refusal ends the set-up with an empty name and the spooler's code.
 * The same directory supplies the modules that DriverModules keeps loaded.
 */
#include "tools/qxprint/job/printer_setup.h"

#include <dlfcn.h>

#include "inc/device_context.h"
#include "platform/module/module.h"
#include "platform/spool/spool_admin.h"
#include "platform/store/database.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {

std::filesystem::path DriverDirectory()
{
    // The dynamic linker says which loaded object holds DCCreate, so the answer does not depend on
    // the working directory. It is empty when no object is found.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DCCreate), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::filesystem::path module = std::filesystem::absolute(info.dli_fname);
    std::error_code error;
    // Resolves links and steps back, so "/x/bin/../driver/a.so" gives "/x/driver"; when that
    // fails, the absolute path is used as it stands.
    const std::filesystem::path real = std::filesystem::weakly_canonical(module, error);
    return (error ? module : real).parent_path();
}

PrinterSetUp SetUpPrinter(Model model)
{
    const std::u16string driverName = model == Model::Qx7 ? u"KV QX7 Series Printer" : u"KV QX5 Printer";
    const std::u16string printer = model == Model::Qx7 ? u"QX7" : u"QX5";
    qx::spool::DriverInstall driver;
    driver.name = driverName;
    driver.directory = DriverDirectory();
    driver.driverPath = u"libqeltakmd.so";
    driver.dataFile = u"libqeltamon.so";
    driver.configFile = u"libqeltagui.so";
    if (const LONG status = qx::spool::InstallDriver(driver); status != ERROR_SUCCESS)
        return {{}, status};
    const LONG status = qx::spool::AddPrinter(printer, driverName, u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    // A printer that already exists counts as set up, so calling this again returns the same name.
    if (status != ERROR_SUCCESS && status != ERROR_PRINTER_ALREADY_EXISTS)
        return {{}, status};
    return {printer, ERROR_SUCCESS};
}

std::u16string EnsurePrinter(Model model)
{
    return SetUpPrinter(model).name;
}

std::string WhyNoPrinter(LONG refusal, const std::string& elsewhere)
{
    if (refusal == ERROR_DISK_FULL)
        return "the disk holding the printer's files, " + Quoted(qx::MachineRoot()) +
               ", has no room left for them (it is full, or your share of it is used up): make room there, or " +
               elsewhere;
    // Reached for every code but a full disk: the store's state, not the code, chooses between the
    // two remaining answers.
    if (!qx::store::db::StoreIsDamaged())
        return "cannot install the printer's driver from " + DriverDirectory().string();
    const std::filesystem::path store = qx::store::db::StoreFile();
    return "the machine's store " + Quoted(store) + " is damaged (cut short or overwritten), so the printers "
           "cannot be set up: remove its folder (rm -r " + Quoted(store.parent_path()) + ") and print again; the "
           "printers are then set up afresh, and the settings kept for them are forgotten";
}

DriverModules::DriverModules()
{
    const std::filesystem::path directory = DriverDirectory();
    for (const char* name : {"libqeltagui.so", "libqeltakmd.so", "libqeltaime.so", "libqeltaimg.so"}) {
        // A module that does not load here is loaded, and its failure reported, where it is used.
        if (HMODULE module = LoadLibraryW(Utf8ToUtf16((directory / name).string()).c_str()))
            modules_.push_back(module);
    }
}

DriverModules::~DriverModules()
{
    // Releases in the reverse order of loading; modules that failed to load were never added, so
    // each release matches one load.
    for (auto module = modules_.rbegin(); module != modules_.rend(); ++module)
        FreeLibrary(*module);
}

} // namespace qx::print
