// The halftoning binding through the real QELTAIMG and stand-in libraries, and the
// callbacks on a small pipeline of band bitmaps and an output raster.
#include "engine/htapi/htapi_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/csmemcollection.h"
#include "inc/device_context.h"

namespace {

// A render pipeline reduced to what the callbacks read: the band bitmaps, the palette and a
// KCMY output raster of one bit row per plane, whose rows it collects.
class BandHost : public HTCallbackHost {
public:
    explicit BandHost(WORD width) : width_(width)
    {
        dc_.pMemBitmaps = new CSMemCollection();
        for (size_t i = 0; i < planes_.size(); ++i) {
            rows_[i].row = buffers_[i].data();
            rows_[i].length = RowBytes();
        }
        raster_ = {planes_.data(), rows_.data(), 4, 4, 600, 600};
    }
    ~BandHost()
    {
        // The bitmaps were created on dc_, and members are destroyed in reverse order of
        // declaration, so dc_ would be gone before them; they are freed here while it and its
        // collection still exist.
        colour.Free();
        black.Free();
        delete dc_.pMemBitmaps;
    }
    // A copy would still point into the first object's buffers, and both destructors would delete
    // the same collection.
    BandHost(const BandHost&) = delete;
    BandHost& operator=(const BandHost&) = delete;

    // A colour band of three 8-bit planes, each row all one grey value.
    void MakeColourBand(const std::vector<BYTE>& greys)
    {
        int32_t status = -1;
        colour.Create(&dc_, width_, static_cast<WORD>(greys.size()), 3, 8, 0, &status, 0, 1);
        // ASSERT leaves only this helper, not the test; hasColour then stays false and the host
        // offers no colour band.
        ASSERT_EQ(status, 0);
        for (WORD r = 0; r < greys.size(); ++r) {
            ASSERT_EQ(colour.SelectRow(r), 0);
            for (BYTE p = 0; p < 3; ++p)
                std::fill_n(colour.GetRow(p), width_, greys[r]);
        }
        // Filling left the last row selected, and the callbacks read from the current row on.
        colour.SelectRow(0);
        hasColour = true;
    }
    void MakeBlackBand(BYTE value, WORD height)
    {
        int32_t status = -1;
        black.Create(&dc_, width_, height, 1, 8, 0, &status, value, 1);
        ASSERT_EQ(status, 0);
        hasBlack = true;
    }

    BITMAP_OBJ* ColourBand() override { return hasColour ? &colour : nullptr; }
    BITMAP_OBJ* BlackBand() override { return hasBlack ? &black : nullptr; }
    const DWORD* PagePalette() override { return palette.data(); }
    int32_t PrepareOutputRaster(KVRaster** raster) override
    {
        // Cleared for every row, or dots of the row before could remain where the library sets
        // none.
        for (auto& buffer : buffers_)
            buffer.fill(0);
        *raster = &raster_;
        return 0;
    }
    int32_t SendOutputRow() override
    {
        std::array<std::vector<BYTE>, 4> row;
        for (size_t i = 0; i < row.size(); ++i)
            row[i].assign(buffers_[i].begin(), buffers_[i].begin() + RowBytes());
        // Stored before the status is returned, so a row whose sending fails still counts in sent.
        sent.push_back(row);
        return sendStatus;
    }

    // Rounds up to whole bytes: 70 dots give 77 / 8 = 9 bytes, 5 dots give 1.
    uint16_t RowBytes() const { return static_cast<uint16_t>((width_ + 7) / 8); }
    // Set dots of plane `plane` in sent row `row`.
    int Dots(size_t row, size_t plane) const
    {
        int dots = 0;
        for (BYTE byte : sent[row][plane])
            dots += __builtin_popcount(byte);
        return dots;
    }

