/*
 * Runs whole pages through ImageProfile and reads the written images back to compare them with
 * what was fed. Band and Raster supply input with predictable bytes, while the fixture gives each
 * test its own dump directory and clears the settings beforehand. A test then stores the switches
 * it needs, calls SetUp, StartPage, the capture methods and EndPage in that order, and inspects
 * the files.
 */
#include "engine/ipp/image_profile.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#include "common/c32/percis.h"
#include "inc/cpp_bitmap.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"

namespace {

namespace fs = std::filesystem;

// The first name is the main switch; the others select stages and have no effect without it.
constexpr const char16_t* kSwitches[] = {u"ImageProfile", u"IPP_FrontEnd", u"IPP_PreHalftone",
                                         u"IPP_PostHalftone", u"IPP_PreEncapsulate"};

// A band bitmap over bytes of its own; rows of `planes` plane rows of `rowBytes` each.
struct Band {
    Band(WORD width, WORD height, BYTE planes, BYTE bits, WORD rowBytes)
        : bytes(size_t{height} * planes * rowBytes)
    {
        // The descriptor points into this object's bytes and the bitmap points at the descriptor,
        // so a Band must stay where it was built and not be copied.
        desc = {0, width, height, rowBytes, planes, bits, bytes.data(), DWORD{rowBytes} * height, nullptr};
        bitmap.pDesc = &desc;
        // As 37 is odd, the values repeat only after 256 bytes, so a row or plane stored in the
        // wrong place within that span is noticed.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<BYTE>(i * 37 + 11);
    }
    const BYTE* Row(WORD row, BYTE plane) const
    {
        // The planes of a row lie one after another: with 3 planes of 8 bytes, row 1, plane 2
        // starts at (1 * 3 + 2) * 8 = 40.
        return bytes.data() + (size_t{row} * desc.bmPlanes + plane) * desc.bmWidthBytes;
    }

    std::vector<BYTE> bytes;
    BITMAP_DESC desc{};
    BITMAP_OBJ bitmap;
};

// A KCMY output raster: black 1 bit at 600 dpi (two sub-rows), colour 2 bits at 300 dpi.
struct Raster {
    static constexpr WORD kBlackBytes = 10;
    static constexpr WORD kColourBytes = 5;

    Raster()
    {
        // Two levels need 1 bit and 600 / 300 gives two sub-rows, so black takes rows 0 and 1.
        // Four levels need 2 bits, so each colour takes two rows, for 8 in all.
        planes[0] = {kInkBlack, 2, 600, 600, kNoCalibration};
        planes[1] = {kInkCyan, 4, 300, 300, kNoCalibration};
        planes[2] = {kInkMagenta, 4, 300, 300, kNoCalibration};
        planes[3] = {kInkYellow, 4, 300, 300, kNoCalibration};
        for (WORD i = 0; i < 8; ++i) {
            rows[i].length = i < 2 ? kBlackBytes : kColourBytes;
            rows[i].row = buffer[i];
        }
        // The raster refers to this object's own arrays, so it is valid only as long as the object
        // is.
        raster = {planes, rows, 8, 4, 300, 300};
    }
    void Fill(int seed)
    {
        // The value depends on seed, row and byte: seed 1, row 2, byte 3 gives 31 + 14 + 3 = 48.
        // The same seed rebuilds the same raster for comparison.
        for (WORD i = 0; i < 8; ++i)
            for (WORD b = 0; b < rows[i].length; ++b)
                buffer[i][b] = static_cast<BYTE>(seed * 31 + i * 7 + b);
    }

    ILPlaneDesc planes[4];
    ILOutputRowDesc rows[8]{};
    BYTE buffer[8][kBlackBytes]{};
    KVRaster raster{};
};

class ImageProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A directory named after the test keeps its dumps apart from those of the other tests.
        dumps_ = qx::MachineRoot() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dumps_);
        PerPrinterErr error = PerPrinterOK;
        machine_ = std::make_unique<PerMachine>(error);
        ASSERT_EQ(error, PerPrinterOK);
        // Settings left from another test must not switch stages on here.
        for (const char16_t* name : kSwitches)
            machine_->Delete(name);
        machine_->Delete(u"IPP_Path");
    }

    void SwitchOn(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names)
            ASSERT_EQ(machine_->StoreDWord(name, 1), PerPrinterOK);
        // The trailing separator is needed because the file name is appended directly to this
        // path.
        ASSERT_EQ(machine_->StoreStr(u"IPP_Path", qx::Utf8ToUtf16((dumps_ / "").string()).c_str()), PerPrinterOK);
    }

    std::string Dump(const char* name) const { return (dumps_ / name).string(); }

    fs::path dumps_;
    std::unique_ptr<PerMachine> machine_;
};

