/*
 * Turns a finished job file into pictures for the eye. The whole file is read into memory and
 * decoded with the row sizes the caller gives, then the bits of each plane are spread out to one
 * grey byte a pixel and handed to WritePng. The paths come back in page and plane order.
 */
#include "tools/qxprint/plane_pngs.h"

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/rgb_image.h"

namespace qx::print {

std::vector<std::filesystem::path> WritePlanePngs(const std::filesystem::path& jobFile,
                                                  const std::vector<size_t>& planeRowBytes,
                                                  const std::filesystem::path& directory)
{
    std::ifstream in(jobFile, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const qx::test::DecodedJob job = qx::test::DecodeJob(bytes, planeRowBytes);
    std::filesystem::create_directories(directory);
    std::vector<std::filesystem::path> written;
    for (size_t page = 0; page < job.pages.size(); ++page) {
        const auto& planes = job.pages[page].planes;
        for (size_t p = 0; p < planes.size(); ++p) {
            const auto& rows = planes[p].rows;
            // A plane without rows, or whose first row is empty, gives no width to draw with: it
            // gets no file, and the planes after it keep their numbers.
            if (rows.empty() || rows.front().empty())
                continue;
            const size_t width = rows.front().size() * 8;
            std::vector<uint8_t> pixels(width * rows.size(), 255);
            for (size_t y = 0; y < rows.size(); ++y)
                for (size_t x = 0; x < width && x / 8 < rows[y].size(); ++x)
                    if ((rows[y][x / 8] & (0x80 >> (x % 8))) != 0)
                        pixels[y * width + x] = 0;
            const auto path = directory / ("page" + std::to_string(page + 1) + "-plane" + std::to_string(p) + ".png");
            WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(rows.size()), 1, pixels);
            written.push_back(path);
        }
    }
    return written;
}

} // namespace qx::print
