// Spool files: pages written by the front end and read back by the back end, page-scan maps
// travelling with them, and damaged files that must give errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/winnt/spoolfil.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"
#include "inc/spool_file.h"
#include "platform/win/machine_root.h"

namespace qx::engine::test {
namespace {

namespace fs = std::filesystem;

// One page to spool: the header goes out through SFStartPage and each record through its own
// SFWriteData.
struct PageRecord {
    std::vector<BYTE> header;
    std::vector<std::vector<BYTE>> records;
};

// Fills a block with a rising pattern whose first byte is seed * 31, wrapping at 256. Seed 2
// starts 62, 63, 64, so blocks with different seeds do not compare equal by accident.
std::vector<BYTE> Bytes(size_t size, BYTE seed)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(seed * 31 + i);
    return bytes;
}

// Covers a page with several records, a page with a header alone, and a record of 65535 bytes, the
// largest a WORD count can state. The page lengths are 4117, 16 and 65551, so the pages start at
// 0, 4117 and 4133 and the file holds 69684 bytes.
std::vector<PageRecord> SamplePages()
{
    return {
        {Bytes(16, 1), {Bytes(100, 2), Bytes(1, 3), Bytes(4000, 4)}},
        {Bytes(16, 5), {}},
        {Bytes(16, 6), {Bytes(65535, 7)}},
    };
}

struct Written {
    std::u16string name;
    std::vector<std::pair<DWORD, DWORD>> pages; // start, length
};

// Spools the pages through the exported functions and returns the file's name with the extent
// SFEndPage reported for each page. The disk file is left behind for the caller.
Written WriteSpoolFile(const std::vector<PageRecord>& pages)
{
    Written out;
    DeviceContext dc{};
    SpoolFile* sf = nullptr;
    EXPECT_EQ(SFCreateFrontEndSpoolFile(&dc, &sf, 0), 0);
    // Copied into a string because the spool object is destroyed before the name is used.
    out.name = SFGetSpoolFileName(sf);
    for (const PageRecord& page : pages) {
        EXPECT_EQ(SFStartPage(sf, static_cast<WORD>(page.header.size()), page.header.data()), 0);
        for (const auto& record : page.records) {
            DWORD position = 0;
            // Asked before the write: the position a write reports must be the one announced just
            // ahead of it.
            const DWORD expected = SFNextWritePosition(sf);
            EXPECT_EQ(SFWriteData(&dc, sf, static_cast<WORD>(record.size()), record.data(), &position),
                      static_cast<int32_t>(record.size()));
            EXPECT_EQ(position, expected);
        }
        DWORD start = 0, length = 0;
        EXPECT_EQ(SFEndPage(sf, &start, &length), 0);
        out.pages.emplace_back(start, length);
    }
    EXPECT_EQ(SFDestroySpoolFileObject(sf), 0);
    return out;
}

TEST(SpoolFile, PagesReadBackAsTheyWereWritten)
{
    const std::vector<PageRecord> pages = SamplePages();
    const Written written = WriteSpoolFile(pages);
    ASSERT_TRUE(fs::exists(Narrow(written.name)));
    // The file part of the name, right after the last slash, must begin with the prefix.
    EXPECT_EQ(Narrow(written.name).find("spf"), Narrow(written.name).rfind('/') + 1);

    SpoolFile* sf = nullptr;
    ASSERT_EQ(SFCreateBackEndSpoolFile(&sf, written.name.c_str()), 0);
    DWORD expectedStart = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        DWORD length = static_cast<DWORD>(pages[p].header.size());
        for (const auto& record : pages[p].records)
            length += static_cast<DWORD>(record.size());
        EXPECT_EQ(written.pages[p].first, expectedStart);
        EXPECT_EQ(written.pages[p].second, length);
        expectedStart += length;

        std::vector<BYTE> header(16);
        // The header is read at the page's absolute start; the records after it use -1 and so
        // depend on each read leaving the pointer just behind its data.
        ASSERT_EQ(SFReadBytes(sf, static_cast<int32_t>(written.pages[p].first), 16, header.data()), 16);
        EXPECT_EQ(header, pages[p].header);
        for (const auto& record : pages[p].records) {
            std::vector<BYTE> back(record.size());
            ASSERT_EQ(SFReadBytes(sf, -1, static_cast<WORD>(back.size()), back.data()),
                      static_cast<int32_t>(back.size()));
            EXPECT_EQ(back, record);
        }
    }
    // The last record ends the file, so nothing may be left, and the size must equal the sum of
    // the page lengths.
    EXPECT_EQ(SFBytesLeft(sf), 0u);
    EXPECT_EQ(SFGetSize(sf), static_cast<int32_t>(expectedStart));
    EXPECT_EQ(SFDestroySpoolFileObject(sf), 0);
    // Destroying a back-end object removes the file it read.
    EXPECT_FALSE(fs::exists(Narrow(written.name)));
}

