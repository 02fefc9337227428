// The device context: DCCreate over job records, binding and destruction, and its image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/c32/percis.h"
#include "common/csmemcollection.h"
#include "engine/dc_devmode.h"
#include "engine/dc_image_fields.h"
#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/vp_registry.h"

namespace qx::engine::test {
namespace {

constexpr char16_t kPrinter[] = u"DC QX7";
// The QX7's user-interface flags with an empty store: sharpening (0x1000 flag), no dry-time
// switch stored, no duplex-dialog switch stored.
constexpr DWORD kQx7DefaultOptions = 0x00800000 | 0x00040000 | 0x20000000;

class DeviceContextTest : public testing::Test {
protected:
    // The printer is installed once for the whole suite, while each test opens its own
    // CSPerPrinter.
    static void SetUpTestSuite() { InstallPrinter(kPrinter, kQx7Model); }
    void SetUp() override { printer_ = OpenPrinter(kPrinter); }
    // Also runs after tests that destroyed the record themselves or never filled it; the null
    // pointers make that harmless.
    void TearDown() override { DCDestroy(&dc_, 1); }

    // By default the record is bound through direct capabilities, so pVirtualPrinter stays null
    // until a test calls DCGetVP.
    int32_t Create(const JobRecord& job, DWORD flags = kDCCreateNew | kDCCreateDirectCapabilities)
    {
        return DCCreate(flags, kDCFinishReturn, &dc_, printer_.get(), job.At239(), &job.fields, job.At224());
    }

