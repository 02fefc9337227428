#pragma once
// The spooler for the 8-bit printer names of the services: a printer opened by name with
// default access, and the two things read of it.
#include "platform/win/types.h"

#include <optional>
#include <string>

namespace qx::services {

class OpenedPrinter {
public:
    explicit OpenedPrinter(const char* name);
    ~OpenedPrinter();
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;

    HANDLE Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

// The driver name (level 2), none when the printer cannot be opened or read.
std::optional<std::string> PrinterDriverName(const char* printer);
// The port name (level 5), empty when the printer cannot be opened or read.
std::string PrinterPortName(const char* printer);

} // namespace qx::services