// Compares a dump with the band that was fed. Rows may exceed the band's height when the same band
// was fed repeatedly.
void ExpectBandRows(const std::string& path, const Band& band, WORD rows, bool inverted)
{
    IPPImageFile file(path.c_str(), 0);
    ASSERT_NE(file.Image(), nullptr) << path;
    IPPImage* image = file.Image();
    // The height must equal the rows recorded, which shows that the unused part of the capture
    // image was cut off.
    ASSERT_EQ(IPPGetHeight(image), rows);
    ASSERT_EQ(IPPGetChannelCount(image), band.desc.bmPlanes);
    for (WORD r = 0; r < rows; ++r)
        for (BYTE p = 0; p < band.desc.bmPlanes; ++p) {
            const BYTE* stored = IPPGetImageRowPointer(image, r, p, 0);
            // The modulo goes back to the band's top: for a band of 4 rows, stored row 5 is
            // compared with fed row 1.
            const BYTE* fed = band.Row(r % band.desc.bmHeight, p);
            for (WORD b = 0; b < band.desc.bmWidthBytes; ++b)
                ASSERT_EQ(stored[b], inverted ? BYTE(~fed[b]) : fed[b]) << path << " row " << r << " plane " << +p;
        }
}

TEST_F(ImageProfileTest, WithoutTheSwitchNothingIsWrittenAndNothingElseRead)
{
    // Every stage is on but the main switch is absent, so Enabled must be false and the page calls
    // must do nothing.
    SwitchOn({u"IPP_FrontEnd", u"IPP_PreHalftone", u"IPP_PostHalftone", u"IPP_PreEncapsulate"});
    machine_->Delete(u"IPP_Path");
    Band colour(8, 4, 3, 8, 8);
    ImageProfile profile;
    profile.SetUp();
    EXPECT_FALSE(profile.Enabled());
    profile.StartPage(&colour.bitmap, nullptr, nullptr, nullptr);
    profile.CaptureFrontEnd(&colour.bitmap, nullptr);
    profile.EndPage();
    EXPECT_TRUE(fs::is_empty(dumps_));
    // The default directory is made only when the path setting is read.
    EXPECT_FALSE(fs::exists(qx::MachineRoot() / "ipp"));
}

TEST_F(ImageProfileTest, EveryStageReadsBackAsFed)
{
    SwitchOn({u"ImageProfile", u"IPP_FrontEnd", u"IPP_PreHalftone", u"IPP_PostHalftone", u"IPP_PreEncapsulate"});
    Band colour(6, 4, 3, 8, 8);
    Band black(12, 8, 1, 1, 4);
    Band mask(12, 8, 1, 1, 4);
    Raster post;
    Raster pre;
    ImageProfile profile;
    profile.SetUp();
    profile.StartPage(&colour.bitmap, &black.bitmap, &mask.bitmap, nullptr);
    std::vector<std::vector<BYTE>> fedPost;
    // Feeding each band twice checks that the second lands below the first: 4 colour rows become
    // 8, and 8 black rows become 16.
    for (int band = 0; band < 2; ++band) {
        profile.CaptureFrontEnd(&colour.bitmap, &black.bitmap);
        profile.CapturePreHalftone(&colour.bitmap, &black.bitmap, &mask.bitmap);
    }
    for (int row = 0; row < 3; ++row) {
        post.Fill(row);
        // The offset of 100 gives the two stages different bytes, so swapped recordings would
        // fail.
        pre.Fill(row + 100);
        profile.CapturePostHalftone(post.raster);
        profile.CapturePreEncapsulate(pre.raster);
    }
    profile.EndPage();

    ExpectBandRows(Dump("FErgb1.ipp"), colour, 8, false);
    ExpectBandRows(Dump("HTrgb1.ipp"), colour, 8, false);
    // Black is stored inverted, whereas the mask, with the same shape and depth, is stored
    // unchanged.
    ExpectBandRows(Dump("FE_k_1.ipp"), black, 16, true);
    ExpectBandRows(Dump("HT_k_1.ipp"), black, 16, true);
    ExpectBandRows(Dump("HTk2_1.ipp"), mask, 16, false);

    for (const auto& [name, seed] : {std::pair{"PstHT1.ipp", 0}, std::pair{"PreDE1.ipp", 100}}) {
        IPPImageFile file(Dump(name).c_str(), 0);
        IPPImage* image = file.Image();
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(IPPGetType(image), DWORD{kIppTypeKcmy});
        // Each recorded raster makes one group, in which black has two rows because of its doubled
        // resolution.
        ASSERT_EQ(IPPGetGroupCount(image), 3u);
        ASSERT_EQ(IPPGetRowsPerGroup(image, 0), 2u);
        Raster expected;
        for (DWORD g = 0; g < 3; ++g) {
            expected.Fill(static_cast<int>(g) + seed);
            // Raster row i: black sub-rows 0 and 1, then two bit planes per colour channel.
            for (DWORD i = 0; i < 8; ++i) {
                // For i = 5 this gives channel 1 + 3 / 2 = 2, magenta, and bit plane 3 % 2 = 1.
                const DWORD channel = i < 2 ? 0 : 1 + (i - 2) / 2;
                const BYTE* row = i < 2 ? IPPGetRowPointer(image, g, 0, i, 0)
                                        : IPPGetRowPointer(image, g, channel, 0, (i - 2) % 2);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(std::vector<BYTE>(row, row + expected.rows[i].length),
                          std::vector<BYTE>(expected.buffer[i], expected.buffer[i] + expected.rows[i].length))
                    << name << " group " << g << " raster row " << i;
            }
        }
    }
}

