#pragma once
// Installation values of a printer and of a connection to a shared printer.
#include <string>

#include "platform/win/types.h"

// The number of separators after the server name of a connection name the driver handles,
// or 0; `serverSide` receives the server-side name.
int ParseConnectionName(std::u16string_view connection, std::u16string& serverSide);

// The local time as the C library's asctime writes it, without the final newline.
std::u16string InstallTimeText();
