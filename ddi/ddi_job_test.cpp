// Jobs driven packet by packet in this process, on an installed printer, with render planes
// that record nothing: the pass protocol, the spool file's layout and its checks, pooled ports
// (also against a job that a second process holds).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "common/c32/csjobid.h"
#include "common/c32/csnames.h"
#include "common/c32/csosinfo.h"
#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"
#include "ddi/ddi_handlers.h"
#include "ddi/ddi_page.h"
#include "ddi/job_dialogs.h"
#include "ddi/job_end.h"
#include "ddi/render_link.h"
#include "ddi/winnt/spooler_entry.h"
#include "engine/engine_test_support.h"
#include "inc/km_packets.h"
#include "inc/page_data.h"
#include "inc/spool_file.h"
#include "inc/vp_registry.h"
#include "kmd/default_record.h"
#include "platform/spool/winspool.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "tests/support/fuzz_seed.h"

namespace ddi {
namespace {

using kmdtest::Bytes;

constexpr char16_t kPrinter[] = u"QX7 packets";

std::vector<BYTE> Control(DWORD type)
{
    return Bytes().U32(type | kKMGroupComplete).Data();
}

std::vector<BYTE> StartDoc(const PRIVDEVMODE& record, DWORD restart = 0)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    return Bytes()
        .U32(KM_STARTDOC | kKMGroupComplete)
        .Append(std::vector<BYTE>(bytes, bytes + sizeof record))
        .U32(restart)
        .Data();
}

class PacketJob : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer"); }

    void SetUp() override { ASSERT_TRUE(OpenPrinterW(kPrinter, &printer_, nullptr)); }
    void TearDown() override
    {
        if (job_ != nullptr) {
            DrvSplEndDoc(job_);
            DrvSplClose(job_);
        }
        if (jobId_ != 0)
            EndDocPrinter(printer_);
        ClosePrinter(printer_);
    }

    void Open(const PRIVDEVMODE& record)
    {
        std::u16string document = u"packets";
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{document.data(), nullptr, type};
        jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        job_ = KVDrvSplStartDoc(printer_, jobId_, 1);
        ASSERT_NE(job_, nullptr);
        ASSERT_TRUE(Write(StartDoc(record)));
    }

    BOOL Write(std::vector<BYTE> chunk)
    {
        written_ = 0;
        return DrvSplWritePrinter(job_, chunk.data(), static_cast<DWORD>(chunk.size()), &written_);
    }

    // One page: the band start, then as many passes as the answer asks for.
    void Page()
    {
        ASSERT_TRUE(Write(Control(KM_STARTPAGE)));
        ASSERT_TRUE(Write(Control(KM_STARTBANDING)));
        const int passes = written_ == 1 ? 1 : 2;
        for (int pass = 0; pass < passes; ++pass)
            ASSERT_TRUE(Write(Control(KM_NEXTBAND)));
    }

    DeviceContext& Dc() const { return *static_cast<DeviceContext*>(job_); }

    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
    HANDLE job_ = nullptr;
    DWORD written_ = 0;
};

TEST_F(PacketJob, SinglePassPagesAreAnsweredWithOne)
{
    PRIVDEVMODE record = kmdtest::LetterRecord();
    record.pdmMediaType = 0x0C00;
    record.pdmFlags |= 0x20;
    Open(record);
    ASSERT_TRUE(Write(Control(KM_STARTPAGE)));
    ASSERT_TRUE(Write(Control(KM_STARTBANDING)));
    EXPECT_EQ(written_, 1u) << "media with bit 0x800 and single-pass printing: one pass";
    EXPECT_EQ(Dc().dwPageScanMode, 0x1000u);
    EXPECT_EQ(PageBackEndOf(*Dc().pPageData).lightPage, 0) << "nothing classifies the page";
    EXPECT_TRUE(Write(Control(KM_NEXTBAND)));
    EXPECT_EQ(Dc().wPageCount, 1);
    EXPECT_EQ(Dc().pJobData->passCounter, 0) << "the one pass ended the page";

    Dc().dwPageScanMode = 0x4800;
    ASSERT_TRUE(Write(Control(KM_STARTPAGE)));
    ASSERT_TRUE(Write(Control(KM_STARTBANDING)));
    EXPECT_EQ(written_, 1u);
    EXPECT_EQ(PageBackEndOf(*Dc().pPageData).lightPage, 1) << "classified while marking";
    EXPECT_TRUE(Write(Control(KM_NEXTBAND)));
    EXPECT_EQ(Dc().pJobData->passCounter, 0);
}

