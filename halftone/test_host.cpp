/*
 * Plays the engine's part around the halftoning library: Library loads the module and binds its
 * entry points, and Host creates a world through them, registers static callbacks and drives jobs,
 * pages and bands. Band passes the Host itself as the user pointer, so during HalfToneBand the
 * callbacks take input from the band's rows and lend one raster, whose bits are copied out when it
 * is sent back. Configure has to run before Band, because it stores the row width and format that
 * the input side reads and sizes the raster.
 */
#include "halftone/test_host.h"

#include "tests/support/machine_root.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qx::halftone::test {
namespace {

constexpr const char* kThreadsVariable = "QX_HALFTONE_THREADS";

template <class Function>
Function Bind(HMODULE module, const char* name)
{
    // The cast checks nothing, so the name and the function type the caller gives have to belong
    // together.
    auto entry = reinterpret_cast<Function>(GetProcAddress(module, name));
    if (entry == nullptr)
        throw std::runtime_error(std::string("QELTAIMG lacks ") + name);
    return entry;
}

Host& HostOf(void* user)
{
    return *static_cast<Host*>(user);
}

int BitPlanes(uint16_t levels)
{
    // Bits needed to number the levels: 2 levels take one bit plane, 3 or 4 take two, 5 to 8 take
    // three.
    return levels > 4 ? 3 : levels > 2 ? 2 : 1;
}

} // namespace

Library::Library()
{
    const std::string narrow = (qx::test::DriverDirectory() / "libqeltaimg.so").string();
    const std::u16string path(narrow.begin(), narrow.end());
    module_ = LoadLibraryW(path.c_str());
    if (module_ == nullptr)
        throw std::runtime_error("cannot load libqeltaimg.so");
    // The list is positional and has to follow the field order of Exports; two entries of the same
    // function type could be swapped without a compile error.
    exports_ = {
        Bind<PFN_ILInitWorld>(module_, "ILInitWorld"),
        Bind<PFN_ILDeinitWorld>(module_, "ILDeinitWorld"),
        Bind<PFN_ILSetHTCB>(module_, "ILSetHTCB"),
        Bind<PFN_ILStartJob>(module_, "ILStartJob"),
        Bind<PFN_ILEndJob>(module_, "ILEndJob"),
        Bind<PFN_ILStartPage>(module_, "ILStartPage"),
        Bind<PFN_ILEndPage>(module_, "ILEndPage"),
        Bind<PFN_ILSetConfiguration>(module_, "ILSetConfiguration"),
        Bind<PFN_ILHalfToneBand>(module_, "ILHalfToneBand"),
        Bind<PFN_ILSkipWhiteSpace>(module_, "ILSkipWhiteSpace"),
        Bind<PFN_ILFlushRasters>(module_, "ILFlushRasters"),
        Bind<PFN_ILSaveState>(module_, "ILSaveState"),
        Bind<PFN_ILRestoreState>(module_, "ILRestoreState"),
        Bind<PFN_ILMemoryReq>(module_, "ILMemoryReq"),
        Bind<PFN_ILVersion>(module_, "ILVersion"),
    };
}

Library::~Library()
{
    // The bound pointers die with the module, so a Library has to outlive each Host that refers to
    // it; ~Host still calls through it.
    FreeLibrary(module_);
}

Host::Host(const Library& library) : library_(library)
{
    if (library_.il().InitWorld(&handle_, &world_) != 0)
        throw std::runtime_error("ILInitWorld failed");
    htcb_.SendRasterMayYield = &Host::SendRasterMayYield;
    // Every input slot shares one function, because FillInput picks the row layout from the
    // configured format and not from the slot that was called.
    htcb_.GetInputRasterPlanes = &Host::GetInput;
    htcb_.GetInputRasterChunkyRow = &Host::GetInput;
    htcb_.GetInputRaster32 = &Host::GetInput;
    htcb_.GetInputRaster24 = &Host::GetInput;
    htcb_.GetInputRasterBGR24 = &Host::GetInput;
    htcb_.GetInputRasterIndex8 = &Host::GetInput;
    htcb_.GetKVRaster = &Host::GetKVRaster;
    htcb_.SendKVRaster = &Host::SendKVRaster;
    htcb_.SaveData = &Host::SaveData;
    htcb_.RestoreData = &Host::RestoreData;
    htcb_.GetIndexColor = &Host::GetIndexColor;
    library_.il().SetHTCB(world_, &htcb_);
}

Host::~Host()
{
    library_.il().DeinitWorld(&handle_);
}

int32_t Host::StartJob()
{
    return library_.il().StartJob(world_);
}

int32_t Host::StartPage()
{
    return library_.il().StartPage(world_);
}