TEST(SpoolFile, SkipsAndReadsStopAtTheEnd)
{
    const Written written = WriteSpoolFile({{Bytes(10, 1), {}}});
    SpoolFile* sf = nullptr;
    ASSERT_EQ(SFCreateBackEndSpoolFile(&sf, written.name.c_str()), 0);
    // One byte more than the file holds is refused without moving, which is why all 10 bytes are
    // still left and the next skip of 10 succeeds.
    EXPECT_EQ(SFSkipBytes(sf, 11), kSFNoRoom);
    EXPECT_EQ(SFBytesLeft(sf), 10u);
    EXPECT_EQ(SFSkipBytes(sf, 10), 0);
    BYTE buffer[4];
    EXPECT_EQ(SFReadBytes(sf, -1, 4, buffer), 0);
    // Offset 8 of 10 leaves two bytes, so the count is 2 although 4 were asked for.
    EXPECT_EQ(SFReadBytes(sf, 8, 4, buffer), 2);
    EXPECT_EQ(SFReadBytes(sf, -5, 4, buffer), 0);
    EXPECT_EQ(SFCloseSpoolFile(sf), 0);
    // Closing, unlike destroying, leaves the file on disk, so it can be opened again below.
    EXPECT_TRUE(fs::exists(Narrow(written.name)));

    ASSERT_EQ(SFCreateBackEndSpoolFile(&sf, written.name.c_str()), 0);
    EXPECT_EQ(SFDeleteSpoolFile(sf), 0);
    EXPECT_FALSE(fs::exists(Narrow(written.name)));
    // The first delete freed the file object but not sf, so the second call finds no file. The
    // destroy call after it releases sf.
    EXPECT_EQ(SFDeleteSpoolFile(sf), kSFNoFile);
    SFDestroySpoolFileObject(sf);

    // The file is gone, so opening fails, and the pointer that still held the old object must come
    // back null.
    EXPECT_EQ(SFCreateBackEndSpoolFile(&sf, written.name.c_str()), kSFCannotOpen);
    EXPECT_EQ(sf, nullptr);
    EXPECT_EQ(SFSkipBytes(nullptr, 1), kSFNoObject);
    EXPECT_EQ(SFGetSpoolFileName(nullptr), nullptr);
}

TEST(SpoolFile, AFailedWriteNeitherCountsNorMovesOn)
{
    const Written written = WriteSpoolFile({{Bytes(8, 1), {}}});
    // The threshold is shared by all temporary files, and a failed search for room can lower it to
    // 1, so it is saved here and put back for the other tests.
    const DWORD threshold = TempFile::dwLowSpaceThreshold;
    {
        // A file that can only be read, on a disk without room to move it to.
        FakeFreeSpace disks;
        disks.Set(qx::MachineRoot().string(), 0);
        FrontEndSpoolFile sf(new TempFile(kTempFileOpenMode, nullptr, nullptr, written.name.c_str()));
        // The header write falls short, so no page is opened and the write position stays 0.
        ASSERT_EQ(sf.StartPage(4, "head"), kSFShortWrite);
        DeviceContext dc{};
        // A marker value: a failed write must leave the caller's position as it was.
        DWORD position = 77;
        EXPECT_EQ(SFWriteData(&dc, &sf, 5, "hello", &position), kSFShortWrite);
        EXPECT_EQ(position, 77u);
        EXPECT_EQ(sf.NextWritePosition(), 0u);
        EXPECT_EQ(SFGetLastError(&sf), kSFShortWrite);
        EXPECT_EQ(dc.lLastError, kSFShortWrite);
        // Once the context holds an error, nothing more is written.
        EXPECT_EQ(SFWriteData(&dc, &sf, 5, "hello", &position), 0);
    }
    TempFile::dwLowSpaceThreshold = threshold;
    fs::remove(Narrow(written.name));
}

// A page whose printable area is 2550 - 75 - 75 = 2400 wide and 3300 - 35 - 150 = 3115 high, the
// figures the map size is worked out from.
PUBLICPAGEDATA LetterPage()
{
    PUBLICPAGEDATA page{};
    page.pfSheet = PAPERFORMAT{2550, 3300, 75, 75, 35, 150, 75, 75, 35, 150, 0, 90};
    page.wOrientation = 1;
    page.yGdiRes = page.xGdiRes = 300;
    return page;
}

