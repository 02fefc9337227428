// Documents, pages and bands: the control packets around the drawing, the band origins of
// normal and tiled pages, escapes, and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "kmd/default_record.h"
#include "kmd/expected_packets.h"
#include "kmd/kmd_test_support.h"
#include "platform/gdi/brush.h"

namespace kmdtest {
namespace {

// A band origin as the tests compare it.
using Origin = std::pair<LONG, LONG>;
// NextBand hands back this origin when the page is over, and also when the job has failed.
constexpr Origin kEnd{-1, -1};

// Drives one device through the driver's entry points and reads the back end's log to see what was
// sent. device_ is declared last, so it is destroyed before the back end and the driver it works
// with.
class JobTest : public testing::Test {
protected:
    // Opens a document on a new device with a fresh log. The old device goes first, so that
    // whatever it does while closing cannot land in the new log. A failing ASSERT leaves only this
    // function, so a caller that must stop as well needs ASSERT_NO_FATAL_FAILURE.
    void Open(const PRIVDEVMODE* record = nullptr, const kmt::Answers& answers = {})
    {
        device_.reset();
        backEnd_.Reset(answers);
        device_ = std::make_unique<Device>(driver_, record);
        ASSERT_TRUE(device_->StartDoc());
    }

    // A document whose first page has started banding at `origin`.
    void OpenAtFirstBand(const kmt::Answers& answers, POINTL& origin)
    {
        Open(nullptr, answers);
        ASSERT_TRUE(device_->StartPage());
        ASSERT_TRUE(device_->StartBanding(origin));
    }

    // How often the back end was called with `call` ("EndDoc", "Close", "EndPage", ...).
    long CallsOf(std::string_view call) const
    {
        const std::vector<std::string>& calls = backEnd_.Log().calls;
        return std::count_if(calls.begin(), calls.end(), [call](const std::string& c) { return c.starts_with(call); });
    }

    // One page as the engine bands it: the origins it was given, the last one ending it.
    std::vector<Origin> RunPage() const
    {
        std::vector<Origin> origins;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(device_->StartPage());
        POINTL origin{};
        EXPECT_TRUE(device_->StartBanding(origin));
        origins.emplace_back(origin.x, origin.y);
        // The limit of 64 ends the loop if kEnd never comes; the longest page expected here has 9
        // origins. A failing NextBand leaves the list without kEnd, so the comparison in the test
        // fails.
        while (origins.size() < 64 && origins.back() != kEnd) {
            if (!device_->NextBand(origin))
                break;
            origins.emplace_back(origin.x, origin.y);
        }
        return origins;
    }

    std::vector<DWORD> GroupTypes() const
    {
        std::vector<DWORD> types;
        for (const kmt::Group& group : backEnd_.Log().groups)
            types.push_back(group.type);
        return types;
    }

    // Clears the groups only: calls and writes keep adding up, and the tests that count EndPage or
    // look at earlier writes rely on that.
    void ForgetGroups() const { backEnd_.Log().groups.clear(); }