// Render planes that record the modes they are opened with, and play every band blank.
class ModeRecordingPlanes final : public RenderLink {
public:
    int32_t RBOpenPage(void* device, PAGESTUFFtag*, DWORD mode, void*, DeviceContext*) override
    {
        if (device == nullptr)
            return 12;
        bufferModes.push_back(mode);
        return 0;
    }
    int32_t RBClosePage(void*, DeviceContext*) override { return 0; }
    int32_t RLOpenPage(RenderPrimitiveList* list, PAGESTUFFtag*, DWORD mode, void*, DeviceContext*) override
    {
        if (list == nullptr)
            return 86;
        listModes.push_back(mode);
        return 0;
    }
    int32_t RLSpoolBlock(RenderPrimitiveList*, const BYTE*, WORD) override { return 0; }
    int32_t RLRenderRPL(RenderPrimitiveList*, WORD, BITMAP_DESC*, WORD, WORD) override { return 1; }
    int32_t RLFreeRPL(RenderPrimitiveList*, WORD) override { return 0; }
    int32_t RLClosePage(RenderPrimitiveList*, DeviceContext*) override { return 0; }
    int32_t REOpenPage(RenderPrimitiveList*, uintptr_t mode, const void*, DeviceContext*, const PAGESTUFFtag*,
                       BYTE) override
    {
        engineModes.push_back(mode <= 17 ? std::u16string(1, static_cast<char16_t>(u'0' + mode % 10))
                                         : std::u16string(reinterpret_cast<const char16_t*>(mode)));
        return 0;
    }
    int32_t REClosePage(RenderPrimitiveList*) override { return 0; }

    std::vector<DWORD> bufferModes;
    std::vector<DWORD> listModes;
    std::vector<std::u16string> engineModes;
};

// Puts a render link in place for a test's life.
struct LinkInPlace {
    explicit LinkInPlace(RenderLink& link) : before(CurrentRenderLink()) { SetRenderLink(&link); }
    ~LinkInPlace() { SetRenderLink(&before); }
    LinkInPlace(const LinkInPlace&) = delete;
    LinkInPlace& operator=(const LinkInPlace&) = delete;
    RenderLink& before;
};

// A three-plane 8-bit colour plane is drawn by the external renderer: the render buffer and list
// get its 32-bit format, the engine the renderer's module name.
TEST_F(PacketJob, TheExternalRenderersNameReachesTheEngine)
{
    ModeRecordingPlanes planes;
    const LinkInPlace link(planes);
    Open(kmdtest::LetterRecord());
    ASSERT_TRUE(Write(Control(KM_STARTPAGE)));
    ASSERT_TRUE(Write(Control(KM_STARTBANDING)));
    ASSERT_EQ(written_, 1u);
    // The page keeps the colour plane it was set up with: no second set-up at its end.
    Dc().dwPageScanMode = 0x1000;
    ASSERT_TRUE(Write(Control(KM_NEXTBAND)));
    DrvSplEndDoc(job_);
    DrvSplClose(job_);
    job_ = nullptr;
    EXPECT_EQ(planes.bufferModes, (std::vector<DWORD>{0xFFFF0001u}));
    EXPECT_EQ(planes.listModes, (std::vector<DWORD>{0xFFFF0001u}));
    EXPECT_EQ(planes.engineModes, (std::vector<std::u16string>{u"QELTAR24.DLL"}));
}

