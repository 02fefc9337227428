/*
 * Runs Document against replacements of the DocVP functions and a Page subclass, which all report
 * to one global Recorder. Printed sides and special commands join a single string, job calls go to
 * a list, and closes and deletes are counted, so a test can compare the whole course of a job.
 * Most of the set-up sits in the fixture: SetUp renews the recorder and zeroes the context, and
 * Print takes a document from construction to completion.
 */
#include "engine/doc/document.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/doc/doc_printer.h"

// The virtual printer as the Document sees it, recording each call.
namespace {

struct Recorder {
    // A number is a page's last copy, a number with "-" a copy that others follow, "b" a blank
    // side, and eight hex digits a special command.
    std::string sequence;
    std::vector<std::string> jobCalls;
    bool refuseDuplex = false;
    int32_t startStatus = 0;
    int deleted = 0;
    int discarded = 0;
    int closedAfterPrint = 0;

    void Add(const std::string& event)
    {
        sequence += sequence.empty() ? event : " " + event;
    }
};

// The DocVP replacements are free functions that get no pointer to the fixture, so they reach the
// record through this global.
Recorder recorder;

} // namespace

// The token is a recognisable value, so that "end 42" proves the document handed back what the
// start gave it.
int32_t DocVPStartJob(VirtualPrinter*, DeviceContext*, DWORD* token)
{
    *token = 42;
    recorder.jobCalls.push_back("start");
    return recorder.startStatus;
}

int32_t DocVPEndJob(VirtualPrinter*, DeviceContext*, DWORD token)
{
    recorder.jobCalls.push_back("end " + std::to_string(token));
    return 0;
}

int32_t DocVPAbortJob(VirtualPrinter*, DeviceContext*, CANCEL_STATE, DRIVER_MODE)
{
    recorder.jobCalls.push_back("abort");
    return 0;
}

int32_t DocVPSendSpecialCommand(VirtualPrinter*, DeviceContext*, DWORD command, DWORD)
{
    // Eight hex digits and the terminator need 9 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%08X", command);
    recorder.Add(text);
    return 0;
}

int32_t DocVPEmitBlankPage(VirtualPrinter*, DeviceContext*)
{
    recorder.Add("b");
    return 0;
}

bool DocVPRefusesManualDuplex(VirtualPrinter*, DeviceContext*)
{
    return recorder.refuseDuplex;
}

namespace {

// Non-zero pageData makes the document pass over the page. failWith is returned only after the
// page has been recorded, so a failing page still shows in the sequence.
class RecordingPage : public Page {
public:
    RecordingPage(int number, DWORD pageData = 0, int32_t failWith = 0)
        : number(number), pageData(pageData), failWith(failWith)
    {
    }
    ~RecordingPage() override { ++recorder.deleted; }
    int32_t Init(DeviceContext*, SHORT, Page*) override { return 0; }
    int32_t RenderPage(DeviceContext* dc, LONG last, LONG, LONG, LONG) override
    {
        // Pages are rendered through the context, so the document must have made this page current
        // before the call.
        EXPECT_EQ(dc->pCurrentPage, this);
        recorder.Add(std::to_string(number) + (last == 1 ? "" : "-"));
        return failWith;
    }
    int32_t ClosePage(DeviceContext*, LONG final) override
    {
        // A close with 1 discards the page; any other value counts as the close after printing.
        ++(final == 1 ? recorder.discarded : recorder.closedAfterPrint);
        return 0;
    }
    DWORD GetPageData() override { return pageData; }

private:
    int number;
    DWORD pageData;
    int32_t failWith;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = Recorder{};
        std::memset(&dc, 0, sizeof dc);
        dc.wSize = kDeviceContextSize;
        // The replaced functions ignore their printer argument, so a non-null address of any
        // object will do here.
        dc.pVirtualPrinter = reinterpret_cast<VirtualPrinter*>(&printerStandIn);
    }

    // The context keeps only part of the devmode, from offset kDevmodeCopyFirst on, hence the
    // subtraction. One byte is enough for the layouts used here because SetUp has zeroed the rest.
    void SetLayout(WORD layout) { dc.abDevmode[252 - kDevmodeCopyFirst] = static_cast<BYTE>(layout); }

    // The document is local, so it is destroyed before the caller looks at the deleted count. The
    // result of SetCopyCount is ignored on purpose, as one test passes a count that is refused.
    int32_t Print(WORD pages, WORD copies, WORD output)
    {
        LONG status = -1;
        Document doc(&dc, &status, 0, output);
        EXPECT_GE(status, 0);
        doc.SetCopyCount(copies);
        for (WORD n = 1; n <= pages; ++n)
            EXPECT_GE(doc.RegisterPage(&dc, new RecordingPage(n)), 0);
        return doc.DocumentComplete(&dc);
    }

