#pragma once
// The spool set-up the benchmarks share: a machine root of their own for the run, and the
// job files a measured job leaves behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/spool/winspool.h"

namespace qx::bench {

// A fresh machine root for the run, removed afterwards.
class BenchRoot {
public:
    BenchRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        setenv("QX_ROOT", path_.c_str(), 1);
    }
    ~BenchRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        unsetenv("QX_ROOT");
    }
    BenchRoot(const BenchRoot&) = delete;
    BenchRoot& operator=(const BenchRoot&) = delete;

private:
    std::filesystem::path path_;
};

// Starts a RAW document on an open printer; its job id, 0 when the spooler refuses it.
inline DWORD StartRawDocument(HANDLE printer, const char16_t* name)
{
    std::u16string document(name);
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{document.data(), nullptr, type};
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
}

// Removes a job file so the spool directory does not grow over the run; its size in bytes.
inline std::uintmax_t RemoveJobFile(const std::filesystem::path& path)
{
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    std::filesystem::remove(path, ignored);
    return size;
}

} // namespace qx::bench