    std::unique_ptr<CSPerPrinter> printer_;
    DeviceContext dc_{};
};

// The edit function changes a plain job; the members after it are the values expected in the
// record.
struct JobCase {
    const char* name;
    void (*edit)(JobRecord&);
    WORD duplex;
    DWORD spoolMode;
    WORD jobFlags;
    DWORD flags;
    WORD paperSize;
};

// Set takes DEVMODE offsets: 252 is the layout word, 934 the duplex request. Landscape turns a
// request of 2 into 3, and two pages per sheet turn it back to 2. In the flags, 0x0200 is the
// jumbo bit, on by default and removed by the fix bit at 851, and 0x2000 marks collation.
// Collation alone does not spool: it takes two copies to give spool mode 1 and job flag 1.
const JobCase kJobCases[] = {
    {"simplex", [](JobRecord&) {}, 1, 0, 0x0000, 0x0200, 1},
    {"landscape long-edge request binds short edge",
     [](JobRecord& j) { j.Set<WORD>(934, 2).fields.wOrientation = 2; }, 3, 1, 0x0000, 0x0200, 1},
    {"portrait short-edge request", [](JobRecord& j) { j.Set<WORD>(934, 3); }, 3, 1, 0x0000, 0x0200, 1},
    {"two per sheet turns the binding back",
     [](JobRecord& j) { j.Set<WORD>(934, 2).Set<WORD>(252, 16).Set<BYTE>(256, 1).fields.wOrientation = 2; }, 2, 1,
     0x0000, 0x0200, 1},
    {"collated copies spool", [](JobRecord& j) { j.fields.wCollate = 1, j.fields.wCopies = 2; }, 1, 1, 0x0001,
     0x2200, 1},
    {"one collated copy does not", [](JobRecord& j) { j.fields.wCollate = 1; }, 1, 0, 0x0000, 0x2200, 1},
    {"banner spools", [](JobRecord& j) { j.Set<WORD>(252, 4); }, 1, 1, 0x0000, 0x0200, 1},
    {"booklet of A5 prints on A4", [](JobRecord& j) { j.Set<WORD>(252, 32).fields.wPaperSize = 11; }, 2, 1, 0x0001,
     0x0200, 9},
    {"application fix turns jumbo off", [](JobRecord& j) { j.Set<DWORD>(851, 0x1); }, 1, 0, 0x0000, 0x0000, 1},
    {"page flag byte gives job flag 4", [](JobRecord& j) { j.Set<BYTE>(228, 0x0C | 0x02); }, 1, 0, 0x0004, 0x0200,
     1},
    {"four per sheet drops equal margins", [](JobRecord& j) { j.Set<WORD>(252, 16).Set<BYTE>(256, 2).Set<WORD>(254, 0x4000); },
     1, 0, 0x0000, 0x0200, 1},
    {"spool flag asked stays", [](JobRecord& j) { j.Set<WORD>(254, 0x0001); }, 1, 1, 0x0001, 0x0200, 1},
};

TEST_F(DeviceContextTest, CreateTakesTheJobAndDestroyReleasesEverything)
{
    for (const JobCase& c : kJobCases) {
        SCOPED_TRACE(c.name);
        JobRecord job = PlainJob();
        c.edit(job);
        // The previous round ended with DCDestroy, so overwriting the record loses nothing.
        dc_ = DeviceContext{};
        ASSERT_EQ(Create(job), 0);
        EXPECT_EQ(dc_.wValid, 1);
        EXPECT_EQ(dc_.wSize, kDeviceContextSize);
        EXPECT_EQ(dc_.wDuplex, c.duplex);
        EXPECT_EQ(dc_.dwSpoolMode, c.spoolMode);
        EXPECT_EQ(JobFlags(dc_), c.jobFlags);
        EXPECT_EQ(dc_.dwFlags, c.flags);
        EXPECT_EQ(dc_.wPaperSize, c.paperSize);
        // The same for each case, since options come from the store and the model and not from the
        // job.
        EXPECT_EQ(dc_.dwOptions, kQx7DefaultOptions);
        EXPECT_EQ(dc_.dwCancelSelector, 0u);
        EXPECT_NE(dc_.pCapabilities, nullptr);
        // Direct capabilities give a capabilities pointer without binding a virtual printer.
        EXPECT_EQ(dc_.pVirtualPrinter, nullptr);
        EXPECT_NE(dc_.pPrinter, nullptr);
        EXPECT_NE(dc_.pMemBitmaps, nullptr);

        ASSERT_EQ(DCDestroy(&dc_, 1), 0);
        EXPECT_EQ(dc_.pPrinter, nullptr);
        EXPECT_EQ(dc_.pMemA, nullptr);
        EXPECT_EQ(dc_.pMemB, nullptr);
        EXPECT_EQ(dc_.pMemC, nullptr);
        // No bitmap was allocated from it, so this collection goes with the others.
        EXPECT_EQ(dc_.pMemBitmaps, nullptr);
        EXPECT_EQ(dc_.pCapabilities, nullptr);
    }
}

// Changes the per-machine store, creates a job and checks the option word, then restarts the same
// record to see what carries over.
TEST_F(DeviceContextTest, MachineSwitchesShapeTheOptions)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    ASSERT_EQ(error, PerPrinterOK);
    // 2 selects the preview, and a PrtResume of 0 gives 60000 in place of 60.
    store.StoreWord(u"Options", 2);
    store.StoreWord(u"PrtResume", 0);
    store.StoreWord(u"NDryTime", 1);
    store.StoreWord(u"NBidi", 1);
    store.StoreWord(u"ThickenLine", 1);

    ASSERT_EQ(Create(PlainJob()), 0);
    // NDryTime at 1 removes the no-dry-time bit and NBidi adds its own; sharpening and the duplex
    // dialog remain from the defaults.
    EXPECT_EQ(dc_.dwOptions, DWORD{kDCOptionPreview | 60000 | kDCOptionBidi | kDCOptionSharpenOn | kDCOptionDuplexDialog});
    EXPECT_EQ(dc_.dwFlags, kDCFlagJumboTechnology | kDCFlagThickenLine);
    // A fresh job does not spool for the preview yet; a restart with the preview bit does.
    EXPECT_EQ(dc_.dwSpoolMode, 0u);
    CSMemCollection* const collection = dc_.pMemA;
    // The first pass set the preview bit only after the job settings had run. The restart keeps
    // dwOptions, so this time the job settings find the bit.
    ASSERT_EQ(Create(PlainJob(), kDCCreateRestart | kDCCreateDirectCapabilities), 0);
    EXPECT_EQ(dc_.dwSpoolMode, 1u);
    // The same collection shows that the restart returned before Bind.
    EXPECT_EQ(dc_.pMemA, collection);