    Driver driver_;
    BackEnd backEnd_;
    std::unique_ptr<Device> device_;
};

// A Letter record turned into a tiled layout. The page of 4000 x 5000 gives a 2 x 2 poster tiles
// of 2000 x 2500, hence the origins expected below. Bit n of tileMask selects tile n, counted row
// by row from 0. Direction 1 goes with halves one above the other, 0 with halves side by side.
PRIVDEVMODE Tiled(WORD layout, DWORD tileMask, WORD posterSize = 2, WORD direction = 0)
{
    PRIVDEVMODE record = LetterRecord();
    record.pdmLayout = layout;
    record.pdmPosterSize = posterSize;
    record.pdmTileAxis = direction;
    record.pdmTileMask = tileMask;
    SetLogicalPage(record, PAGEGEOMETRY{200, 250, 4000, 5000, 0, 0, 4200, 5200});
    record.pdmLogXRes = 300;
    record.pdmLogYRes = 300;
    return record;
}

// Both passes cover the same area: StartBanding gives {0, 0}, the first NextBand gives {0, 0}
// again and the second gives kEnd, so one KM_STARTBANDING and two KM_NEXTBAND go out.
TEST_F(JobTest, NormalPageIsDrawnInTwoPasses)
{
    Open();
    ForgetGroups();
    EXPECT_EQ(RunPage(), (std::vector<Origin>{{0, 0}, {0, 0}, kEnd}));
    EXPECT_EQ(GroupTypes(), (std::vector<DWORD>{KM_STARTPAGE, KM_STARTBANDING, KM_NEXTBAND, KM_NEXTBAND}));
    const kmt::BackEndLog& log = backEnd_.Log();
    const size_t endPage = std::find_if(log.calls.begin(), log.calls.end(),
                                        [](const std::string& c) { return c.starts_with("EndPage"); }) -
                           log.calls.begin();
    ASSERT_LT(endPage, log.calls.size());
    // callsAfterWrites tells how many writes came before a call. One less than the total means
    // that EndPage was called just before the final KM_NEXTBAND was written.
    EXPECT_EQ(log.callsAfterWrites[endPage], log.writes.size() - 1) << "the page closes before the last band";
    const std::vector<std::vector<BYTE>> tail(log.writes.end() - 3, log.writes.end());
    EXPECT_EQ(tail, (std::vector<std::vector<BYTE>>{Bytes().U32(KM_STARTBANDING).Complete(),
                                                    Bytes().U32(KM_NEXTBAND).Complete(),
                                                    Bytes().U32(KM_NEXTBAND).Complete()}));
}

TEST_F(JobTest, BackEndAnsweringOneToBandStartGetsOnePass)
{
    kmt::Answers answers;
    // Makes the back end report a written count of 1 for KM_STARTBANDING, which Send turns into
    // bSinglePass; the repeat pass and its KM_NEXTBAND drop out.
    answers.singlePass = true;
    Open(nullptr, answers);
    ForgetGroups();
    EXPECT_EQ(RunPage(), (std::vector<Origin>{{0, 0}, kEnd}));
    EXPECT_EQ(GroupTypes(), (std::vector<DWORD>{KM_STARTPAGE, KM_STARTBANDING, KM_NEXTBAND}));
    ForgetGroups();
    EXPECT_EQ(RunPage(), (std::vector<Origin>{{0, 0}, kEnd})) << "the answer holds for the device";
}

// A 2 x 2 poster drawn twice per tile; later pages are announced for dropping only.
TEST_F(JobTest, PosterPrintsItsTilesThenDropsLaterPages)
{
    const PRIVDEVMODE record = Tiled(kLayoutPoster, 0xFFFFFFFF);
    Open(&record);
    ForgetGroups();
    EXPECT_EQ(RunPage(), (std::vector<Origin>{{0, 0},
                                              {0, 0},
                                              {2000, 0},
                                              {2000, 0},
                                              {0, 2500},
                                              {0, 2500},
                                              {2000, 2500},
                                              {2000, 2500},
                                              kEnd}));
    std::vector<DWORD> expected{KM_STARTPAGE, KM_STARTBANDING};
    // The nine origins take one StartBanding and eight NextBand calls, yet 11 KM_NEXTBAND groups
    // are expected: three more, as many as there are moves from one tile to the next.
    expected.insert(expected.end(), 11, KM_NEXTBAND);
    EXPECT_EQ(GroupTypes(), expected);

    ForgetGroups();
    // The second page starts at y = 5000, the page height and so below every tile, and ends at the
    // next call. KM_BANDINGMODE takes the place of KM_STARTBANDING and no KM_NEXTBAND follows.
    EXPECT_EQ(RunPage(), (std::vector<Origin>{{0, 5000}, kEnd}));
    EXPECT_EQ(GroupTypes(), (std::vector<DWORD>{KM_STARTPAGE, KM_BANDINGMODE}));
}

// An oversize page split in halves may be one of many: each page prints both of its halves
// (here only the lower one the mask leaves), in two passes each, whatever pages came before.
TEST_F(JobTest, EveryPageOfAHalfPageLayoutPrintsItsHalves)
{
    for (const DWORD mask : {DWORD{0xFFFFFFFF}, DWORD{0b10}}) {
        SCOPED_TRACE(mask);
        const PRIVDEVMODE record = Tiled(kLayoutSecondHalf, mask, 2, 1);
        // Each mask gets a new document and an empty log, so the EndPage count at the end covers
        // its own three pages.
        Open(&record);
        const std::vector<Origin> page =
            mask == 0b10 ? std::vector<Origin>{{0, 2500}, {0, 2500}, kEnd}
                         : std::vector<Origin>{{0, 0}, {0, 0}, {0, 2500}, {0, 2500}, kEnd};
        for (int p = 1; p <= 3; ++p) {
            SCOPED_TRACE(p);
            ForgetGroups();
            EXPECT_EQ(RunPage(), page);
            // Pages two and three must band like the first; a poster's later page would show
            // KM_BANDINGMODE here.
            EXPECT_EQ(GroupTypes().at(1), DWORD{KM_STARTBANDING});
        }
        EXPECT_EQ(CallsOf("EndPage"), 3);
    }
}

// One tiled record and the origins it must give. The name ends up in the generated test name, so
// it must be unique and made of letters, digits and underscores.
struct TileCase {
    const char* name;
    PRIVDEVMODE record;
    std::vector<Origin> origins;
};

class TileOrder : public JobTest, public testing::WithParamInterface<TileCase> {};

TEST_P(TileOrder, FollowsTheTileMask)
{
    kmt::Answers answers;
    // A single pass gives each tile one origin, so the list shows only selection and order.
    answers.singlePass = true;
    Open(&GetParam().record, answers);
    EXPECT_EQ(RunPage(), GetParam().origins);
}

// Mask 0b1010 sets bits 1 and 3 and so picks the second and fourth tiles. 0xFE000000 has none of
// the low four bits, so the page gets {0, 5000} like a poster's later page. In 0b110001 bits 4 and
// 5 lie beyond the four tiles, which leaves the first. Poster size 0 gives the origins of an
// untiled page.
INSTANTIATE_TEST_SUITE_P(
    Masks, TileOrder,
    testing::Values(TileCase{"SecondAndFourth", Tiled(kLayoutPoster, 0b1010), {{2000, 0}, {2000, 2500}, kEnd}},
                    TileCase{"None", Tiled(kLayoutPoster, 0xFE000000), {{0, 5000}, kEnd}},
                    TileCase{"AboveTheTileCount", Tiled(kLayoutPoster, 0b110001), {{0, 0}, kEnd}},
                    TileCase{"UpperAndLowerHalves", Tiled(kLayoutSecondHalf, 0xFFFFFFFF, 2, 1),
                             {{0, 0}, {0, 2500}, kEnd}},
                    TileCase{"LeftAndRightHalves", Tiled(kLayoutFirstHalf, 0xFFFFFFFF, 2, 0),
                             {{0, 0}, {2000, 0}, kEnd}},
                    TileCase{"PosterOfSizeZeroIsANormalPage", Tiled(kLayoutPoster, 0xFFFFFFFF, 0), {{0, 0}, kEnd}}),
    [](const auto& info) { return info.param.name; });

TEST_F(JobTest, SendPageWithoutAnOpenPageChangesNothing)
{
    Open();
    backEnd_.Log().calls.clear();
    EXPECT_TRUE(device_->SendPage());
    EXPECT_TRUE(backEnd_.Log().calls.empty());
}

TEST_F(JobTest, DocumentNameIsCutTo255Characters)
{
    backEnd_.Reset();
    Device device(driver_, nullptr);
    const std::u16string name(300, u'n');
    ASSERT_TRUE(device.StartDoc(name.c_str()));
    const auto& startDoc = backEnd_.Log().writes.at(0);
    // The write starts with the 4-byte packet type, followed by the record. The 512 bytes compared
    // are 256 characters, the 255 kept and the closing NUL, so a cut at any other length would
    // show.
    const size_t at = 4 + offsetof(PRIVDEVMODE, pdmDocName);
    EXPECT_EQ(Compare(std::vector<BYTE>(startDoc.begin() + at, startDoc.begin() + at + 512),
                      Bytes().Text(name.substr(0, 255)).Data()),
              "same");
}

TEST_F(JobTest, EndDocEndsAndClosesTheJobOnce)
{
    Open();
    EXPECT_TRUE(device_->EndDoc());
    // The second call has no document left to end: it succeeds without reaching the back end
    // again.
    EXPECT_TRUE(device_->EndDoc());
    EXPECT_EQ(CallsOf("EndDoc"), 1);
    EXPECT_EQ(CallsOf("Close"), 1);
    EXPECT_EQ(backEnd_.Log().misuse, 0u);
}

// A refused job leaves the device as it was: no document, nothing to end.
TEST_F(JobTest, RefusedJobOpensNoDocument)
{
    kmt::Answers answers;
    answers.refuseJob = true;
    backEnd_.Reset(answers);
    Device device(driver_, nullptr);
    EXPECT_FALSE(device.StartDoc());
    EXPECT_TRUE(device.EndDoc());
    // The whole list is compared, so neither EndDoc nor Close may reach the back end after the
    // refusal.
    EXPECT_EQ(backEnd_.Log().calls, (std::vector<std::string>{"StartDoc"}));
    EXPECT_TRUE(backEnd_.Log().writes.empty());
}

// After a failed write the job draws nothing more, until a new document.
TEST_F(JobTest, FailedWriteStopsTheJobUntilTheNextDocument)
{
    kmt::Answers answers;
    answers.failGroupType = KM_LINETO;
    POINTL origin{};
    ASSERT_NO_FATAL_FAILURE(OpenAtFirstBand(answers, origin));
    auto brush = qx::gdi::Brush::Solid(0, 0);
    auto* lineTo = driver_.Get<PFN_DrvLineTo>(INDEX_DrvLineTo);
    EXPECT_FALSE(lineTo(device_->Surface(), nullptr, brush.get(), 0, 0, 5, 5, nullptr, R2_COPYPEN));
    // The back end gave no reason of its own, so KMWritePacket supplies this one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    const size_t writes = backEnd_.Log().writes.size();
    // From here the drawing call reports success without writing, while the calls that move the
    // job on fail; the write count below covers them all.
    EXPECT_TRUE(lineTo(device_->Surface(), nullptr, brush.get(), 0, 0, 5, 5, nullptr, R2_COPYPEN));
    EXPECT_FALSE(device_->NextBand(origin));
    EXPECT_EQ(Origin(origin.x, origin.y), kEnd);
    EXPECT_FALSE(device_->SendPage());
    EXPECT_FALSE(device_->StartPage());
    EXPECT_EQ(backEnd_.Log().writes.size(), writes);
    EXPECT_FALSE(device_->EndDoc()) << "the document is not taken for printed";

    // This resets the answers too, so KM_LINETO no longer fails. The same device then opens a
    // document whose only write is exactly one KM_STARTDOC packet, which shows that nothing of the
    // failed group was left in the buffer.
    backEnd_.Reset();
    ASSERT_TRUE(device_->StartDoc());
    ASSERT_EQ(backEnd_.Log().writes.size(), 1u);
    EXPECT_EQ(backEnd_.Log().writes[0].size(), sizeof(KM_STARTDOC_PACKET));
    EXPECT_TRUE(device_->StartPage());
}

// The back end ends the page when it takes the page's last KM_NEXTBAND: when it refuses it
// (the page's playback failed), the page and the document fail, though the page was closed.
TEST_F(JobTest, APageTheBackEndCannotEndFails)
{
    for (const bool singlePass : {false, true}) {
        SCOPED_TRACE(singlePass ? "one pass" : "two passes");
        kmt::Answers answers;
        answers.singlePass = singlePass;
        POINTL origin{};
        ASSERT_NO_FATAL_FAILURE(OpenAtFirstBand(answers, origin));
        // With two passes the first NextBand only starts the second pass and must succeed. The
        // failure is set up after it, so in both modes it hits the page's last KM_NEXTBAND.
        if (!singlePass) {
            ASSERT_TRUE(device_->NextBand(origin));
        }
        backEnd_.Log().answers.failGroupType = KM_NEXTBAND;
        EXPECT_FALSE(device_->NextBand(origin));
        EXPECT_EQ(Origin(origin.x, origin.y), kEnd);
        EXPECT_EQ(CallsOf("EndPage"), 1);
        EXPECT_FALSE(device_->StartPage());
        EXPECT_FALSE(device_->EndDoc());
    }
}

// A document the back end could not finish (its held pages did not print) fails.
TEST_F(JobTest, ADocumentTheBackEndCannotFinishFails)
{
    kmt::Answers answers;
    answers.failEnd = true;
    Open(nullptr, answers);
    EXPECT_EQ(RunPage(), (std::vector<Origin>{{0, 0}, {0, 0}, kEnd}));
    EXPECT_FALSE(device_->EndDoc());
    EXPECT_EQ(CallsOf("Close"), 1) << "closed all the same";
}

// A new device inside an open document continues the same job with the new settings.
TEST_F(JobTest, ResetInsideADocumentRestartsTheSameJob)
{
    Open();
    auto brush = qx::gdi::Brush::Realizable({driver_.Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush),
                                             device_->Surface(), nullptr, nullptr, nullptr, HS_CROSS});
    ASSERT_TRUE(device_->StartPage());
    POINTL origin{};
    ASSERT_TRUE(device_->StartBanding(origin));
    ASSERT_TRUE(driver_.Get<PFN_DrvPaint>(INDEX_DrvPaint)(device_->Surface(), nullptr, brush.get(), nullptr,
                                                          R2_COPYPEN));
    PRIVDEVMODE changed = LetterRecord();
    // Three copies make the new record differ, so the restart packet can only match if it carries
    // the new device's settings.
    changed.dm.dmCopies = 3;
    Device next(driver_, &changed);
    ASSERT_TRUE(driver_.Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(device_->Pdev(), next.Pdev()));
    // The old device goes away before the new one starts its document; the job has to outlive it.
    device_.reset();
    backEnd_.Log().writes.clear();
    ASSERT_TRUE(next.StartDoc());
    const Bytes restart = Bytes().U32(KM_STARTDOC).Append(std::vector<BYTE>(
        reinterpret_cast<const BYTE*>(&changed), reinterpret_cast<const BYTE*>(&changed) + sizeof changed));
    ASSERT_EQ(backEnd_.Log().writes.size(), 1u);
    EXPECT_EQ(Compare(backEnd_.Log().writes[0], Bytes().Append(restart).U32(8).Complete()), "same");
    EXPECT_EQ(backEnd_.Log().startDocs.size(), 1u) << "no second job";

