// Whole jobs through the engine host: pages played band by band onto the driver, and the
// KM packet stream the back end receives for them.
#include <cstring>
#include <gtest/gtest.h>

#include "kmd/default_record.h"
#include "kmd/expected_packets.h"
#include "kmd/kmd_test_support.h"
#include "platform/host/job.h"

namespace kmdtest {
namespace {

using HostBrush = qx::host::Brush;
using qx::host::ClipSpec;
using qx::host::JobSettings;
using qx::host::PathSpec;
using qx::host::Rgb;

// Offset of the uniqueness number from the start of a clip chunk; the number fills the four bytes
// from there.
constexpr size_t kClipUniqAt = 4;

std::vector<BYTE> RecordBytes(const PRIVDEVMODE& record)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(bytes, bytes + sizeof record);
}

// A packet whose whole body is its type, as the page and band notices are.
Bytes Control(DWORD type)
{
    return Bytes().U32(type).Complete();
}

// Lays the packet out as type, whole record, reset flag. The flag is 0 for a fresh document; the
// ResetDC test expects 8.
Bytes StartDoc(const PRIVDEVMODE& record, DWORD resetFlag = 0)
{
    return Bytes().U32(KM_STARTDOC).Append(RecordBytes(record)).U32(resetFlag).Complete();
}

// The record as the driver sends it: the document name in place.
PRIVDEVMODE Named(PRIVDEVMODE record, std::u16string_view name = u"Document")
{
    // Records are compared byte for byte, so the rest of the field has to be zero. The loop writes
    // no terminator and relies on this clearing; the name has to fit the field.
    std::memset(record.pdmDocName, 0, sizeof record.pdmDocName);
    for (size_t i = 0; i < name.size(); ++i)
        record.pdmDocName[i] = name[i];
    return record;
}

// Runs jobs through the host while backEnd_ reads what the driver sent. Tests can look at the log
// as raw writes, as groups of writes, or as the calls made to the back end.
class HostedJob : public testing::Test {
protected:
    HostedJob() : host_(TestDriverDirectory() / "libqeltakmd.so") {}

    std::unique_ptr<qx::host::Job> Open(const PRIVDEVMODE& record, const kmt::Answers& answers = {})
    {
        // The reset comes before the job is made, so the log starts with this job's KM_STARTDOC
        // and the answers are in place when the driver first asks.
        backEnd_.Reset(answers);
        JobSettings settings;
        settings.devmode = RecordBytes(record);
        auto job = std::make_unique<qx::host::Job>(host_, settings);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns the job.
        EXPECT_TRUE(job->StartDoc());
        return job;
    }

    std::vector<DWORD> GroupTypes() const
    {
        // One entry for each group in the order sent, however many writes the group took.
        std::vector<DWORD> types;
        for (const kmt::Group& group : backEnd_.Log().groups)
            types.push_back(group.type);
        return types;
    }

    // The writes with each clip chunk's uniqueness number, which is the engine's, set to 0.
    std::vector<std::vector<BYTE>> WritesWithoutClipNumbers(size_t clipAt) const
    {
        std::vector<std::vector<BYTE>> writes = backEnd_.Log().writes;
        for (auto& write : writes) {
            // The length test comes first so that short control packets are not read past their
            // end. clipAt is where the clip chunk follows the drawing packet, so it depends on the
            // call under test.
            if (write.size() > clipAt + kClipUniqAt + 4 && write[clipAt] == KM_CLIP)
                std::memset(write.data() + clipAt + kClipUniqAt, 0, 4);
        }
        return writes;
    }

    qx::host::Driver host_;
    BackEnd backEnd_;
};

// One Letter page with one line under a rectangular clip: each pass of the page sends the
// line as one 89-byte write.
TEST_F(HostedJob, LetterPageWithALineUnderARectangularClip)
{
    const PRIVDEVMODE record = LetterRecord();
    auto job = Open(record);
    ASSERT_TRUE(job->StartPage());
    job->LineTo({10, 20}, {300, 400}, HostBrush::Solid(Rgb(0x11, 0x22, 0x33)), ClipSpec::Rect({100, 200, 900, 800}));
    const qx::host::PageOutcome outcome = job->EndPage();
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.bands, 2u);
    ASSERT_TRUE(job->EndDoc());

