/*
 * Turns the per-machine dump settings into page recordings. SetUp must run first; StartPage then
 * creates captures for the stages switched on, the Capture methods append to them, and EndPage
 * writes and releases them. A null capture stands for a recording that is off, could not start or
 * failed, and it is skipped until the next StartPage.
 */
#include "engine/ipp/image_profile.h"

#include <new>

#include "common/c32/percis.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"

namespace {

constexpr DWORD kDirectoryChars = 128;

// Indexed by the Band enum, and the list below by the Raster enum: EndPage pairs capture i with
// name i, so the orders must match.
constexpr const char16_t* kBandStageNames[] = {u"FErgb", u"FE_k_", u"HTrgb", u"HT_k_", u"HTk2_"};
constexpr const char16_t* kRasterStageNames[] = {u"PstHT", u"PreDE"};

// There is no "C:\" here: dumps go to a private directory of the machine root instead.
std::u16string DefaultDirectory()
{
    // Joining an empty component leaves a trailing separator, which DumpPath needs because it only
    // concatenates.
    return qx::Utf8ToUtf16((qx::MachineDirectory("ipp") / "").string());
}

std::unique_ptr<IPPRasterCapture> ArmRasterCapture()
{
    // A failed allocation gives null, which the append and write functions ignore.
    return std::unique_ptr<IPPRasterCapture>(new (std::nothrow) IPPRasterCapture());
}

} // namespace

void ImageProfile::SetUp()
{
    enabled = 0;
    stages = 0;
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    if (error != PerPrinterOK || machine.RetrieveDWord(u"ImageProfile") == 0)
        return;
    enabled = 1;
    WCHAR path[kDirectoryChars + 1] = {};
    // A stored path is used as it stands, so it must end with a separator.
    directory = machine.RetrieveStr(u"IPP_Path", path, kDirectoryChars + 1) == PerPrinterOK
                    ? std::u16string(path)
                    : DefaultDirectory();
    const std::pair<const char16_t*, WORD> switches[] = {{u"IPP_FrontEnd", kProfileFrontEnd},
                                                         {u"IPP_PreHalftone", kProfilePreHalftone},
                                                         {u"IPP_PostHalftone", kProfilePostHalftone},
                                                         {u"IPP_PreEncapsulate", kProfilePreEncapsulate}};
    for (const auto& [name, stage] : switches)
        if (machine.RetrieveDWord(name) != 0)
            stages |= stage;
}

void ImageProfile::StartPage(const BITMAP_OBJ* colour, const BITMAP_OBJ* black, const BITMAP_OBJ* blackMask,
                             const DWORD* palette)
{
    if (enabled == 0)
        return;
    // A page that was started but never ended loses its captures here, unwritten.
    DropCaptures();
    // SetUp does not reset this counter, so numbering runs on for the life of the object. The
    // first page is 1.
    ++pageCounter;
    if (Records(kProfileFrontEnd)) {
        bands[kFrontBlack] = qx::ipp::StartBandCapture(black, nullptr);
        bands[kFrontColour] = qx::ipp::StartBandCapture(colour, palette);
    }
    if (Records(kProfilePreHalftone)) {
        bands[kHalftoneColour] = qx::ipp::StartBandCapture(colour, palette);
        bands[kHalftoneBlack] = qx::ipp::StartBandCapture(black, nullptr);
        bands[kHalftoneMask] = qx::ipp::StartBandCapture(blackMask, nullptr);
    }
    // Raster captures start empty; their image is created from the first raster row, when the
    // planes are known.
    if (Records(kProfilePostHalftone))
        rasters[kPostHalftone] = ArmRasterCapture();
    if (Records(kProfilePreEncapsulate))
        rasters[kPreEncapsulate] = ArmRasterCapture();
}

void ImageProfile::CaptureFrontEnd(const BITMAP_OBJ* colour, const BITMAP_OBJ* black)
{
    if (!Records(kProfileFrontEnd))
        return;
    // Only the black band asks for inversion; the mask in the next method is stored as fed.
    qx::ipp::AppendBand(bands[kFrontColour], colour, false);
    qx::ipp::AppendBand(bands[kFrontBlack], black, true);
}

void ImageProfile::CapturePreHalftone(const BITMAP_OBJ* colour, const BITMAP_OBJ* black,
                                      const BITMAP_OBJ* blackMask)
{
    if (!Records(kProfilePreHalftone))
        return;
    qx::ipp::AppendBand(bands[kHalftoneColour], colour, false);
    qx::ipp::AppendBand(bands[kHalftoneBlack], black, true);
    qx::ipp::AppendBand(bands[kHalftoneMask], blackMask, false);
}

void ImageProfile::CapturePostHalftone(const KVRaster& raster)
{
    if (Records(kProfilePostHalftone))
        qx::ipp::AppendRasterRow(rasters[kPostHalftone], raster);
}

void ImageProfile::CapturePreEncapsulate(const KVRaster& raster)
{
    if (Records(kProfilePreEncapsulate))
        qx::ipp::AppendRasterRow(rasters[kPreEncapsulate], raster);
}

std::string ImageProfile::DumpPath(const char16_t* stage) const
{
    // With directory "d/" the first page's front-end colour dump is "d/FErgb1.ipp".
    return qx::Utf16ToUtf8(directory + stage + qx::Utf8ToUtf16(std::to_string(pageCounter)) + u".ipp");
}

void ImageProfile::EndPage()
{
    if (enabled == 0)
        return;
    // Captures that are null or hold no rows produce no file.
    for (size_t i = 0; i < bands.size(); ++i)
        qx::ipp::WriteCapture(bands[i].get(), DumpPath(kBandStageNames[i]));
    for (size_t i = 0; i < rasters.size(); ++i)
        qx::ipp::WriteCapture(rasters[i].get(), DumpPath(kRasterStageNames[i]));
    DropCaptures();
}

void ImageProfile::DropCaptures()
{
    for (auto& capture : bands)
        capture.reset();
    for (auto& capture : rasters)
        capture.reset();
}