TEST(SpoolFile, PageScanMapsTravelWithThePage)
{
    DeviceContext dc{};
    PUBLICPAGEDATA page = LetterPage();
    PageScanInfo* written = nullptr;
    ASSERT_EQ(PSICreate(&dc, &page, &written), 0);
    // The two areas differ in class and lie far apart vertically, 20 to 40 and 1000 to 1010, so a
    // probe can take in one without the other.
    PSIAREA black{10, 20, 300, 40, {1, 0, 0, 0, 0, 0}};
    PSIAREA colour{100, 1000, 120, 1010, {0, 1, 0, 0, 0, 0}};
    PSIRegisterObject(written, &black, &dc, &page);
    PSIRegisterObject(written, &colour, &dc, &page);

    SpoolFile* front = nullptr;
    ASSERT_EQ(SFCreateFrontEndSpoolFile(&dc, &front, 0), 0);
    const std::u16string name = SFGetSpoolFileName(front);
    // 2400 / 8 is 300 cells, or 37.5 bytes rounded up to 38; 3115 / 8 is rounded up to 390 rows.
    // Six such maps take 88920 bytes, and the 10 bytes ahead of them make 88930.
    DWORD bytes = 0;
    ASSERT_EQ(PSISpoolPSInfo(written, &dc, front, &bytes), 0);
    // Letter printable 2400 x 3115 in 8-pixel cells: 38 row bytes x 390 rows per map.
    EXPECT_EQ(bytes, 2u + 4 + 4 + 6 * 38 * 390);
    SFDestroySpoolFileObject(front);

    SpoolFile* back = nullptr;
    ASSERT_EQ(SFCreateBackEndSpoolFile(&back, name.c_str()), 0);
    PageScanInfo* read = nullptr;
    PSICreate(&dc, &page, &read);
    DWORD readBytes = 0;
    ASSERT_EQ(PSIUnspoolPSInfo(read, &dc, &page, back, &readBytes), 0);
    EXPECT_EQ(readBytes, bytes);
    EXPECT_EQ(PSIIsColorOnPage(read), 1u);
    EXPECT_EQ(PSIIsMonochromePage(read), 0u);
    // Reaches down to 50, so it meets the black area but stops well short of the coloured one.
    PSIAREA probe{0, 0, 2399, 50, {}};
    PSIGetAreaInfo(read, &probe, &dc, &page);
    EXPECT_EQ(probe.dwClass[0], 1u);
    EXPECT_EQ(probe.dwClass[1], 0u);
    SFDestroySpoolFileObject(back);
    PSIDestroy(&dc, written);
    PSIDestroy(&dc, read);
}

// A spool file holding one page-scan form, damaged in the given way, read into a fresh map.
int32_t UnspoolDamaged(const std::vector<BYTE>& bytes)
{
    const fs::path path = qx::MachineRoot() / "damaged.spf";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DeviceContext dc{};
    PUBLICPAGEDATA page = LetterPage();
    SpoolFile* sf = nullptr;
    const std::u16string name = Wide(path.string());
    EXPECT_EQ(SFCreateBackEndSpoolFile(&sf, name.c_str()), 0);
    PageScanInfo* psi = nullptr;
    PSICreate(&dc, &page, &psi);
    // Registered before the form is read, so that a refused form which had already altered the map
    // would show up as a lost mark.
    PSIAREA mark{0, 0, 7, 7, {1, 0, 0, 0, 0, 0}};
    PSIRegisterObject(psi, &mark, &dc, &page);
    DWORD read = 0;
    const int32_t status = PSIUnspoolPSInfo(psi, &dc, &page, sf, &read);
    // A refused form leaves the map as it was.
    PSIAREA probe{0, 0, 7, 7, {}};
    PSIGetAreaInfo(psi, &probe, &dc, &page);
    // An accepted form may replace the map, so the mark is checked only after a refusal.
    if (status < 0) {
        EXPECT_EQ(probe.dwClass[0], 1u);
    }
    PSIDestroy(&dc, psi);
    SFDestroySpoolFileObject(sf);
    return status;
}

TEST(SpoolFile, DamagedPageScanFormsAreRefused)
{
    // Ten leading bytes followed by six empty maps of 38 x 390 bytes, the same layout size as in
    // the test above. It must be accepted, or the refusals below would prove nothing.
    std::vector<BYTE> good = {3, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    good.resize(10 + 6 * 38 * 390, 0);
    EXPECT_EQ(UnspoolDamaged(good), 0);

    // One missing byte at the very end is enough to refuse the form.
    std::vector<BYTE> truncated(good.begin(), good.end() - 1);
    EXPECT_EQ(UnspoolDamaged(truncated), kSFShortRead);
    std::vector<BYTE> badShift = good;
    // Values on both sides of the good 3 are tried, with the length left right, so the refusal
    // comes from the value and not from a short read.
    badShift[0] = 2;
    EXPECT_EQ(UnspoolDamaged(badShift), kPSIMapsUnavailable);
    badShift[0] = 16;
    EXPECT_EQ(UnspoolDamaged(badShift), kPSIMapsUnavailable);
    std::vector<BYTE> badSummary = good;
    badSummary[2] = 9;
    EXPECT_EQ(UnspoolDamaged(badSummary), kPSIMapsUnavailable);
    EXPECT_EQ(UnspoolDamaged({}), kSFShortRead);
}

} // namespace
} // namespace qx::engine::test