TEST_F(ImageProfileTest, PagesCountOnAndOnlySwitchedStagesAreWritten)
{
    SwitchOn({u"ImageProfile", u"IPP_FrontEnd"});
    Band black(16, 4, 1, 1, 4);
    ImageProfile profile;
    profile.SetUp();
    for (int page = 0; page < 2; ++page) {
        // The null colour band starts no capture, so no colour file is expected either.
        profile.StartPage(nullptr, &black.bitmap, nullptr, nullptr);
        profile.CaptureFrontEnd(nullptr, &black.bitmap);
        profile.CapturePreHalftone(nullptr, &black.bitmap, nullptr);
        profile.EndPage();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dumps_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FE_k_1.ipp", "FE_k_2.ipp"}));
}

// The page counter starts again with every job, so a later job's dump takes the name of an
// older one and replaces it.
TEST_F(ImageProfileTest, ALaterJobReplacesTheDumpOfTheSameName)
{
    SwitchOn({u"ImageProfile", u"IPP_FrontEnd"});
    Band small(16, 4, 1, 1, 4);
    Band large(16, 6, 1, 1, 4);
    for (Band* band : {&small, &large}) {
        // A new object for each job restarts the page number, so both write page 1.
        ImageProfile profile;
        profile.SetUp();
        profile.StartPage(nullptr, &band->bitmap, nullptr, nullptr);
        profile.CaptureFrontEnd(nullptr, &band->bitmap);
        profile.EndPage();
    }
    // Six rows can come only from the second job, as the first recorded four.
    ExpectBandRows(Dump("FE_k_1.ipp"), large, 6, true);
    EXPECT_EQ(std::distance(fs::directory_iterator(dumps_), fs::directory_iterator()), 1);
}

TEST_F(ImageProfileTest, APaletteBandKeepsThePageColours)
{
    SwitchOn({u"ImageProfile", u"IPP_FrontEnd"});
    // A single plane deeper than 1 bit is recorded as palette indices.
    Band indices(8, 2, 1, 8, 8);
    DWORD palette[256];
    for (DWORD i = 0; i < 256; ++i)
        palette[i] = i * 0x010203u;
    ImageProfile profile;
    profile.SetUp();
    profile.StartPage(&indices.bitmap, nullptr, nullptr, palette);
    profile.CaptureFrontEnd(&indices.bitmap, nullptr);
    profile.EndPage();
    IPPImageFile file(Dump("FErgb1.ipp").c_str(), 0);
    ASSERT_NE(file.Image(), nullptr);
    EXPECT_EQ(IPPGetType(file.Image()), DWORD{kIppTypePalette});
    ASSERT_EQ(IPPGetWordCount(file.Image()), 256u);
    // Checking the last entry shows that the whole table was kept.
    EXPECT_EQ(IPPGetWord(file.Image(), 255), 255 * 0x010203u);
}

TEST_F(ImageProfileTest, ABandThatWouldFillTheImageIsNotRecorded)
{
    SwitchOn({u"ImageProfile", u"IPP_FrontEnd"});
    Band band100(8, 100, 1, 1, 4);
    Band band300(8, 300, 1, 1, 4);
    ImageProfile profile;
    profile.SetUp();
    profile.StartPage(nullptr, &band100.bitmap, nullptr, nullptr);
    // 82 bands of 100 rows make 8200. The band of 300 would bring that to 8500, which does not
    // fit, so it is left out whole and the earlier rows remain.
    for (int i = 0; i < 82; ++i)
        profile.CaptureFrontEnd(nullptr, &band100.bitmap);
    profile.CaptureFrontEnd(nullptr, &band300.bitmap);
    profile.EndPage();
    IPPImageFile file(Dump("FE_k_1.ipp").c_str(), 1);
    ASSERT_NE(file.Image(), nullptr);
    EXPECT_EQ(IPPGetHeight(file.Image()), 8200u);
}

TEST_F(ImageProfileTest, WithoutAPathTheDumpsGoToTheMachineRoot)
{
    SwitchOn({u"ImageProfile", u"IPP_FrontEnd"});
    // SwitchOn stores a path, so it has to be removed again to reach the default directory.
    machine_->Delete(u"IPP_Path");
    Band black(16, 4, 1, 1, 4);
    ImageProfile profile;
    profile.SetUp();
    profile.StartPage(nullptr, &black.bitmap, nullptr, nullptr);
    profile.CaptureFrontEnd(nullptr, &black.bitmap);
    profile.EndPage();
    EXPECT_TRUE(IPPIsImageFile((qx::MachineRoot() / "ipp" / "FE_k_1.ipp").c_str()));
}

} // namespace