    // Right and bottom are exclusive, so a line ending at (300, 400) has bounds that end at (301,
    // 401).
    const RECTL bounds{10, 20, 301, 401};
    const RECTL clip{100, 200, 900, 800};
    // Its zero uniqueness number matches the zero that WritesWithoutClipNumbers puts into the
    // recorded writes.
    CLIPOBJ numberless{};
    const Bytes line = LineToPacket(true, Solid(Rgb(0x11, 0x22, 0x33)), {10, 20}, {300, 400}, &bounds,
                                    qx::host::kCopyMix)
                           .Append(ClipChunk(numberless, {&clip, 1}))
                           .Complete();
    // A clip chunk takes 17 bytes and 16 more per rectangle, so 33 here, which leaves 56 for the
    // line packet.
    ASSERT_EQ(line.Size(), 89u);
    // The line follows KM_STARTBANDING in the first pass and the first KM_NEXTBAND in the second.
    // The last KM_NEXTBAND finds no further band and ends the page.
    const std::vector<std::vector<BYTE>> expected{StartDoc(Named(record)),    Control(KM_STARTPAGE),
                                                  Control(KM_STARTBANDING), line,
                                                  Control(KM_NEXTBAND),     line,
                                                  Control(KM_NEXTBAND)};
    EXPECT_EQ(WritesWithoutClipNumbers(sizeof(KM_LINETO_PACKET)), expected);
    EXPECT_EQ(backEnd_.Log().calls.back().substr(0, 5), "Close");
}

TEST_F(HostedJob, OnePassPageWhenTheBackEndAsks)
{
    kmt::Answers answers;
    answers.singlePass = true;
    auto job = Open(LetterRecord(), answers);
    ASSERT_TRUE(job->StartPage());
    job->LineTo({10, 20}, {300, 400}, HostBrush::Solid(0), ClipSpec::Rect({0, 0, 500, 500}));
    EXPECT_EQ(job->EndPage().bands, 1u);
    ASSERT_TRUE(job->EndDoc());
    // With a single pass the line goes out once and the first KM_NEXTBAND already ends the page.
    EXPECT_EQ(GroupTypes(), (std::vector<DWORD>{KM_STARTDOC, KM_STARTPAGE, KM_STARTBANDING, KM_LINETO, KM_NEXTBAND}));
    // Writes 0 and 1 are the document and page starts, so the banding start is write 2.
    EXPECT_EQ(backEnd_.Log().writes[2], Control(KM_STARTBANDING).Data());
}

// A 2 x 2 poster: every tile drawn twice at its own origin, then the job's later pages are
// announced for dropping (their band lies past the page); the job prints its first page only.
TEST_F(HostedJob, PosterOfTwoByTwoTilesThenTheFirstPageOnly)
{
    PRIVDEVMODE record = LetterRecord();
    record.pdmLayout = kLayoutPoster;
    // A size of 2 means two tiles each way, so four tiles come from one page.
    record.pdmPosterSize = 2;
    SetLogicalPage(record, PAGEGEOMETRY{203, 265, 2400, 3138, 75, 12, 2550, 3300});
    record.pdmLogXRes = 300;
    record.pdmLogYRes = 300;
    auto job = Open(record);
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(job->StartPage());
        job->Paint(ClipSpec::Rect({0, 0, 2400, 3138}), HostBrush::Solid(Rgb(0, 0, 0xFF)));
        EXPECT_TRUE(job->EndPage().completed);
    }
    ASSERT_TRUE(job->EndDoc());

    // The first tile: the paint appears once per pass, with a KM_NEXTBAND between the two.
    std::vector<DWORD> expected{KM_STARTDOC, KM_STARTPAGE, KM_STARTBANDING, KM_PAINT, KM_NEXTBAND, KM_PAINT};
    // Tiles 1 to 3 add five groups each, so the list grows from 6 to 21. No new KM_STARTPAGE
    // appears, because the tiles are all bands of the same page.
    for (int tile = 1; tile < 4; ++tile)
        expected.insert(expected.end(), {KM_NEXTBAND, KM_NEXTBAND, KM_PAINT, KM_NEXTBAND, KM_PAINT});
    // The second page was painted as well, yet it leaves only its start and KM_BANDINGMODE, with
    // no KM_PAINT.
    expected.insert(expected.end(), {KM_NEXTBAND, KM_STARTPAGE, KM_BANDINGMODE});
    EXPECT_EQ(GroupTypes(), expected);
    const std::vector<std::string>& calls = backEnd_.Log().calls;
    // Both pages complete for the host, but the back end is asked to end just the first.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.starts_with("EndPage"); }), 1);
}

