// The bytes of whole jobs through the installed driver set, pinned: photographs enlarged and
// reduced, a page of text, a page of vector drawing and a blank page at the default quality,
// each hashed without its clock lines. Speed work on the print road must leave every one of
// these bits alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kmd/default_record.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/whole_road.h"

namespace {

constexpr char16_t kQx7[] = u"QX7 whole road";
constexpr char16_t kQx5[] = u"QX5 whole road";

enum class Content { SmallPhoto, LargePhoto, Text, Vector, Blank, PhotoThenText };

struct PinnedJob {
    const char* name;
    const char16_t* printer;
    Content content;
    uint64_t hash;
    size_t size;
    short orientation = 1;
};

const std::shared_ptr<const qx::host::Image>& SmallPhoto()
{
    static const std::shared_ptr<const qx::host::Image> photo = qx::road::SyntheticPhoto(300, 400);
    return photo;
}

// Larger than the printable area, so it is reduced.
const std::shared_ptr<const qx::host::Image>& LargePhoto()
{
    static const std::shared_ptr<const qx::host::Image> photo = qx::road::SyntheticPhoto(2550, 3300);
    return photo;
}

int PagesOf(Content content)
{
    return content == Content::PhotoThenText ? 2 : 1;
}

void Draw(Content content, qx::host::Job& job, int page)
{
    switch (content) {
    case Content::SmallPhoto: qx::road::DrawPhotoPage(job, SmallPhoto()); break;
    case Content::LargePhoto: qx::road::DrawPhotoPage(job, LargePhoto()); break;
    case Content::Text: qx::road::DrawTextPage(job); break;
    case Content::Vector: qx::road::DrawVectorPage(job); break;
    case Content::Blank: qx::road::DrawBlankPage(job); break;
    case Content::PhotoThenText:
        if (page == 1)
            qx::road::DrawPhotoPage(job, SmallPhoto());
        else
            qx::road::DrawTextPage(job);
        break;
    }
}

class WholeRoad : public testing::TestWithParam<PinnedJob> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(qx::road::InstallPrinter(kQx7, u"KV QX7 Series Printer", QX_TEST_DRIVER_DIR));
        ASSERT_TRUE(qx::road::InstallPrinter(kQx5, u"KV QX5 Printer", QX_TEST_DRIVER_DIR));
    }

    qx::host::Driver driver_{std::filesystem::path(QX_TEST_DRIVER_DIR) / "libqeltakmd.so"};
};

// The QX7 prints the plain Letter record, upright or turned, the QX5 the driver's default for it.
TEST_P(WholeRoad, KeepsItsBytes)
{
    const PinnedJob& pinned = GetParam();
    PRIVDEVMODE letter = kmdtest::LetterRecord();
    letter.dm.dmOrientation = pinned.orientation;
    const qx::road::RoadOutcome outcome =
        qx::road::PrintJob(driver_, pinned.printer, pinned.printer == kQx7 ? &letter : nullptr, PagesOf(pinned.content),
                           [&pinned](qx::host::Job& job, int page) { Draw(pinned.content, job, page); });
    ASSERT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.jobFile.has_value());
    const std::vector<uint8_t> bytes = qx::road::WithoutClock(qx::e2e::FileBytes(*outcome.jobFile));
    std::filesystem::remove(*outcome.jobFile);
    EXPECT_EQ(bytes.size(), pinned.size);
    EXPECT_EQ(qx::road::Fnv1a(bytes), pinned.hash) << std::hex << "0x" << qx::road::Fnv1a(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WholeRoad,
    testing::Values(PinnedJob{"PhotoEnlarged", kQx7, Content::SmallPhoto, 0x59f36ff9a3772d96ull, 3729619},
                    PinnedJob{"PhotoReduced", kQx7, Content::LargePhoto, 0x50e4088d91ad308dull, 3754638},
                    PinnedJob{"PhotoReducedOnALandscapePage", kQx7, Content::LargePhoto, 0xd4126fd54a2b2ccaull, 2961790, 2},
                    PinnedJob{"TextOnALandscapePage", kQx7, Content::Text, 0xdaa2ef6a1ee2975eull, 744588, 2},
                    PinnedJob{"PhotoOnTheQx5", kQx5, Content::SmallPhoto, 0x2082165e3ff7b728ull, 3747412},
                    PinnedJob{"Text", kQx7, Content::Text, 0x423e986d09ed2a48ull, 813216},
                    PinnedJob{"Vector", kQx7, Content::Vector, 0x0867a45c1abd48d9ull, 724487},
                    PinnedJob{"Blank", kQx7, Content::Blank, 0x10b21c1f22d86e6full, 1546},
                    PinnedJob{"PhotoThenText", kQx7, Content::PhotoThenText, 0x29dfe6d1ad37b63cull, 4541669}),
    [](const testing::TestParamInfo<PinnedJob>& info) { return std::string(info.param.name); });

} // namespace