    // The store outlives this test, and other tests expect the default options.
    for (const char16_t* name : {u"Options", u"PrtResume", u"NDryTime", u"NBidi", u"ThickenLine"})
        store.Delete(name);
}

TEST_F(DeviceContextTest, SizeQueryAndRefusedRequests)
{
    DeviceContext untouched{};
    untouched.wCopies = 7;
    // Null pointers and a finish value of 0 pass, because the size is answered before either is
    // checked.
    EXPECT_EQ(DCCreate(kDCCreateSizeQuery, 0, &untouched, nullptr, nullptr, nullptr, nullptr), 1591);
    EXPECT_EQ(untouched.wCopies, 7);
    EXPECT_EQ(untouched.wValid, 0);

    const JobRecord job = PlainJob();
    // Direct capabilities only modify a request; without new, rebuild or restart there is nothing
    // to do.
    EXPECT_EQ(DCCreate(kDCCreateDirectCapabilities, 1, &dc_, printer_.get(), job.At239(), &job.fields, job.At224()),
              -400);
    EXPECT_EQ(DCCreate(kDCCreateNew, 3, &dc_, printer_.get(), job.At239(), &job.fields, job.At224()), -401);
    // Still 0, so neither refusal got as far as resetting the record.
    EXPECT_EQ(dc_.wValid, 0);
    EXPECT_EQ(DCCreate(kDCCreateNew, 1, nullptr, printer_.get(), job.At239(), &job.fields, job.At224()), -4);
    // A null DEVMODE passes the checks in DCCreate and is refused in TakeJob, before any
    // collection is made.
    EXPECT_EQ(DCCreate(kDCCreateNew, 1, &dc_, printer_.get(), nullptr, &job.fields, job.At224()), -4);
    EXPECT_EQ(dc_.pMemA, nullptr);

    // Both calls are refused for their flags before the record is looked at.
    EXPECT_EQ(DCDestroy(&dc_, 0), -402);
    EXPECT_EQ(DCDestroy(&dc_, 2), -5);
}

TEST_F(DeviceContextTest, GetVPBindsOnceAndDestroyGivesItBack)
{
    // Bound through direct capabilities, so the first DCGetVP has real work to do and the second
    // must return the same pointer.
    ASSERT_EQ(Create(PlainJob()), 0);
    ASSERT_EQ(DCGetVP(&dc_), 0);
    VirtualPrinter* const vp = dc_.pVirtualPrinter;
    ASSERT_NE(vp, nullptr);
    EXPECT_NE(dc_.pCapabilities, nullptr);
    EXPECT_EQ(DCGetVP(&dc_), 0);
    EXPECT_EQ(dc_.pVirtualPrinter, vp);

    ASSERT_EQ(DCDestroy(&dc_, 1), 0);
    VirtualPrinter* found = nullptr;
    // The record held the only binding, so after its release the registry no longer knows the
    // printer.
    EXPECT_EQ(VPFindPointer(printer_.get(), &found), kVPNotRegistered);
}

// A bitmap that outlives its device context must still be able to free its memory.
TEST_F(DeviceContextTest, HeldBitmapsKeepTheirCollection)
{
    ASSERT_EQ(Create(PlainJob()), 0);
    BITMAP_OBJ band;
    int32_t status = 0;
    band.Create(&dc_, 64, 4, 1, 1, 0, &status, 0, 1);
    ASSERT_EQ(status, 0);
    CSMemCollection* const bitmaps = dc_.pMemBitmaps;

    ASSERT_EQ(DCDestroy(&dc_, 1), 0);
    // The band still counts as allocated, so DCDestroy passed this collection over and left the
    // pointer in place.
    EXPECT_EQ(dc_.pMemBitmaps, bitmaps);
    band.Free();
    EXPECT_EQ(bitmaps->GetAmountAllocated(), 0u);
    // The test now owns the collection. Clearing the pointer keeps TearDown from using it after
    // the delete.
    delete bitmaps;
    dc_.pMemBitmaps = nullptr;
}

// Writes a record to an image, reads it into a second record and rebuilds that one as a replay,
// then checks flags, values and cancelling.
TEST_F(DeviceContextTest, RebuiltRecordPollsTheReplayCancelWord)
{
    JobRecord job = PlainJob();
    job.fields.wCollate = 1;
    job.fields.wCopies = 3;
    ASSERT_EQ(Create(job), 0);
    // Neither of these bits may survive into the replay; the exact comparison of its flags below
    // would show them.
    dc_.dwFlags |= kDCFlagKeepBindings | 0x0004;
    std::vector<BYTE> image(kDeviceContextSize);
    ASSERT_EQ(DCWriteImage(&dc_, image.data(), kDeviceContextSize), 0);

    DeviceContext replay{};
    ASSERT_EQ(DCReadImage(image.data(), kDeviceContextSize, &replay), 0);
    // A rebuild needs no job pointers. Without the direct-capabilities flag it binds a virtual
    // printer at once.
    ASSERT_EQ(DCCreate(kDCCreateRebuild, kDCFinishClearSpare, &replay, printer_.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(replay.dwCancelSelector, 1u);
    // The collation bit comes from the image, while the jumbo bit 0x0200 is among those a rebuild
    // clears.
    EXPECT_EQ(replay.dwFlags, DWORD{kDCFlagCollated | kDCFlagRebuilt | kDCFlagRebuiltImage});
    EXPECT_EQ(replay.wCopies, 3);
    ASSERT_NE(replay.pVirtualPrinter, nullptr);

    EXPECT_EQ(JvxCheckCancel(&replay, 0, nullptr), 0);
    // The same check returned 0 just before, so the change in the answer comes from this call.
    ASSERT_EQ(JvxSetCancelState(printer_.get(), 1, 1), 0);
    EXPECT_EQ(JvxCheckCancel(&replay, 0, nullptr), kJobCancelled);
    ASSERT_EQ(DCDestroy(&replay, 1), 0);
    // Lets TearDown release the bindings of the first record, which the flag would otherwise keep.
    dc_.dwFlags &= ~kDCFlagKeepBindings;
}

// Marks every image byte a field covers.
class Coverage {
public:
    // A plain value fills its own size in the image.
    template <class T>
    void Value(DWORD offset, const T&)
    {
        Mark(offset, sizeof(T));
    }
    // A pointer takes four bytes in the image whatever its size in memory, so sizeof would be
    // wrong here on a 64-bit build.
    template <class T>
    void Pointer(DWORD offset, const T&)
    {
        Mark(offset, 4);
    }
    std::vector<int> counts = std::vector<int>(kDeviceContextSize, 0);

private:
    void Mark(DWORD offset, size_t size)
    {
        // at() throws for a field that reaches past the end, so such a field fails the test
        // instead of writing outside the vector.
        for (size_t i = 0; i < size; ++i)
            ++counts.at(offset + i);
    }
};

TEST(DeviceContextImage, FieldsCoverEveryByteOnce)
{
    Coverage coverage;
    const DeviceContext dc{};
    VisitDeviceContextImage(coverage, dc);
    // A count of 0 means a gap between fields and 2 an overlap; either would break the fixed
    // layout.
    for (DWORD i = 0; i < kDeviceContextSize; ++i)
        ASSERT_EQ(coverage.counts[i], 1) << "image byte " << i;
}

// A record with recognisable values. Its printer and handle are made-up addresses, so it must
// never be passed to DCDestroy.
DeviceContext SampleRecord()
{
    DeviceContext dc{};
    dc.wValid = 1;
    dc.wSize = kDeviceContextSize;
    dc.wDuplex = 2;
    dc.dwOptions = 0x12345678;
    dc.wJobPaperSize = 9;
    dc.dwFlags = 0x2000;
    // Nine characters and the terminator make the ten bytes.
    std::memcpy(dc.szJobId, "PC-7 1234", 10);
    // The DEVMODE copy starts at offset 239, so the layout word at 252 is found at index 13.
    dc.abDevmode[252 - 239] = 16;
    dc.pPrinter = reinterpret_cast<CSPerPrinter*>(0x1234);
    dc.hGlobalB = reinterpret_cast<HGLOBAL>(0x5678);
    return dc;
}

TEST(DeviceContextImage, RoundTripKeepsValuesAndDropsPointers)
{
    const DeviceContext dc = SampleRecord();
    // Filled with 0xEE so that a zero found later was written and not just left over.
    std::vector<BYTE> image(kDeviceContextSize, 0xEE);
    ASSERT_EQ(DCWriteImage(&dc, image.data(), kDeviceContextSize), 0);
    // Low byte first: 1591 is 0x0637, stored as 0x37 and 0x06.
    EXPECT_EQ(image[6] | image[7] << 8, 1591);
    // The lowest byte of dwOptions, 0x12345678, comes first.
    EXPECT_EQ(image[1461], 0x78);
    EXPECT_EQ(image[699], 16);
    // Pointers mean nothing to another process, so their four bytes are written as zero.
    for (DWORD pointerAt : {8u, 1575u})
        EXPECT_EQ(image[pointerAt] | image[pointerAt + 1] | image[pointerAt + 2] | image[pointerAt + 3], 0);

    DeviceContext back{};
    ASSERT_EQ(DCReadImage(image.data(), kDeviceContextSize, &back), 0);
    EXPECT_EQ(back.dwOptions, dc.dwOptions);
    EXPECT_EQ(back.wJobPaperSize, 9);
    EXPECT_STREQ(back.szJobId, "PC-7 1234");
    EXPECT_EQ(back.pPrinter, nullptr);
    EXPECT_EQ(back.hGlobalB, nullptr);
}

// Each case spoils one byte of a good image, so a refusal can be traced to that field. Changing
// the size tag's low byte to 0x36 makes it 1590.
TEST(DeviceContextImage, InconsistentImagesAreRefused)
{
    const struct {
        const char* name;
        size_t offset;
        BYTE value;
    } kDamage[] = {
        {"size tag", 6, 0x36}, {"valid word", 0, 0}, {"duplex", 1389, 7}, {"cancel selector", 156, 2},
    };
    const DeviceContext dc = SampleRecord();
    for (const auto& damage : kDamage) {
        SCOPED_TRACE(damage.name);
        std::vector<BYTE> image(kDeviceContextSize);
        DCWriteImage(&dc, image.data(), kDeviceContextSize);
        image[damage.offset] = damage.value;
        DeviceContext back{};
        // A value left from earlier use; it must read 0 afterwards, because a refused image clears
        // the record as well.
        back.wCopies = 5;
        EXPECT_EQ(DCReadImage(image.data(), kDeviceContextSize, &back), -4);
        EXPECT_EQ(back.wCopies, 0);
    }
    std::vector<BYTE> image(kDeviceContextSize);
    DCWriteImage(&dc, image.data(), kDeviceContextSize);
    // Fills all 128 bytes of the name, so no terminator is left within the field.
    std::memset(image.data() + 12, 'x', 128); // a document name without its terminator
    DeviceContext back{};
    EXPECT_EQ(DCReadImage(image.data(), kDeviceContextSize, &back), -4);
    EXPECT_EQ(DCReadImage(image.data(), kDeviceContextSize - 1, &back), -4);
}

} // namespace
} // namespace qx::engine::test