// ResetDC inside a document: the same job goes on with the new record and a reset flag.
TEST_F(HostedJob, ResetDCInsideADocumentRestartsTheJob)
{
    const PRIVDEVMODE first = LetterRecord();
    PRIVDEVMODE second = LetterRecord();
    // Landscape, so that the second record differs from the first and the two packets can be told
    // apart.
    second.dm.dmOrientation = 2;
    auto job = Open(first);
    ASSERT_TRUE(job->StartPage());
    job->LineTo({1, 1}, {50, 50}, HostBrush::Solid(0), ClipSpec::Rect({0, 0, 100, 100}));
    job->EndPage();
    ASSERT_TRUE(job->ResetDC(RecordBytes(second)));
    ASSERT_TRUE(job->StartPage());
    job->LineTo({1, 1}, {50, 50}, HostBrush::Solid(0), ClipSpec::Rect({0, 0, 100, 100}));
    job->EndPage();
    ASSERT_TRUE(job->EndDoc());

    const kmt::BackEndLog& log = backEnd_.Log();
    // The back end's own document start happens once, although two KM_STARTDOC packets go through
    // it.
    EXPECT_EQ(log.startDocs.size(), 1u);
    std::vector<std::vector<BYTE>> startDocs;
    for (const auto& write : log.writes) {
        // The writes are raw bytes, so the start packets are picked out by their size.
        if (write.size() == sizeof(KM_STARTDOC_PACKET))
            startDocs.push_back(write);
    }
    ASSERT_EQ(startDocs.size(), 2u);
    EXPECT_EQ(Compare(startDocs[0], StartDoc(Named(first))), "same");
    // The first packet carries the document name in its record; the second carries the new record
    // just as it was given, with flag 8.
    EXPECT_EQ(Compare(startDocs[1], StartDoc(second, 8)), "same") << "the restart keeps the document as it was";
    const std::vector<DWORD> page{KM_STARTPAGE, KM_STARTBANDING, KM_LINETO, KM_NEXTBAND, KM_LINETO, KM_NEXTBAND};
    std::vector<DWORD> expected{KM_STARTDOC};
    expected.insert(expected.end(), page.begin(), page.end());
    expected.push_back(KM_STARTDOC);
    expected.insert(expected.end(), page.begin(), page.end());
    EXPECT_EQ(GroupTypes(), expected);
    EXPECT_EQ(std::count_if(log.calls.begin(), log.calls.end(), [](const auto& c) { return c.starts_with("Close"); }),
              1);
    EXPECT_EQ(log.misuse, 0u);
}

// The engine's retry of a refused curve: the group is cancelled, the flattened path sent.
TEST_F(HostedJob, BezierStrokeIsCancelledAndRetriedFlattened)
{
    auto job = Open(LetterRecord());
    ASSERT_TRUE(job->StartPage());
    PathSpec curve;
    curve.MoveTo(qx::host::Fix(100, 100)).BezierTo(qx::host::Fix(200, 0), qx::host::Fix(300, 200),
                                                    qx::host::Fix(400, 100));
    job->StrokePath(curve, HostBrush::Solid(0));
    job->EndPage();
    ASSERT_TRUE(job->EndDoc());
    const std::vector<std::vector<BYTE>>& writes = backEnd_.Log().writes;
    // Four bytes on the wire, 00 00 10 80, as the low byte goes first.
    const std::vector<BYTE> cancel = Bytes().U32(0x80100000);
    ASSERT_EQ(std::count(writes.begin(), writes.end(), cancel), 2) << "once per pass";
    // The count asserted above means the search finds a match, and the job and page starts lie
    // ahead of it, so at - 1 is a valid index.
    const auto at = std::find(writes.begin(), writes.end(), cancel) - writes.begin();
    // The refused group got as far as its packet and 20 bytes of line attributes; no path data had
    // been sent.
    EXPECT_EQ(writes[at - 1].size(), sizeof(KM_STROKEPATH_PACKET) + 20);
    // Byte 3 is the top byte of the little-endian type, and its 0x80 bit is the mark that closes a
    // group.
    EXPECT_EQ(writes[at - 1][3] & 0x80, 0) << "the cancelled group's packets are not marked";
    ASSERT_LT(at + 1, static_cast<long>(writes.size()));
    EXPECT_EQ(writes[at + 1][0], KM_STROKEPATH);
    EXPECT_EQ(writes[at + 1][3], 0x80);
    std::vector<DWORD> types = GroupTypes();
    // Two passes, each with one cancelled group and one flattened retry.
    EXPECT_EQ(std::count(types.begin(), types.end(), KM_STROKEPATH), 4);
    EXPECT_EQ(std::count_if(backEnd_.Log().groups.begin(), backEnd_.Log().groups.end(),
                            [](const kmt::Group& g) { return g.cancelled; }),
              2);
}

