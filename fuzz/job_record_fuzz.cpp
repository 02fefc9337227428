// The job record an application hands the driver entry: 1508 bytes taken after a signature
// check, whose geometry sizes the band surface. The fuzzer's bytes make the record (below);
// the device is enabled, its surface made and everything torn down again. Nothing may crash,
// and the surface may not be larger than the record's 16-bit geometry allows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_machine_root.h"
#include "inc/privdevmode.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/surface_obj.h"
#include "platform/gdi/winddi.h"
#include "platform/module/module.h"
#include "platform/win/code_page.h"

namespace {

// Width and height are 16-bit words: a 1-bit row of 65535 pixels is 8192 bytes.
constexpr size_t kLargestSurface = size_t{8192} * 0xFFFF;

struct Driver {
    HMODULE module = nullptr;
    DRVENABLEDATA data{};

    PFN Find(ULONG index) const
    {
        for (ULONG i = 0; i < data.c; ++i)
            if (data.pdrvfn[i].iFunc == index)
                return data.pdrvfn[i].pfn;
        std::abort();
    }
    template <class Hook>
    Hook Get(ULONG index) const
    {
        return reinterpret_cast<Hook>(Find(index));
    }
};

const Driver& TheDriver()
{
    static const Driver driver = [] {
        Driver made;
        const std::filesystem::path file = std::filesystem::path(QX_FUZZ_DRIVER_DIR) / "libqeltakmd.so";
        made.module = LoadLibraryW(qx::Utf8ToUtf16(file.string()).c_str());
        auto* enable = made.module != nullptr
                           ? reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(made.module, "DrvEnableDriver"))
                           : nullptr;
        if (enable == nullptr || !enable(DDI_DRIVER_VERSION_NT5, sizeof made.data, &made.data))
            std::abort();
        return made;
    }();
    return driver;
}

// A record that passes the signature check, portrait layout 0, with a small page so most
// runs are quick; the fuzzer's patches move its geometry anywhere.
std::vector<BYTE> BaseRecord()
{
    std::vector<BYTE> record(kJobRecordSize, 0);
    auto* devmode = reinterpret_cast<PRIVDEVMODE*>(record.data());
    devmode->dm.dmSize = kDevmodePublicSize;
    devmode->dm.dmDriverExtra = kDevmodePrivateSize;
    devmode->dm.dmPrintQuality = 300;
    devmode->dm.dmYResolution = 300;
    devmode->pdmSignature = devmode->pdmEndSignature = kPrivDevmodeSignature;
    const auto word = [&](size_t offset, WORD value) { std::memcpy(record.data() + offset, &value, sizeof value); };
    word(952, 256);
    word(954, 64);
    word(1484, 256);
    word(1486, 64);
    word(1476, 300);
    word(1478, 300);
    word(1496, 300);
    word(1498, 300);
    return record;
}

// Inputs longer than a record are a whole record (its signatures kept valid when the first
// byte is even); shorter ones are patches of the base record, three bytes each: a 16-bit
// offset (modulo the record size) and the byte to put there.
std::vector<BYTE> RecordFrom(const uint8_t* data, size_t size)
{
    if (size > kJobRecordSize) {
        std::vector<BYTE> record(data + 1, data + 1 + kJobRecordSize);
        if ((data[0] & 1) == 0) {
            auto* devmode = reinterpret_cast<PRIVDEVMODE*>(record.data());
            devmode->dm.dmSize = kDevmodePublicSize;
            devmode->dm.dmDriverExtra = kDevmodePrivateSize;
            devmode->pdmSignature = devmode->pdmEndSignature = kPrivDevmodeSignature;
        }
        return record;
    }
    std::vector<BYTE> record = BaseRecord();
    for (size_t at = 0; at + 3 <= size; at += 3)
        record[(data[at] | size_t{data[at + 1]} << 8) % kJobRecordSize] = data[at + 2];
    return record;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qxfuzz-job-record");
    TheDriver();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Driver& driver = TheDriver();
    std::vector<BYTE> record = RecordFrom(data, size);
    WCHAR address[] = u"LPT1:";
    WCHAR deviceName[] = u"QX7";
    HSURF patterns[HS_DDI_MAX] = {};
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    const DHPDEV pdev = driver.Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
        reinterpret_cast<DEVMODEW*>(record.data()), address, HS_DDI_MAX, patterns, sizeof gdiInfo, &gdiInfo,
        sizeof devInfo, &devInfo, nullptr, deviceName, nullptr);
    if (pdev == nullptr)
        return 0;
    qx::gdi::EngineDevice engine(pdev);
    driver.Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(pdev, engine.Handle());
    if (const HSURF surface = driver.Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev)) {
        SURFOBJ* locked = EngLockSurface(surface);
        if (locked == nullptr || locked->cjBits > kLargestSurface)
            std::abort();
        EngUnlockSurface(locked);
    }
    driver.Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev);
    driver.Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev);
    return 0;
}