    DeviceContext dc;
    int printerStandIn = 0;
};

struct OrderCase {
    WORD pages;
    WORD copies;
    WORD output;
    bool booklet;
    bool bothSides;
    const char* expected;
};

TEST_F(DocumentTest, PagesComeInTheOrderOfCopiesCollationReverseBookletAndManualDuplex)
{
    // With 5 pages and 0x08, pass 0 gives 2k - 1, so 1 3 5; pass 1 gives 8 - 2k, so 6 4 2, where 6
    // is past the end and becomes "b". The booklet of 8 with 0x08 pairs 8 with 1 and 6 with 3 on
    // the fronts, then 4 with 5 and 2 with 7 on the backs.
    const OrderCase cases[] = {
        {3, 2, 0x10, false, false, "1 2 3 1 2 3"},
        {3, 2, 0x00, false, false, "1- 1 2- 2 3- 3"},
        {3, 2, 0x30, false, false, "3 2 1 3 2 1"},
        {5, 1, 0x08, false, true, "1 3 5 C0300000 b 4 2"},
        {6, 1, 0x08, false, true, "1 3 5 C0300000 6 4 2"},
        {5, 1, 0x09, false, true, "1 3 5 C0300000 2 4 b"},
        {5, 1, 0x0A, false, true, "b 4 2 C0300000 1 3 5"},
        {5, 1, 0x0B, false, true, "b 4 2 C0300000 5 3 1"},
        {5, 1, 0x28, false, true, "5 3 1 C0300000 2 4 b"},
        {5, 1, 0x0C, false, true, "1 3 5 C0200000 b 4 2"},
        {5, 1, 0x08, false, false, "1 3 5"},
        {1, 1, 0x08, false, true, "1"},
        {8, 1, 0x00, true, false, "1 2 3 4 5 6 7 8"},
        {8, 1, 0x20, true, false, "7 8 5 6 3 4 1 2"},
        {8, 1, 0x08, true, true, "8 1 6 3 C0300000 4 5 2 7"},
        {8, 1, 0x28, true, true, "6 3 8 1 C0300000 2 7 4 5"},
    };
    for (const OrderCase& c : cases) {
        // Each row needs an empty record and a clean context, or the sequences and counts of
        // earlier rows would add up. The layout and flags must be set after this call, which
        // zeroes them.
        SetUp();
        SetLayout(c.booklet ? 32 : 0);
        dc.dwFlags = c.bothSides ? kDCFlagSecondDuplexPass : 0;
        EXPECT_EQ(Print(c.pages, c.copies, c.output), 0);
        EXPECT_EQ(recorder.sequence, c.expected) << c.pages << " pages, output " << c.output;
        EXPECT_EQ(recorder.deleted, c.pages);
        EXPECT_EQ(recorder.jobCalls, (std::vector<std::string>{"start", "end 42"}));
    }
}

TEST_F(DocumentTest, BannerJobAnnouncesItsLengthOnce)
{
    SetLayout(4);
    dc.wBannerPaperId = 20;
    // The announced 6 sheets come from these context fields, 3 times 2, and not from the 2 pages
    // and 1 copy that are printed.
    dc.wPageCount = 3;
    dc.wCopies = 2;
    EXPECT_EQ(Print(2, 1, 0x10), 0);
    EXPECT_EQ(recorder.sequence, "C0104006 1 2");
}

TEST_F(DocumentTest, PreviewPageIsSkippedAndClosedOnlyWhenTheListIsDestroyed)
{
    LONG status = 0;
    Document doc(&dc, &status, 0, 0x10);
    doc.RegisterPage(&dc, new RecordingPage(1));
    // Page data of 1 marks this page as one to pass over.
    doc.RegisterPage(&dc, new RecordingPage(2, 1));
    doc.RegisterPage(&dc, new RecordingPage(3));
    EXPECT_EQ(doc.DocumentComplete(&dc), 0);
    EXPECT_EQ(recorder.sequence, "1 3");
    EXPECT_EQ(recorder.closedAfterPrint, 2);
    // Destroying the list closes all three pages with 1, the two printed ones for the second time.
    EXPECT_EQ(recorder.discarded, 3);
    EXPECT_EQ(recorder.deleted, 3);
}