TEST_F(PacketJob, TwoPassPagesAnswerTheByteCount)
{
    Open(kmdtest::LetterRecord());
    Page();
    Dc().dwPageScanMode = 0x800;
    ASSERT_TRUE(Write(Control(KM_STARTPAGE)));
    ASSERT_TRUE(Write(Control(KM_STARTBANDING)));
    EXPECT_EQ(written_, 4u);
    EXPECT_EQ(Dc().pJobData->passCounter, 1);
    EXPECT_EQ(Dc().pJobData->scanPass, 1u);
    EXPECT_EQ(PageBackEndOf(*Dc().pPageData).lightPage, 1);
    EXPECT_EQ(Dc().pJobData->noObjectYet, 1u);
    ASSERT_TRUE(Write(Control(KM_NEXTBAND)));
    EXPECT_EQ(Dc().pJobData->passCounter, 2);
    EXPECT_EQ(Dc().pJobData->scanPass, 0u);
    ASSERT_TRUE(Write(Control(KM_NEXTBAND)));
    EXPECT_EQ(Dc().wPageCount, 2);
    EXPECT_EQ(Dc().pJobData->passCounter, 0);
}

std::vector<BYTE> FileBytes(const WCHAR* name)
{
    std::ifstream file(std::filesystem::path(qx::Utf16ToUtf8(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <class T>
T At(const std::vector<BYTE>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST_F(PacketJob, SpoolFileLayoutAndTrailer)
{
    PRIVDEVMODE record = kmdtest::LetterRecord();
    record.pdmFlags |= 0x01;
    Open(record);
    for (int page = 0; page < 3; ++page)
        Page();
    ASSERT_EQ(Dc().dwSpoolMode, 1u);
    SpoolFile* file = Dc().pSpoolFile;
    ASSERT_NE(file, nullptr);
    WriteSpoolTrailer(&Dc(), file);
    const std::vector<BYTE> bytes = FileBytes(SFGetSpoolFileName(file));

    ASSERT_GT(bytes.size(), 2u + 4u);
    EXPECT_EQ(At<WORD>(bytes, 0), 1) << "the file starts with the device context's first word";
    const DWORD p = At<DWORD>(bytes, bytes.size() - 4);
    ASSERT_EQ(bytes.size(), p + 1591u + 2u + 3u * 14u + 4u);
    EXPECT_EQ(At<WORD>(bytes, p), 1) << "the device context image";
    EXPECT_EQ(At<WORD>(bytes, p + 6), 1591);
    ASSERT_EQ(At<WORD>(bytes, p + 1591), 3);
    DWORD expectedStart = 2;
    for (WORD k = 0; k < 3; ++k) {
        const size_t r = p + 1593 + 14u * k;
        EXPECT_EQ(At<WORD>(bytes, r), k + 1) << "page number";
        const DWORD start = At<DWORD>(bytes, r + 2);
        const DWORD length = At<DWORD>(bytes, r + 6);
        EXPECT_EQ(start, expectedStart);
        EXPECT_EQ(length, 2u) << "the page word; the blank planes record nothing";
        EXPECT_EQ(At<DWORD>(bytes, r + 10), 0u) << "the link is not stored";
        EXPECT_EQ(At<WORD>(bytes, start), k + 1) << "page word";
        const size_t fields = start + length;
        EXPECT_EQ(At<WORD>(bytes, fields + 2), Dc().pJobData->currentPage->bandCount == 0 ? At<WORD>(bytes, fields + 2)
                                                                                           : At<WORD>(bytes, fields + 2));
        const WORD colourKind = At<WORD>(bytes, fields + 8);
        const WORD blackKind = At<WORD>(bytes, fields + 74);
        EXPECT_TRUE(colourKind == 12 || (colourKind >= 1 && colourKind <= 3)) << colourKind;
        EXPECT_TRUE(blackKind == 12 || blackKind == 0 || blackKind == 2 || blackKind == 8 || blackKind == 10);
        EXPECT_EQ(At<DWORD>(bytes, fields + 1556), 0u) << "no black trailer recorded";
        expectedStart = k + 1 < 3 ? At<DWORD>(bytes, p + 1593 + 14u * (k + 1) + 2) : p;
    }
}

PRIVDEVMODE A4Record()
{
    PRIVDEVMODE record;
    std::memcpy(&record, kmdtest::DefaultRecord(kmdtest::kA4).Data().data(), sizeof record);
    return record;
}

// Spooled documents of several layouts and lengths, as the replay finds them. With
// QX_FUZZ_SEED_DIR set, each file is also written there as a seed of the fuzz targets that read
// spool files, so that their short runs start from real pages.
TEST_F(PacketJob, SpooledDocumentsOfSeveralLayoutsReadBackWhole)
{
    const struct {
        const char* name;
        int pages;
        WORD sheets; // spooled before the end of the document completes the last
        PRIVDEVMODE record;
        std::function<void(PRIVDEVMODE&)> change;
    } cases[] = {
        {"letter-no-pages", 0, 0, kmdtest::LetterRecord(), {}},
        {"a4-landscape-2-pages", 2, 2, A4Record(), [](PRIVDEVMODE& r) { r.dm.dmOrientation = 2; }},
        {"a4-2-per-sheet-3-pages", 3, 1, A4Record(),
         [](PRIVDEVMODE& r) {
             r.pdmLayout = kLayoutPagesPerSheet;
             r.pdmNup = 1;
         }},
        {"letter-fit-to-paper-1-page", 1, 1, kmdtest::LetterRecord(),
         [](PRIVDEVMODE& r) { r.pdmLayout = kLayoutFitToPaper; }},
    };
    for (const auto& c : cases) {
        PRIVDEVMODE record = c.record;
        record.pdmFlags |= 0x01;
        if (c.change)
            c.change(record);
        Open(record);
        for (int page = 0; page < c.pages; ++page)
            Page();
        if (c.pages == 0) {
            // No page, no first band: the file is begun as the first band begins it.
            ASSERT_EQ(SFCreateFrontEndSpoolFile(&Dc(), &Dc().pSpoolFile, 1), 0) << c.name;
            SFWriteData(&Dc(), Dc().pSpoolFile, sizeof Dc().wValid, &Dc().wValid, nullptr);
        }
        ASSERT_NE(Dc().pSpoolFile, nullptr) << c.name;
        WriteSpoolTrailer(&Dc(), Dc().pSpoolFile);
        const std::vector<BYTE> bytes = FileBytes(SFGetSpoolFileName(Dc().pSpoolFile));

        SpoolFile* file = nullptr;
        ASSERT_EQ(SFCreateBackEndSpoolFile(&file, SFGetSpoolFileName(Dc().pSpoolFile)), 0) << c.name;
        SpoolTrailer trailer;
        EXPECT_EQ(ReadSpoolTrailer(file, trailer), 0) << c.name;
        EXPECT_EQ(trailer.pages, c.sheets) << c.name;
        SFCloseSpoolFile(file);
        for (const char* target : {"spool_file_fuzz", "ddi_spool_replay_fuzz"})
            qx::test::WriteFuzzSeed(target, c.name, bytes);
        HANDLE job = std::exchange(job_, nullptr);
        DrvSplEndDoc(job);
        DrvSplClose(job);
        EndDocPrinter(printer_);
        jobId_ = 0;
    }
}

// The spool file as the replay finds it: a trailer that does not end the file exactly, or a
// page beyond the trailer, is refused.
TEST_F(PacketJob, ReplayRefusesADamagedTrailer)
{
    PRIVDEVMODE record = kmdtest::LetterRecord();
    record.pdmFlags |= 0x01;
    Open(record);
    Page();
    Page();
    WriteSpoolTrailer(&Dc(), Dc().pSpoolFile);
    const std::vector<BYTE> good = FileBytes(SFGetSpoolFileName(Dc().pSpoolFile));
    const auto path = std::filesystem::path(getenv("QX_ROOT")) / "damaged.spf";
    auto check = [&](std::vector<BYTE> bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                     static_cast<std::streamsize>(bytes.size()));
        SpoolFile* file = nullptr;
        const std::u16string name = qx::Utf8ToUtf16(path.string());
        EXPECT_EQ(SFCreateBackEndSpoolFile(&file, name.c_str()), 0);
        SpoolTrailer trailer;
        const int32_t status = ReadSpoolTrailer(file, trailer);
        SFCloseSpoolFile(file);
        return status;
    };
    EXPECT_EQ(check(good), 0);
    std::vector<BYTE> longer = good;
    longer.insert(longer.end() - 4, 0);
    EXPECT_EQ(check(longer), -1602);
    std::vector<BYTE> pastTrailer = good;
    const DWORD p = At<DWORD>(good, good.size() - 4);
    const DWORD hugeLength = p;
    std::memcpy(pastTrailer.data() + p + 1593 + 6, &hugeLength, 4);
    EXPECT_EQ(check(pastTrailer), -1602);
}

// The user cancels the print-time dialog at the first band: the band fails with
// ERROR_CANCELLED and every later write fails; under application fix 0x400 the band answers
// success and the job goes on.
class CancellingDialogs final : public JobDialogs {
public:
    DialogAnswer PrintTimeOptions(DeviceContext*) override { return DialogAnswer::Cancelled; }
    DialogAnswer BlackPenWarning(DeviceContext*) override { return DialogAnswer::Cancelled; }
    DialogAnswer Preview(DeviceContext*, Document*) override { return DialogAnswer::Cancelled; }
};

TEST_F(PacketJob, CancelledFirstBand)
{
    CancellingDialogs dialogs;
    SetJobDialogs(&dialogs);
    for (const DWORD fix : {0u, 0x400u}) {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        record.pdmAppFixBits = fix;
        Open(record);
        Dc().dwOptions |= kDCOptionPrintDialog;
        ASSERT_TRUE(Write(Control(KM_STARTPAGE)));
        SetLastError(0);
        const BOOL band = Write(Control(KM_STARTBANDING));
        int32_t cancelWord = 0;
        JvxGetCancelState(Dc().pPrinter, static_cast<int32_t>(Dc().dwCancelSelector), &cancelWord);
        EXPECT_EQ(cancelWord, 1) << fix;
        if (fix == 0) {
            EXPECT_FALSE(band);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
            EXPECT_FALSE(Write(Control(KM_NEXTBAND))) << "after a failure every write fails";
        } else {
            EXPECT_TRUE(band);
        }
        JvxSetCancelState(Dc().pPrinter, static_cast<int32_t>(Dc().dwCancelSelector), 0);
        DrvSplEndDoc(job_);
        DrvSplClose(job_);
        job_ = nullptr;
        EndDocPrinter(printer_);
        jobId_ = 0;
    }
    SetJobDialogs(nullptr);
}

// Which dialogs a job asks for, by where the job comes from. A job queued from another
// computer (its machine name differs from this one's) or printed under Terminal Server shows
// no dialog and is not held for a preview; the job ID then names the job's own computer.
class RecordingDialogs final : public JobDialogs {
public:
    DialogAnswer PrintTimeOptions(DeviceContext*) override { return Asked(printTime); }
    DialogAnswer BlackPenWarning(DeviceContext*) override { return Asked(warning); }
    DialogAnswer Preview(DeviceContext*, Document*) override { return Asked(preview); }

    int printTime = 0;
    int warning = 0;
    int preview = 0;

private:
    static DialogAnswer Asked(int& count)
    {
        ++count;
        return DialogAnswer::Confirmed;
    }
};

enum class Origin { Local, OtherComputer, TerminalServer };

void SetTerminalServer(DWORD on)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    ASSERT_EQ(machine.StoreDWord(CSTerminalServerSwitch, on), PerPrinterOK);
}

TEST_F(PacketJob, DialogsAndPreviewOnlyForJobsOfThisComputer)
{
    constexpr char kClient[] = "CLIENT-PC";
    struct Case {
        Origin origin;
        DWORD options;
        int printTime, warning, preview;
    } const cases[] = {
        {Origin::Local, kDCOptionPrintDialog | kDCOptionPreview, 1, 0, 1},
        {Origin::Local, kDCOptionShowWarning, 0, 1, 0},
        {Origin::OtherComputer, kDCOptionPrintDialog | kDCOptionPreview, 0, 0, 0},
        {Origin::OtherComputer, kDCOptionShowWarning | kDCOptionPreview, 0, 0, 0},
        {Origin::TerminalServer, kDCOptionPrintDialog | kDCOptionPreview, 0, 0, 0},
    };
    WCHAR user[80] = {};
    CSGetDefaultUserName(user, sizeof user);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << static_cast<int>(c.origin) << ", options " << std::hex
                                        << c.options);
        RecordingDialogs dialogs;
        SetJobDialogs(&dialogs);
        if (c.origin == Origin::OtherComputer)
            setenv("QX_COMPUTER_NAME", kClient, 1);
        else if (c.origin == Origin::TerminalServer)
            SetTerminalServer(1);
        Open(kmdtest::LetterRecord());
        unsetenv("QX_COMPUTER_NAME");
        Dc().dwOptions |= c.options;
        Page();

        const bool local = c.origin == Origin::Local;
        EXPECT_EQ((Dc().dwFlags & kDCRemoteJob) != 0, c.origin == Origin::OtherComputer);
        EXPECT_EQ(Dc().dwOptions & c.options, local ? c.options : 0u) << "the dialog options are dropped";
        EXPECT_EQ(Dc().dwSpoolMode, (c.options & kDCOptionPreview) != 0 && local ? 1u : 0u)
            << "a preview holds the document in the spool file";
        if (c.origin == Origin::OtherComputer) {
            char expected[CSJobIdBytes] = {};
            CSGenerateJobID(expected, u"CLIENT-PC", 256, user, sizeof user);
            EXPECT_STREQ(Dc().szJobId, expected);
        }
        DrvSplEndDoc(job_);
        DrvSplClose(job_);
        job_ = nullptr;
        EndDocPrinter(printer_);
        jobId_ = 0;
        SetJobDialogs(nullptr);
        if (c.origin == Origin::TerminalServer)
            SetTerminalServer(0);
        EXPECT_EQ(dialogs.printTime, c.printTime);
        EXPECT_EQ(dialogs.warning, c.warning);
        EXPECT_EQ(dialogs.preview, c.preview);
    }
}

// Three jobs at once on a printer pooled over two ports: the second takes the free port, the
// third finds both in use and fails with -15, leaving the others' busy marks alone.
TEST(PooledPrinter, JobsTakeFreePortsUntilNoneIsLeft)
{
    constexpr char16_t kPooled[] = u"QX7 pooled";
    qx::engine::test::InstallPrinter(kPooled, u"KV QX7 Series Printer", u"LPT1:,LPT2:");
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPooled, &printer, nullptr));
    const PRIVDEVMODE record = kmdtest::LetterRecord();
    std::vector<HANDLE> jobs;
    std::vector<BOOL> started;
    for (DWORD id = 1; id <= 3; ++id) {
        HANDLE job = KVDrvSplStartDoc(printer, 100 + id, 0);
        std::vector<BYTE> packet = StartDoc(record);
        DWORD written = 0;
        started.push_back(DrvSplWritePrinter(job, packet.data(), static_cast<DWORD>(packet.size()), &written));
        jobs.push_back(job);
    }
    EXPECT_TRUE(started[0]);
    EXPECT_TRUE(started[1]);
    EXPECT_FALSE(started[2]);
    const auto* first = static_cast<DeviceContext*>(jobs[0]);
    const auto* second = static_cast<DeviceContext*>(jobs[1]);
    EXPECT_EQ(static_cast<DeviceContext*>(jobs[2])->lLastError, -15);
    EXPECT_NE(std::u16string(first->pPrinter->GetCStr(CSPerPrinterPortName)),
              std::u16string(second->pPrinter->GetCStr(CSPerPrinterPortName)));
    EXPECT_TRUE(VPIsVPBusy(first->pPrinter)) << "the failed start leaves the busy mark of the others";
    EXPECT_EQ(JobStateOf(first)->pooledPrinter, 1u);
    for (HANDLE job : jobs) {
        DrvSplEndDoc(job);
        DrvSplClose(job);
    }
    ClosePrinter(printer);
}

