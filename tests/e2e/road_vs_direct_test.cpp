// The whole road against the direct path: the same RGB page, the size of the printable area,
// printed both ways with the same job record. The road sends the direct path's raster byte
// for byte; what it adds is the job's name on the PJL job line and the colour hint its page
// classification allows. Pure black in an image is the one thing the road prints otherwise:
// the back end draws it as near-black (2, 2, 2), which prints in the colour inks, while the
// direct path hands (0, 0, 0) to the black-only separation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pcl_job_decoder.h"
#include "tests/support/road_and_direct.h"

namespace {

using qx::road::Model;
using qx::road::PageSize;
using qx::road::RgbImage;
using Bytes = std::vector<uint8_t>;

Bytes Take(const std::filesystem::path& job)
{
    std::ifstream file(job, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(job);
    return qx::test::WithoutClock(bytes);
}

// Erases the first `what` found in `job`, with `extra` bytes after it; false when absent.
bool Erase(Bytes& job, std::string_view what, size_t extra)
{
    const auto at = std::search(job.begin(), job.end(), what.begin(), what.end());
    if (at == job.end() || static_cast<size_t>(job.end() - at) < what.size() + extra)
        return false;
    job.erase(at, at + static_cast<ptrdiff_t>(what.size() + extra));
    return true;
}

// The job without its job name (the road's device context carries the spooler's job id
// text, the direct path's none) and without the colour hint (a configuration command of
// seven data bytes starting 08 09, sent when the page has been classified).
Bytes WithoutRoadExtras(Bytes job)
{
    constexpr std::string_view kNameLine = "@PJL JOB NAME=\"";
    const auto name = std::search(job.begin(), job.end(), kNameLine.begin(), kNameLine.end());
    if (name != job.end()) {
        const auto from = name + static_cast<ptrdiff_t>(kNameLine.size());
        job.erase(from, std::find(from, job.end(), '"'));
    }
    Erase(job, std::string_view("\033*o7W\x08\x09", 7), 5);
    return job;
}

// The raster of the job: from the start of raster graphics to its end.
Bytes Raster(const Bytes& job)
{
    constexpr std::string_view kStart = "\033*r1A";
    constexpr std::string_view kEnd = "\033*rC";
    const auto start = std::search(job.begin(), job.end(), kStart.begin(), kStart.end());
    const auto end = std::find_end(start, job.end(), kEnd.begin(), kEnd.end());
    return end == job.end() ? Bytes{} : Bytes(start, end + static_cast<ptrdiff_t>(kEnd.size()));
}

// What the back end makes of an image's pixels before they print.
RgbImage NearBlackForBlack(RgbImage image)
{
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        if (image.rgb[i] == 0 && image.rgb[i + 1] == 0 && image.rgb[i + 2] == 0)
            std::fill_n(image.rgb.begin() + static_cast<ptrdiff_t>(i), 3, uint8_t{2});
    }
    return image;
}

RgbImage DarkGreyRectangle(PageSize size)
{
    RgbImage image = qx::road::RectangleImage(size);
    for (uint8_t& channel : image.rgb)
        channel = channel == 0 ? 1 : channel;
    return image;
}

struct Page {
    const char* name;
    RgbImage (*make)(PageSize);
    bool pureBlack;
};

class RoadVsDirect : public testing::TestWithParam<Page> {};

// A page without pure black costs the road no more than the direct path beyond its name and
// colour hint; with pure black it costs what the direct path costs for near-black, more than
// for the page as it is.
TEST_P(RoadVsDirect, TheRoadSendsTheDirectPathsRaster)
{
    const Page& page = GetParam();
    const RgbImage image = page.make(qx::road::DirectPageSize(Model::Qx7));
    const Bytes road = Take(qx::road::PrintOnRoad(image, Model::Qx7));
    const Bytes direct = Take(qx::road::PrintDirect(page.pureBlack ? NearBlackForBlack(image) : image, Model::Qx7));
    ASSERT_FALSE(Raster(road).empty());
    EXPECT_TRUE(Raster(road) == Raster(direct)) << "raster bytes " << Raster(road).size() << " on the road, "
                                                 << Raster(direct).size() << " direct";
    EXPECT_TRUE(WithoutRoadExtras(road) == WithoutRoadExtras(direct));
    if (!page.pureBlack) {
        EXPECT_LE(WithoutRoadExtras(road).size(), direct.size());
        return;
    }
    // Drawn as near-black, pure black is diffused into the colour inks, where the direct path
    // lays solid black.
    const Bytes solid = Take(qx::road::PrintDirect(image, Model::Qx7));
    EXPECT_GT(Raster(road).size(), Raster(solid).size());
}

INSTANTIATE_TEST_SUITE_P(Pages, RoadVsDirect,
                         testing::Values(Page{"Blank", qx::road::WhiteImage, false},
                                         Page{"DarkGreyRectangle", DarkGreyRectangle, false},
                                         Page{"BlackRectangle", qx::road::RectangleImage, true}),
                         [](const testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

} // namespace
