#pragma once
// What an application gives when it opens a printer device context and starts a document.
#include "platform/win/types.h"

#include <string>
#include <vector>

namespace qx::host {

struct JobSettings {
    // The job record (public part and the driver's part); empty lets the driver use its default.
    std::vector<BYTE> devmode;
    // The printer's name, passed as logical address and device name.
    std::u16string deviceName = u"QX7";
    // The spooler's handle of the printer, passed on to the driver.
    HANDLE printer = nullptr;
    std::u16string documentName = u"Document";
    DWORD jobId = 1;
};

} // namespace qx::host