TEST_F(DocumentTest, CopyCountZeroIsRefusedAndOneCopyPrinted)
{
    // The refused count leaves the default of 1, and a job without pages still completes with 0.
    EXPECT_EQ(Print(0, 0, 0), 0);
    LONG status = 0;
    Document doc(&dc, &status, 0, 0x10);
    EXPECT_EQ(doc.SetCopyCount(0), kDocRefusedCopyCount);
    EXPECT_EQ(doc.GetCopyCount(), 1);
    doc.RegisterPage(&dc, new RecordingPage(1));
    EXPECT_EQ(doc.DocumentComplete(&dc), 0);
    EXPECT_EQ(recorder.sequence, "1");
}

TEST_F(DocumentTest, OptionsAreCheckedAtConstructionAndWhenSet)
{
    LONG status = 0;
    Document badPresentation(&dc, &status, 2, 0);
    EXPECT_EQ(status, kDocBadPresentation);
    // 0x40 lies just outside kDocOutAll, which is 0x3F.
    Document badOutput(&dc, &status, 0, 0x40);
    EXPECT_EQ(status, -303);
    // 0x12 is collation with variant B; without manual duplex the variant has no meaning and is
    // dropped, which leaves 0x10.
    Document dropped(&dc, &status, 0, 0x12);
    EXPECT_EQ(status, 0); // the job start's status follows the warning
    EXPECT_EQ(dropped.GetOutputOptions(), 0x10);
    EXPECT_EQ(dropped.SetOutputOptions(0x02), kDocWarnVariantDropped);
    EXPECT_EQ(dropped.GetOutputOptions(), 0);
    EXPECT_EQ(dropped.SetOutputOptions(0x80), -303);
    // Here 0x08 is set as well, so the same variant bit is kept.
    EXPECT_EQ(dropped.SetOutputOptions(0x0A), 0);
    EXPECT_EQ(dropped.GetOutputOptions(), 0x0A);

    DeviceContext other = dc;
    other.wSize = 0;
    Document badContext(&other, &status, 0, 0);
    EXPECT_EQ(status, -4);
    other = dc;
    other.pVirtualPrinter = nullptr;
    Document noPrinter(&other, &status, 0, 0);
    EXPECT_EQ(status, -4);
    EXPECT_EQ(noPrinter.RegisterPage(&dc, nullptr), -4);
}

TEST_F(DocumentTest, FailuresEndTheJobAsAbortedAndFreeEveryPage)
{
    {
        LONG status = 0;
        Document doc(&dc, &status, 0, 0x10);
        doc.RegisterPage(&dc, new RecordingPage(1));
        // This page is recorded and then returns -6, so page 3 is never rendered, yet all three
        // pages must be freed.
        doc.RegisterPage(&dc, new RecordingPage(2, 0, -6));
        doc.RegisterPage(&dc, new RecordingPage(3));
        EXPECT_EQ(doc.DocumentComplete(&dc), -6);
    }
    EXPECT_EQ(recorder.sequence, "1 2");
    EXPECT_EQ(recorder.deleted, 3);
    EXPECT_EQ(recorder.jobCalls, (std::vector<std::string>{"start", "abort"}));

    SetUp();
    // The refusal comes before a side is printed but after the job has started, so the job has to
    // be aborted.
    recorder.refuseDuplex = true;
    dc.dwFlags = kDCFlagSecondDuplexPass;
    EXPECT_EQ(Print(4, 1, 0x08), -6);
    EXPECT_EQ(recorder.sequence, "");
    EXPECT_EQ(recorder.deleted, 4);
    EXPECT_EQ(recorder.jobCalls, (std::vector<std::string>{"start", "abort"}));
}

TEST_F(DocumentTest, FlatFunctionsForwardAndRefuseNullObjects)
{
    Document* doc = nullptr;
    ASSERT_EQ(DocCreate(&doc, &dc, 0, 0x10), 0);
    EXPECT_EQ(DocSetCopyCount(doc, 2), 0);
    EXPECT_EQ(DocRegisterPage(doc, &dc, new RecordingPage(1)), 0);
    EXPECT_EQ(DocDocumentComplete(doc, &dc), 0);
    // Two copies of a one-page collated job are two rounds, each with its own last copy, so no "-"
    // appears.
    EXPECT_EQ(recorder.sequence, "1 1");
    EXPECT_EQ(DocDestroy(doc), 0);
    // A null document is accepted with 0, while a null out pointer for DocCreate is an error.
    EXPECT_EQ(DocDestroy(nullptr), 0);
    EXPECT_EQ(DocAbortDocument(nullptr, &dc, 0, 1), 0);
    EXPECT_EQ(DocCreate(nullptr, &dc, 0, 0), -4);
}

} // namespace
