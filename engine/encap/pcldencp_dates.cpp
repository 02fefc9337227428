// The day number and date code of the encapsulator: UTC dates, the code never earlier than
// the date of the engine library's own file.
#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>

#include "engine/encap/pcldencp.h"
#include "engine/encap/pjl_clock.h"
#include "platform/win/system_time.h"

namespace {

// The UTC date of this library's file: its last write, which is when it was built.
std::optional<SYSTEMTIME> LibraryFileDate()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LibraryFileDate), &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    struct stat file {};
    if (stat(info.dli_fname, &file) != 0) {
        return std::nullopt;
    }
    const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(file.st_mtim.tv_sec));
    return qx::UtcSystemTime(written);
}

} // namespace

WORD PCLEncapsulator::GetDayNumber() const
{
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return qx::encap::DayNumber(utc);
}

DWORD PCLEncapsulator::GetDateCode() const
{
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return qx::encap::DateCode(utc, LibraryFileDate());
}