    BITMAP_OBJ colour;
    BITMAP_OBJ black;
    bool hasColour = false;
    bool hasBlack = false;
    std::array<DWORD, 256> palette{};
    std::vector<std::array<std::vector<BYTE>, 4>> sent;
    int32_t sendStatus = 0;
    // Black comes first, so plane 0 in the tests is black. Public because ChunkyConfiguration
    // hands the library the same table that raster_ uses.
    std::array<ILPlaneDesc, 4> planes_{{{kInkBlack, 2, 600, 600, kNoCalibration},
                                        {kInkCyan, 2, 600, 600, kNoCalibration},
                                        {kInkMagenta, 2, 600, 600, kNoCalibration},
                                        {kInkYellow, 2, 600, 600, kNoCalibration}}};

private:
    WORD width_;
    DeviceContext dc_{};
    // 64 bytes hold a row of 512 dots, the widest BandHost these buffers can serve.
    std::array<std::array<BYTE, 64>, 4> buffers_{};
    std::array<ILOutputRowDesc, 4> rows_{};
    KVRaster raster_{};
};

// The configuration borrows the host's plane table, so the host must outlive its use.
ILConfiguration ChunkyConfiguration(BandHost& host, uint16_t width)
{
    ILConfiguration c{};
    c.planes = host.planes_.data();
    c.planeCount = 4;
    c.inputFormat = kInputChunkyRow;
    c.inputXResolution = c.inputYResolution = 600;
    c.rowWidth = width;
    // Method 5 with the two-level colour record, which one-bit planes can print.
    c.printMode = 22;
    c.media = 2;
    c.quality = 1;
    return c;
}

std::u16string StubPath(const char* name)
{
    const std::string path = std::string(QX_HTAPI_STUB_DIR) + "/lib" + name + ".so";
    return std::u16string(path.begin(), path.end());
}

// A stand-in library held loaded, for reading its call counters.
class Stub {
public:
    // Members are initialised in declaration order, so path_ must stay declared before module_,
    // whose loading reads it.
    explicit Stub(const char* name) : path_(StubPath(name)), module_(LoadLibraryW(path_.c_str())) {}
    ~Stub() { FreeLibrary(module_); }
    Stub(const Stub&) = delete;
    Stub& operator=(const Stub&) = delete;
    const char16_t* path() const { return path_.c_str(); }
    int Counter(const char* name) const
    {
        auto counter = reinterpret_cast<int (*)()>(GetProcAddress(module_, name));
        return counter != nullptr ? counter() : -1;
    }

private:
    std::u16string path_;
    HMODULE module_;
};

TEST(HTAPIModuleTest, HalftonesABandOfTheRealLibraryThroughTheCallbacks)
{
    constexpr uint16_t kWidth = 70;
    HTAPIModule module;
    ASSERT_EQ(module.state(), HTAPIModule::kReady);
    BandHost host(kWidth);
    // Two rows at full light and two at none, where halftoning has no choice of dots: no ink at
    // all for the first pair, black on every dot for the second.
    host.MakeColourBand({255, 255, 0, 0});
    ILConfiguration configuration = ChunkyConfiguration(host, kWidth);

    ASSERT_EQ(module.StartJob(), 0);
    ASSERT_EQ(module.StartPage(), 0);
    ASSERT_EQ(module.SetConfiguration(&configuration), 0);
    ASSERT_EQ(module.HalfToneBand(4, &host), 0);
    ASSERT_EQ(host.sent.size(), 4u);
    for (size_t row : {0u, 1u})
        for (size_t plane = 0; plane < 4; ++plane)
            EXPECT_EQ(host.Dots(row, plane), 0) << "white row " << row << " plane " << plane;
    // Dots counts whole bytes, so this also needs the spare bits of the row to stay clear: 9 bytes
    // are 72 bits for 70 dots.
    for (size_t row : {2u, 3u})
        EXPECT_EQ(host.Dots(row, 0), kWidth) << "black row " << row;
    // The row number is 0 again after the last row, yet a further request is refused, as the
    // chunky-row test below shows.
    EXPECT_EQ(host.colour.wRow, 0) << "every row of the band was taken";
    EXPECT_EQ(module.SkipWhiteSpace(8), 0);
    EXPECT_EQ(module.EndPage(), 0);
    EXPECT_EQ(module.EndJob(), 0);
}

TEST(HTAPIModuleTest, AFailingOutputPathEndsTheBandWithItsStatus)
{
    HTAPIModule module;
    BandHost host(16);
    host.MakeColourBand({0, 0, 0});
    // HTCBSendKVRaster passes a negative status on, and the library is expected to stop at it and
    // return it unchanged: the first of three rows is sent and no more.
    host.sendStatus = -1104;
    ILConfiguration configuration = ChunkyConfiguration(host, 16);
    ASSERT_EQ(module.StartJob(), 0);
    ASSERT_EQ(module.StartPage(), 0);
    ASSERT_EQ(module.SetConfiguration(&configuration), 0);
    EXPECT_EQ(module.HalfToneBand(3, &host), -1104);
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST(HTAPIModuleTest, ALibraryThatCannotBeLoadedOrBoundLeavesAFailedModule)
{
    const std::u16string withoutMemoryReq = StubPath("htapi_stub_nomemreq");
    // The first name fails in Load; the second library loads but has no ILMemoryReq, so
    // BindEntries fails. Both must end in the same state.
    for (const char16_t* name : {u"QELTANONE", withoutMemoryReq.c_str()}) {
        HTAPIModule module(name);
        EXPECT_EQ(module.state(), HTAPIModule::kFailed);
        EXPECT_EQ(module.StartJob(), kILRefused);
    }
}

TEST(HTAPIModuleTest, AFailedModuleAnswersEveryCallWithoutCallingTheLibrary)
{
    // Loaded before the module and held past its unload, so the counters survive for the last
    // check.
    const Stub stub("htapi_stub_failhtcb");
    {
        HTAPIModule module(stub.path());
        ASSERT_EQ(module.state(), HTAPIModule::kFailed);
        EXPECT_EQ(stub.Counter("StubDeinitCalls"), 1) << "the world made before the failure is deleted";
        ILConfiguration configuration{};
        uint32_t count = 0;
        // Null hosts do no harm here, because WhenReady refuses before any argument reaches an
        // entry.
        for (int32_t status :
             {module.StartJob(), module.EndJob(), module.StartPage(), module.EndPage(), module.FlushRasters(),
              module.SetConfiguration(&configuration), module.HalfToneBand(1, nullptr), module.SkipWhiteSpace(1),
              module.SaveState(nullptr), module.RestoreState(nullptr), module.MemoryReq(&count, &configuration)})
            EXPECT_EQ(status, kILRefused);
        EXPECT_EQ(stub.Counter("StubEntryCalls"), 0);
    }
    EXPECT_EQ(stub.Counter("StubDeinitCalls"), 1) << "the unload deletes no world twice";
}

TEST(HTCallbacksTest, PaletteEntriesMoveUpByOneByte)
{
    BandHost host(8);
    host.palette[7] = 0x44332211; // bytes 0x11, 0x22, 0x33, 0x44 in memory
    host.palette[255] = 0x00FFFFFF;
    // Shifting 0x44332211 left by 8 pushes out 0x44 and leaves 0 in the low byte.
    EXPECT_EQ(HTCBGetIndexColor(7, &host), 0x33221100u);
    EXPECT_EQ(HTCBGetIndexColor(255, &host), 0xFFFFFF00u);
    EXPECT_EQ(HTCBGetIndexColor(256, &host), 0u);
}

TEST(HTCallbacksTest, Index8ReadsTheBlackBandWhenThereIsNoColourBand)
{
    BandHost host(12);
    host.MakeBlackBand(0x5A, 2);
    ILInputRow row{};
    ASSERT_EQ(HTCBGetInputRasterIndex8(&row, &host), 0);
    EXPECT_EQ(row.pixels, host.black.pDesc->bmBits);
    EXPECT_EQ(row.width, 12);
    EXPECT_EQ(row.firstPixel, 0);
    EXPECT_EQ(row.pixelCount, 12);
    EXPECT_EQ(row.step, 1u);
    // The band advances only after the row is described, so the descriptor still points at row 0
    // while the band is at row 1.
    EXPECT_EQ(host.black.wRow, 1);
}

TEST(HTCallbacksTest, ChunkyRowsDescribeTheThreeColourPlanesAndAdvance)
{
    BandHost host(5);
    host.MakeColourBand({10, 20});
    std::array<ILInputRow, 3> rows{};
    ASSERT_EQ(HTCBGetInputRasterChunkyRow(rows.data(), &host), 0);
    // The second call overwrites the first call's descriptors, so the checks below see row 1.
    ASSERT_EQ(HTCBGetInputRasterChunkyRow(rows.data(), &host), 0);
    for (BYTE p = 0; p < 3; ++p) {
        EXPECT_EQ(rows[p].pixels, host.colour.pDesc->bmBits + (1 * 3 + p) * host.colour.pDesc->bmWidthBytes);
        EXPECT_EQ(rows[p].pixels[0], 20);
        EXPECT_EQ(rows[p].pixelCount, 5);
    }
    EXPECT_EQ(HTCBGetInputRasterChunkyRow(rows.data(), &host), kHTCBUnusable) << "past the band's end";
}

TEST(HTCallbacksTest, InputsWithoutASourceAndUnusedSlotsAnswerMinusFive)
{
    BandHost host(4);
    std::array<ILInputRow, 3> rows{};
    EXPECT_EQ(HTCBGetInputRasterChunkyRow(rows.data(), &host), kHTCBUnusable);
    EXPECT_EQ(HTCBGetInputRasterIndex8(rows.data(), &host), kHTCBUnusable);
    EXPECT_EQ(HTCBGetInputRaster32(rows.data(), &host), kHTCBUnusable);
    EXPECT_EQ(HTCBGetInputRaster24(rows.data(), &host), kHTCBUnusable);
    EXPECT_EQ(HTCBGetInputRasterBGR24(rows.data(), &host), kHTCBUnusable);
    EXPECT_EQ(HTCBSaveData(nullptr, 0, &host), kHTCBUnusable);
    EXPECT_EQ(HTCBRestoreData(nullptr, 0, &host), kHTCBUnusable);
    EXPECT_EQ(HTCBSendRasterMayYield(&host), 0);
    EXPECT_EQ(JvxCancel(&host), 0);
    EXPECT_EQ(EngineCallbacks().GetInputRasterPlanes, nullptr);
}

} // namespace
