#pragma once
// The QX7 and QX5 printers of the print host: their drivers installed in the spooler from the
// driver directory beside this program, one printer per model.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/types.h"

namespace qx::print {

enum class Model { Qx7, Qx5 };

// The directory holding the driver modules (libqeltakmd.so and its neighbours): the one the
// print job engine was loaded from, which the program's run path finds beside the program
// ("bin/../driver"), named without the steps back.
std::filesystem::path DriverDirectory();

// The model's printer as the spooler set it up: its name, or none and the code it refused
// the printer or its driver with.
struct PrinterSetUp {
    std::u16string name;
    LONG refusal = ERROR_SUCCESS;
};

// Installs the printer of the model in the spooler when it is missing.
PrinterSetUp SetUpPrinter(Model model);

// The same; returns the printer's name, empty when the spooler refuses.
std::u16string EnsurePrinter(Model model);

// Why a printer could not be set up, in words, from the code the spooler refused it with
// (ERROR_SUCCESS where it was set up, but what it offers could not be read): the disk of the
// machine's files without room (`elsewhere`: how to keep them on another, such as "set
// QX_ROOT to a directory on another disk"), its store damaged (with how to start it afresh),
// else its driver not installed from the driver directory.
std::string WhyNoPrinter(LONG refusal, const std::string& elsewhere);

// Holds the driver modules that a job loads and frees again and again (the user interface
// module for each settings call, the imaging modules per job) for as long as it lives, as the
// spooler and the graphics engine keep them loaded: every load after the first only counts a
// reference instead of mapping and binding the module anew.
class DriverModules {
public:
    DriverModules();
    ~DriverModules();
    DriverModules(const DriverModules&) = delete;
    DriverModules& operator=(const DriverModules&) = delete;

private:
    std::vector<HMODULE> modules_;
};

} // namespace qx::print
