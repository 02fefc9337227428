#pragma once
// Opening a web address in the browser. Only http and https addresses are opened: anything
// else (a file path, another scheme, an empty text) is refused. Each opened address is
// recorded; the browser registered for ".htm" files, when there is one, is started with it
// from an argument vector.
#include <string>
#include <string_view>
#include <vector>

namespace qx::shell {

// Whether the address is one the opener takes: http:// or https:// (any case) and no
// blank or control character.
bool IsWebAddress(std::string_view address);

// True when the address was opened.
bool OpenUrl(std::string_view address);

// Every address opened in this process, in order.
std::vector<std::string> OpenedUrls();
void ResetOpenedUrls();

} // namespace qx::shell
