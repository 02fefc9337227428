#pragma once
// The driver-information page: a local web page holding the driver's details as hidden
// form fields, which the browser posts to the driver-update address.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/os_version.h"

namespace qx::services {

// "os=..." for the system, empty for a platform it does not name.
std::string SystemItem(const OSVERSIONINFOA& version);

// The page's text: the form posts to `address` (empty: the page does not submit itself);
// the first four items of the ";"-separated command line and the system item as fields,
// none at all without a command line.
std::string DriverInfoPage(std::string_view address, const char* commandLine, const std::string& systemItem);

// The update address of the first supported printer's model when it is an http or https
// address, else empty.
std::string UpdateAddress();

// Writes the page to a new file with a unique ".htm" name in the private temporary
// directory, created exclusively with mode 0600; none when it cannot be written whole.
std::optional<std::filesystem::path> WriteDriverInfoPage(const std::string& page);

} // namespace qx::services