    auto another = qx::gdi::Brush::Realizable({driver_.Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush),
                                               next.Surface(), nullptr, nullptr, nullptr, HS_CROSS});
    ASSERT_TRUE(next.StartPage());
    ASSERT_TRUE(next.StartBanding(origin));
    ASSERT_TRUE(driver_.Get<PFN_DrvPaint>(INDEX_DrvPaint)(next.Surface(), nullptr, another.get(), nullptr,
                                                          R2_COPYPEN));
    // This brush is the new device's first, yet number 1 is expected, because the one painted
    // before the reset counts as well.
    EXPECT_EQ(Compare(backEnd_.Log().writes.back(), PaintPacket(false, Realized(1), nullptr, R2_COPYPEN).Complete()),
              "same")
        << "brush numbers go on across the reset";
    EXPECT_TRUE(next.EndDoc());
    EXPECT_EQ(backEnd_.Log().misuse, 0u);
}

struct EscapeCase {
    ULONG escape;
    std::vector<BYTE> input;
    ULONG answer;
};

class Escapes : public JobTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(Escapes, AnswerOnlyTheSupportQuery)
{
    Open();
    std::vector<BYTE> input = GetParam().input;
    auto* escape = driver_.Get<PFN_DrvEscape>(INDEX_DrvEscape);
    EXPECT_EQ(escape(device_->Surface(), GetParam().escape, static_cast<ULONG>(input.size()),
                     input.empty() ? nullptr : input.data(), 0, nullptr),
              GetParam().answer);
    // A query without the 16 bits it asks about answers as the fault guard does.
    if (GetParam().escape == QUERYESCSUPPORT && input.size() < sizeof(WORD)) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    }
}

// Input for a support query: the escape asked about in the first 16 bits, then a zero word.
std::vector<BYTE> Asking(WORD escape)
{
    return Bytes().U16(escape).U16(0).Data();
}

// The query reports 5000 and 10962 as supported, the latter with the answer 10265, but calling
// either directly returns 0. Input of 0 or 1 byte is too short to hold the WORD, and answers 1
// with the last error set.
INSTANTIATE_TEST_SUITE_P(Table, Escapes,
                         testing::Values(EscapeCase{QUERYESCSUPPORT, Asking(QUERYESCSUPPORT), 1},
                                         EscapeCase{QUERYESCSUPPORT, Asking(5000), 1},
                                         EscapeCase{QUERYESCSUPPORT, Asking(10962), 10265},
                                         EscapeCase{QUERYESCSUPPORT, Asking(1), 0},
                                         EscapeCase{QUERYESCSUPPORT, {}, 1},
                                         EscapeCase{QUERYESCSUPPORT, {0x08}, 1},
                                         EscapeCase{5000, {}, 0},
                                         EscapeCase{10962, Asking(1), 0},
                                         EscapeCase{4, {}, 0}));

} // namespace
} // namespace kmdtest
