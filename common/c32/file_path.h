#pragma once
// Wide paths of the library as the host sees them.
#include "platform/win/types.h"

#include <string>
#include <string_view>

namespace qx::c32 {

// UTF-8, with every '\' read as a directory separator.
std::string HostPath(std::u16string_view path);

bool IsSeparator(char16_t c);

// `directory` and `name` joined by one separator ('/'); `name` alone for an empty directory.
std::u16string JoinPath(std::u16string_view directory, std::u16string_view name);

} // namespace qx::c32