int32_t Host::Configure(ILConfiguration configuration, const std::vector<ILPlaneDesc>& planes)
{
    // The planes are copied first because configuration_ and raster_ both point into planes_;
    // whatever planes and count the caller put in the configuration are replaced.
    planes_ = planes;
    configuration_ = configuration;
    configuration_.planes = planes_.data();
    configuration_.planeCount = static_cast<uint16_t>(planes_.size());
    const int32_t status = library_.il().SetConfiguration(world_, &configuration_);
    LayOutRaster();
    return status;
}

int32_t Host::Band(const std::vector<InputRow>& rows)
{
    // Only the address is kept, so the rows must stay alive and unchanged until HalfToneBand
    // returns.
    band_ = &rows;
    nextRow_ = 0;
    return library_.il().HalfToneBand(world_, static_cast<uint32_t>(rows.size()), this);
}

int32_t Host::SkipWhiteSpace(uint32_t rows)
{
    return library_.il().SkipWhiteSpace(world_, rows);
}

int32_t Host::EndPage()
{
    return library_.il().EndPage(world_);
}

int32_t Host::EndJob()
{
    return library_.il().EndJob(world_);
}

// Bit rows plane by plane, as the engine lays them out: bit planes, twice over for a
// plane whose rows come at twice the raster's rate. A row's length counts its whole bytes
// of dots; where the width ends part-way through a byte, that last byte lies past the
// length, in the row's room, which the bytes collected take along.
void Host::LayOutRaster()
{
    uint16_t rowResolution = configuration_.inputYResolution;
    uint16_t xResolution = UINT16_MAX;
    for (const ILPlaneDesc& plane : planes_) {
        // Starting from the input's resolution keeps the raster's row rate at or below the
        // input's, even when every plane is finer.
        rowResolution = std::min(rowResolution, plane.yResolution);
        xResolution = std::min(xResolution, plane.xResolution);
    }
    rowDescs_.clear();
    rowBuffers_.clear();
    for (const ILPlaneDesc& plane : planes_) {
        const int rows = BitPlanes(plane.levels) * (plane.yResolution > rowResolution ? 2 : 1);
        // Rounds down and needs a non-zero input resolution. A 157-pixel row at 300 for a plane at
        // 600 gives 314 dots: a length of 39 whole bytes, 2 dots in the next byte, and a room of
        // 41 bytes.
        const size_t dots = size_t{configuration_.rowWidth} * plane.xResolution / configuration_.inputXResolution;
        const size_t room = (dots + 7) / 8 + 1;
        for (int r = 0; r < rows; ++r) {
            rowBuffers_.emplace_back(room, 0);
            rowDescs_.push_back({nullptr, static_cast<uint16_t>(dots / 8), 0, 0, 0});
        }
    }
    // Built last, since growing rowDescs_ can move the array this points to.
    raster_ = {planes_.data(), rowDescs_.data(), static_cast<uint16_t>(rowDescs_.size()),
               static_cast<uint16_t>(planes_.size()), xResolution, rowResolution};
}

int32_t Host::SendRasterMayYield(void* user)
{
    Host& host = HostOf(user);
    ++host.yieldQuestions;
    // A positive yieldEvery overrides yieldAnswer. With 3, questions 3, 6 and 9 are answered 1 and
    // the others 0.
    if (host.yieldEvery > 0)
        return host.yieldQuestions % host.yieldEvery == 0 ? 1 : 0;
    return host.yieldAnswer;
}

int32_t Host::FillInput(ILInputRow* rows)
{
    // Tested before counting, so a refused call leaves inputCalls alone. Band does not reset the
    // count: a limit of 5 spans all bands, not each one.
    if (inputLimit >= 0 && inputCalls >= inputLimit)
        return -1;
    ++inputCalls;
    // A forced status counts as a call but does not advance nextRow_, so the same row is handed
    // out once the status is cleared.
    if (inputStatus < 0)
        return inputStatus;
    const std::vector<uint8_t>& bytes = (*band_)[nextRow_++].bytes;
    auto* pixels = const_cast<uint8_t*>(bytes.data());
    const uint16_t width = configuration_.rowWidth;
    switch (configuration_.inputFormat) {
    case kInputChunkyRow:
        for (int c = 0; c < 3; ++c)
            rows[c] = {pixels + c * width, width, 0, width, 1};
        break;
    case kInputPlanes: {
        // Black's width is what the three colour rows leave over: 1000 bytes at a width of 200
        // give 1000 - 600 = 400 black pixels. The row must hold at least three widths.
        const uint16_t kWidth = static_cast<uint16_t>(bytes.size() - 3u * width);
        rows[0] = {pixels, kWidth, 0, kWidth, 1};
        for (int c = 1; c < 4; ++c)
            rows[c] = {pixels + kWidth + (c - 1) * width, width, 0, width, 1};
        break;
    }
    default: {
        const uint32_t step = configuration_.inputFormat == kInputRgb32 ? 4
                              : configuration_.inputFormat == kInputIndex8 ? 1 : 3;
        rows[0] = {pixels, width, 0, width, step};
        break;
    }
    }
    return 0;
}

