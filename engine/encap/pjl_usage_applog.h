#pragma once
// "APPLOG.INI": the CRC-16 of each application that printed, under section "AppExe=Crc16".
#include <filesystem>
#include <string_view>

#include "platform/win/types.h"

namespace qx::encap {

// Sets `key` (sanitised) to the CRC as "%04x", keeping every other line. The file is replaced
// whole through a private temporary file, so a failure leaves the old one. False on failure
// or when nothing of the key is left.
bool SaveAppCrc(const std::filesystem::path& file, std::string_view key, WORD crc);

} // namespace qx::encap