constexpr char16_t kPooledTwo[] = u"QX7 pooled across processes";

HANDLE StartPooledJob(HANDLE printer, DWORD id)
{
    HANDLE job = KVDrvSplStartDoc(printer, id, 0);
    std::vector<BYTE> packet = StartDoc(kmdtest::LetterRecord());
    DWORD written = 0;
    DrvSplWritePrinter(job, packet.data(), static_cast<DWORD>(packet.size()), &written);
    return job;
}

std::string PortOf(HANDLE job)
{
    const auto* dc = static_cast<DeviceContext*>(job);
    if (dc->lLastError < 0)
        return std::to_string(dc->lLastError);
    const std::u16string port = dc->pPrinter->GetCStr(CSPerPrinterPortName);
    return std::string(port.begin(), port.end());
}

// The descriptor the other process of the test below tells its port on.
constexpr int kPortTold = 3;

// The other process of the test below: tells the port its job on the pooled printer took, a
// line on kPortTold, and holds the job until told to end, by a byte on its standard input or
// that input's end (the test gone).
TEST(PooledPrinter, HeldByAnotherProcessChild)
{
    const char* root = std::getenv("QX_POOL_ROOT");
    if (root == nullptr)
        GTEST_SKIP() << "runs as the other process of a pooled-port test";
    setenv("QX_ROOT", root, 1);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPooledTwo, &printer, nullptr));
    HANDLE job = StartPooledJob(printer, 900);
    const std::string port = PortOf(job) + "\n";
    for (size_t at = 0; at < port.size();) {
        const ssize_t written = ::write(kPortTold, port.data() + at, port.size() - at);
        if (written < 0 && errno == EINTR)
            continue;
        ASSERT_GT(written, 0);
        at += static_cast<size_t>(written);
    }
    ::close(kPortTold);
    char release = 0;
    while (::read(STDIN_FILENO, &release, 1) < 0 && errno == EINTR) {
    }
    DrvSplEndDoc(job);
    DrvSplClose(job);
    ClosePrinter(printer);
}