int32_t Host::GetInput(ILInputRow* rows, void* user)
{
    return HostOf(user).FillInput(rows);
}

int32_t Host::GetKVRaster(KVRaster** raster, void* user)
{
    Host& host = HostOf(user);
    if (host.rasterLimit >= 0 && host.rastersLent >= host.rasterLimit)
        return -1;
    // Compares the count before this loan, so 0 means the first raster. The shorter length stays
    // until Configure lays the raster out again.
    if (host.rastersLent++ == host.reshapeAt)
        --host.rowDescs_[0].length;
    // The same buffers are lent each time, so they are cleared here; otherwise dots of the
    // previous row would show up in the next. Lending again also wipes a raster that has not been
    // sent yet.
    for (size_t i = 0; i < host.rowBuffers_.size(); ++i) {
        std::fill(host.rowBuffers_[i].begin(), host.rowBuffers_[i].end(), 0);
        host.rowDescs_[i].row = host.rowBuffers_[i].data();
        host.rowDescs_[i].firstByte = 0;
        host.rowDescs_[i].byteCount = 0;
    }
    *raster = &host.raster_;
    return 0;
}

int32_t Host::SendKVRaster(KVRaster*, void* user)
{
    Host& host = HostOf(user);
    // The raster argument is not needed, as only one exists. Whole buffers are copied, not just
    // the used extent, because the next loan clears them.
    OutputRow row;
    for (size_t i = 0; i < host.rowBuffers_.size(); ++i) {
        row.bits.push_back(host.rowBuffers_[i]);
        row.firstByte.push_back(host.rowDescs_[i].firstByte);
        row.byteCount.push_back(host.rowDescs_[i].byteCount);
    }
    host.outputs_.push_back(std::move(row));
    return 0;
}

int32_t Host::SaveData(void* world, uint32_t size, void* user)
{
    auto* bytes = static_cast<uint8_t*>(world);
    HostOf(user).saved.assign(bytes, bytes + size);
    return 0;
}

int32_t Host::RestoreData(void* world, uint32_t size, void* user)
{
    const std::vector<uint8_t>& saved = HostOf(user).saved;
    // A size other than the saved one is refused before anything is written to the world.
    if (saved.size() != size)
        return -5;
    std::memcpy(world, saved.data(), size);
    return 0;
}

uint32_t Host::GetIndexColor(uint16_t index, void* user)
{
    Host& host = HostOf(user);
    ++host.indexColorCalls;
    return host.palette[index];
}

ILPlaneDesc Plane(uint32_t ink, uint16_t levels, uint16_t x, uint16_t y)
{
    return {ink, levels, x, y, kNoCalibration};
}

ILConfiguration RgbConfiguration(uint32_t printMode, uint32_t media, uint32_t quality, uint16_t resolution,
                                 uint16_t width)
{
    ILConfiguration c{};
    c.inputFormat = kInputRgb24;
    c.inputXResolution = c.inputYResolution = resolution;
    c.rowWidth = width;
    c.media = media;
    c.printMode = printMode;
    c.quality = quality;
    return c;
}

InputRow SolidRgbRow(uint16_t width, uint8_t r, uint8_t g, uint8_t b)
{
    InputRow row;
    for (uint16_t i = 0; i < width; ++i)
        row.bytes.insert(row.bytes.end(), {r, g, b});
    return row;
}

// bitRow counts across the raster's whole row list, not within a plane: with a 4-level plane
// followed by a 2-level one at the same row rate, rows 0 and 1 belong to the first and row 2 to
// the second. Bytes outside the reported extent are counted too.
size_t DotsOf(const std::vector<OutputRow>& rows, size_t bitRow)
{
    size_t dots = 0;
    for (const OutputRow& row : rows) {
        for (const uint8_t byte : row.bits[bitRow])
            dots += static_cast<size_t>(std::popcount(byte));
    }
    return dots;
}

HalftoneThreads::HalftoneThreads(const char* threads)
{
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    // hadValue_ tells a variable that was unset from one that was empty. Nested objects must end
    // in reverse order to restore the right value.
    if (const char* old = std::getenv(kThreadsVariable)) {
        hadValue_ = true;
        old_ = old;
    }
    setenv(kThreadsVariable, threads, 1);
}

HalftoneThreads::~HalftoneThreads()
{
    if (hadValue_)
        setenv(kThreadsVariable, old_.c_str(), 1);
    else
        unsetenv(kThreadsVariable);
}

} // namespace qx::halftone::test
