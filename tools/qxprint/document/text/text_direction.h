#pragma once
// Text of scripts written right to left, which the host lays out left to right as stored.
#include <string_view>
#include <vector>

namespace qx::print {

// The right-to-left scripts the text has letters of ("Hebrew", "Arabic", ...), each once.
std::vector<const char*> RightToLeftScripts(std::u16string_view text);

} // namespace qx::print
