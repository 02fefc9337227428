#pragma once
// Fixtures of the engine tests: printers of both models in the spooler, job records built
// field by field, and free disk space faked per directory.
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "common/c32/csperprinter.h"
#include "inc/device_context.h"

namespace qx::engine::test {

inline constexpr char16_t kQx7Model[] = u"KV QX7 Series Printer";
inline constexpr char16_t kQx5Model[] = u"KV QX5 Printer";

// A printer of the model in the spooler (once per name).
void InstallPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port = u"LPT1:");
std::unique_ptr<CSPerPrinter> OpenPrinter(std::u16string_view name);

// The 1508-byte job record, written by DEVMODE offset, and the job fields beside it.
class JobRecord {
public:
    JobRecord();

    template <class T>
    JobRecord& Set(size_t offset, T value)
    {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
        return *this;
    }

    const BYTE* At239() const { return bytes_.data() + 239; }
    const BYTE* At224() const { return bytes_.data() + 224; }
    DCJOBFIELDS fields{0, 2, 1, 1, 7, 1, 1}; // colour, Letter, portrait, simplex, one copy

private:
    std::array<BYTE, 1508> bytes_{};
};

// Plain paper, normal quality: the job record most tests start from.
JobRecord PlainJob();

// Free space that CSGetFreeDiskSpace reports for paths under a directory, in bytes; other
// paths get the real answer. Cleared when the object goes.
class FakeFreeSpace {
public:
    FakeFreeSpace();
    ~FakeFreeSpace();
    FakeFreeSpace(const FakeFreeSpace&) = delete;
    FakeFreeSpace& operator=(const FakeFreeSpace&) = delete;
    void Set(const std::string& directory, uint64_t bytes);
};

std::u16string Wide(const std::string& text);
std::string Narrow(const std::u16string& text);

} // namespace qx::engine::test
