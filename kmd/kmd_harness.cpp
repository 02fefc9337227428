/*
 * Loads the driver and back-end modules and takes the engine's part towards them. The driver's
 * enable call fills a hook table, which is searched by function index for each hook a device
 * needs. A device goes through enable PDEV, complete PDEV and enable surface in that order, and
 * the job and band calls then run on the surface it locked. A device keeps only a reference to its
 * driver, so the driver has to outlive it.
 */
#include "kmd/kmd_harness.h"

#include <cstring>
#include <stdexcept>

#include "inc/km_packets.h"

namespace kmdtest {
namespace {

std::u16string Utf16(const std::filesystem::path& path)
{
    // Widens the path byte by byte, so only ASCII characters come through as the same text.
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::filesystem::path TestDriverDirectory()
{
    return KMD_TEST_DRIVER_DIR;
}

std::filesystem::path LoneDriverDirectory()
{
    return KMD_LONE_DRIVER_DIR;
}

LoadedModule::LoadedModule(const std::filesystem::path& file)
    : module_(LoadLibraryW(Utf16(file).c_str()))
{
    // A throwing constructor means the destructor never runs, so FreeLibrary never sees the null
    // handle.
    if (module_ == nullptr)
        throw std::runtime_error("cannot load " + file.string());
}

LoadedModule::~LoadedModule()
{
    FreeLibrary(module_);
}

Driver::Driver(const std::filesystem::path& directory) : module_(directory / "libqeltakmd.so")
{
    auto* enable = module_.Export<std::remove_pointer_t<PFN_DrvEnableDriver>>("DrvEnableDriver");
    if (enable == nullptr || !enable(DDI_DRIVER_VERSION_NT5, sizeof enableData_, &enableData_))
        throw std::runtime_error("the driver does not enable");
}

PFN Driver::Find(ULONG index) const
{
    // The table is searched by iFunc because an entry's position need not match its index. A
    // missing hook throws, so callers of Get can call the result without a null test.
    for (ULONG i = 0; i < enableData_.c; ++i) {
        if (enableData_.pdrvfn[i].iFunc == index)
            return enableData_.pdrvfn[i].pfn;
    }
    throw std::runtime_error("no hook " + std::to_string(index));
}

BackEnd::BackEnd() : module_(TestDriverDirectory() / "QELTADDI.DLL")
{
    logOf_ = module_.Export<kmt::BackEndLog*()>("KmtBackEnd");
    reset_ = module_.Export<void(const kmt::Answers*)>("KmtResetBackEnd");
    if (logOf_ == nullptr || reset_ == nullptr)
        throw std::runtime_error("the recording back end lacks its log");
}

Device::Device(const Driver& driver, const PRIVDEVMODE* devmode, HANDLE printer, std::u16string address)
    : driver_(driver)
{
    WCHAR deviceName[] = u"QX7";
    HSURF patterns[HS_DDI_MAX] = {};
    pdev_ = driver.Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
        reinterpret_cast<DEVMODEW*>(const_cast<PRIVDEVMODE*>(devmode)), address.data(), HS_DDI_MAX, patterns,
        sizeof gdiInfo_, &gdiInfo_, sizeof devInfo_, &devInfo_, nullptr, deviceName, printer);
    if (pdev_ == nullptr)
        throw std::runtime_error("DrvEnablePDEV failed");
    // The engine device has to exist before DrvCompletePDEV, which hands its handle to the driver.
    engineDevice_ = std::make_unique<qx::gdi::EngineDevice>(pdev_);
    driver.Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(pdev_, engineDevice_->Handle());
    HSURF surface = driver.Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev_);
    if (surface == nullptr)
        throw std::runtime_error("DrvEnableSurface failed");
    surface_ = EngLockSurface(surface);
}

Device::~Device()
{
    // The surface goes before the PDEV it belongs to; engineDevice_ is a member and is released
    // only after both calls.
    driver_.Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev_);
    driver_.Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
}

BOOL Device::StartDoc(const char16_t* name, DWORD jobId) const
{
    // The hook takes a mutable string, hence the copy. A null name is still passed on as null, not
    // as an empty string.
    std::u16string copy(name ? name : u"");
    return driver_.Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(surface_, name ? copy.data() : nullptr, jobId);
}

BOOL Device::EndDoc() const
{
    return driver_.Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(surface_, 0);
}

BOOL Device::StartPage() const
{
    return driver_.Get<PFN_DrvStartPage>(INDEX_DrvStartPage)(surface_);
}

BOOL Device::SendPage() const
{
    return driver_.Get<PFN_DrvSendPage>(INDEX_DrvSendPage)(surface_);
}

BOOL Device::StartBanding(POINTL& origin) const
{
    return driver_.Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(surface_, &origin);
}

BOOL Device::NextBand(POINTL& origin) const
{
    return driver_.Get<PFN_DrvNextBand>(INDEX_DrvNextBand)(surface_, &origin);
}

std::vector<BYTE> RecordSentBy(const Device& device, const BackEnd& backEnd)
{
    // Clearing the log first makes group 0 the KM_STARTDOC of this very job.
    backEnd.Reset();
    device.StartDoc(nullptr);
    device.EndDoc();
    const auto& chunk = backEnd.Log().groups.at(0).chunks.at(0);
    const auto* record = chunk.data() + offsetof(KM_STARTDOC_PACKET, abDevmode);
    return std::vector<BYTE>(record, record + kJobRecordSize);
}

} // namespace kmdtest
