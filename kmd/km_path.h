#pragma once
// The module directory in the process's "Path", so that what the driver loads by plain name
// is found beside it.
#include <string>
#include <string_view>

#include "platform/win/types.h"

// Whether `directory` is a whole entry of the ";"-separated `list`, in any case.
bool KMPathListContains(std::u16string_view list, std::u16string_view directory);

// Sets "Path" to the directory when there is none; otherwise appends ";" and the directory
// unless it is an entry already. FALSE when "Path" cannot be read.
BOOL KMAddToPath(const std::u16string& directory);
