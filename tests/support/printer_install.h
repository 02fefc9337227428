#pragma once
// A printer of one of the models in the spooler, its driver installed from the build's
// driver directory with the real modules (QELTAGUI as its user-interface module).
#include <string_view>

namespace qx::test {

// Adding a printer that is already there is no failure.
void InstallModelPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port);

} // namespace qx::test