// Device text for a font the printer holds, as one group of the head, name, text and
// positions.
TEST_F(HostedJob, DeviceTextGoesOutAsText)
{
    PRIVDEVMODE record = LetterRecord();
    // The rendered-text test leaves this field as LetterRecord sets it and gets bitmap strips;
    // with 1 the text goes out as characters.
    record.pdmUserModeText = 1;
    auto job = Open(record);
    ASSERT_TRUE(job->StartPage());
    job->TextOut({u"Arial", 40}, u"Hi", {100, 200}, Rgb(0x10, 0x20, 0x30));
    job->EndPage();
    ASSERT_TRUE(job->EndDoc());
    std::vector<std::vector<BYTE>> texts;
    for (const kmt::Group& group : backEnd_.Log().groups) {
        if (group.type == KM_TEXTOUT)
            texts.push_back(group.chunks.at(0));
    }
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& text : texts) {
        KM_TEXTOUT_PACKET head{};
        // Copied out because a byte buffer promises no alignment for the packet's fields.
        std::memcpy(&head, text.data(), sizeof head);
        EXPECT_EQ(head.dwKind, kKMTextDevice);
        // 140 bytes of head, 18 of strings and 16 of positions, 8 for each of the two characters.
        EXPECT_EQ(head.cjSize, 174u);
        EXPECT_EQ(head.crForeground, Rgb(0x10, 0x20, 0x30));
        // Both strings are UTF-16 with a terminator: "Arial" takes 12 bytes and "Hi" takes 6,
        // which fills 140 to 158.
        EXPECT_EQ(Compare(std::vector<BYTE>(text.begin() + 140, text.begin() + 158),
                          Bytes().Text(u"Arial").Text(u"Hi")),
                  "same");
    }
}

// Rendered text: strips of the band carry the ink as 0 bits on 1 bits.
TEST_F(HostedJob, RenderedTextGoesOutAsBandStrips)
{
    auto job = Open(LetterRecord());
    ASSERT_TRUE(job->StartPage());
    job->TextOut({u"Arial", 40}, u"Hi", {100, 200}, Rgb(0xFF, 0, 0));
    EXPECT_EQ(job->EndPage().failedCalls, 0u);
    ASSERT_TRUE(job->EndDoc());
    const std::vector<DWORD> types = GroupTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), KM_TEXTOUT), 2) << "a strip per pass";
    for (const kmt::Group& group : backEnd_.Log().groups) {
        if (group.type != KM_TEXTOUT)
            continue;
        KM_TEXTOUT_PACKET head{};
        std::memcpy(&head, group.chunks.at(0).data(), sizeof head);
        EXPECT_EQ(head.dwKind, kKMTextBitmap);
        EXPECT_EQ(head.crForeground, Rgb(0xFF, 0, 0));
        const auto& bits = group.chunks.at(0);
        // A byte that is neither 0xFF nor 0 holds ink and background together, so the strip is
        // neither blank nor solid.
        EXPECT_TRUE(std::any_of(bits.begin() + 140, bits.end(), [](BYTE b) { return b != 0xFF && b != 0; }));
    }
}

} // namespace
} // namespace kmdtest