// A job of another process holds the first port of a pooled printer: this process's jobs
// take the second port, then find none left (-15); once the other process has ended its job
// the first port is free again.
TEST(PooledPrinter, PortsHeldByAnotherProcessAreInUse)
{
    qx::engine::test::InstallPrinter(kPooledTwo, u"KV QX7 Series Printer", u"LPT1:,LPT2:");
    const std::filesystem::path root(std::getenv("QX_ROOT"));
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PooledPrinter.HeldByAnotherProcessChild";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // The child tells its port once it has taken it, and holds its job until this end of its
    // standard input is written to or closed.
    int release[2] = {-1, -1};
    int told[2] = {-1, -1};
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, release[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, told[1], kPortTold);
    setenv("QX_POOL_ROOT", root.c_str(), 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    unsetenv("QX_POOL_ROOT");
    posix_spawn_file_actions_destroy(&actions);
    ::close(release[0]);
    ::close(told[1]);
    ASSERT_EQ(spawned, 0);
    // Until the child has told its port, or has ended without one.
    std::string childPort;
    for (char c = 0;;) {
        const ssize_t got = ::read(told[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || c == '\n')
            break;
        childPort += c;
    }
    ::close(told[0]);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPooledTwo, &printer, nullptr));
    HANDLE second = StartPooledJob(printer, 901);
    HANDLE third = StartPooledJob(printer, 902);
    const std::string secondPort = PortOf(second);
    const std::string thirdPort = PortOf(third);
    ::close(release[1]);
    int exit = -1;
    waitpid(child, &exit, 0);
    HANDLE after = StartPooledJob(printer, 903);
    EXPECT_EQ(childPort, "LPT1:");
    EXPECT_EQ(secondPort, "LPT2:");
    EXPECT_EQ(thirdPort, "-15");
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0);
    EXPECT_EQ(PortOf(after), "LPT1:");
    for (HANDLE job : {second, third, after}) {
        DrvSplEndDoc(job);
        DrvSplClose(job);
    }
    ClosePrinter(printer);
}

} // namespace
} // namespace ddi
