#pragma once
// Fuzz input handed to the spool-file readers: written to a file in the target's own machine
// root and opened as a back-end spool file, as the replay opens what the front end wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_machine_root.h"
#include "inc/spool_file.h"
#include "platform/win/code_page.h"

namespace qx::fuzz {

class SpoolInput {
public:
    explicit SpoolInput(const char* name)
    {
        UseOwnMachineRoot(name);
        path_ = std::string(std::getenv("QX_ROOT")) + "/input.spf";
    }

    // The bytes as an open spool file; the caller closes it with SFCloseSpoolFile.
    SpoolFile* Open(const uint8_t* data, size_t size) const
    {
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        SpoolFile* file = nullptr;
        if (SFCreateBackEndSpoolFile(&file, Utf8ToUtf16(path_).c_str()) != 0)
            std::abort();
        return file;
    }

private:
    std::string path_;
};

} // namespace qx::fuzz
