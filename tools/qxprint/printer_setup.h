#pragma once
// The QX7 and QX5 printers of the print host: their drivers installed in the spooler from the
// driver directory this program was built with, one printer per model.
#include <filesystem>
#include <string>

namespace qx::print {

enum class Model { Qx7, Qx5 };

// The directory holding the driver modules (libqeltakmd.so and its neighbours).
std::filesystem::path DriverDirectory();

// Installs the printer of the model in the spooler when it is missing; returns its name,
// empty when the spooler refuses.
std::u16string EnsurePrinter(Model model);

} // namespace qx::print
