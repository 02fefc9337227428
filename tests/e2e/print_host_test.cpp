// Whole pages fed straight into the virtual printer (the engine's page printer, below the
// print host's road): the bundled sample photo and a text-like page come out as a job whose
// decoded planes follow the input; the same job twice gives the same bytes;
// a job cancelled between bands ends its stream with reset and universal exit.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <new>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/vp_registry.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/win/machine_root.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tests/support/private_folder.h"
#include "tools/qxprint/document/images/bitmap_file.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/job/page_drawing.h"
#include "tools/qxprint/job/page_printer.h"

namespace {

using qx::e2e::FileBytes;
using namespace std::string_literals;
using qx::print::RgbImage;

// The decoded page read at the colour resolution: which inks a colour dot got. The black
// plane's bit rows come first (bit rows per dot times black rows per colour row), then C, M
// and Y; a dot is inked when any bit row of its group has its bit.
class InkedPage {
public:
    explicit InkedPage(const qx::print::PrintResult& result)
    {
        page_ = qx::e2e::FirstPage(FileBytes(result.jobFile), result.planeRowBytes);
        const size_t colourBytes = result.planeRowBytes.back();
        factor_ = result.planeRowBytes.front() / colourBytes;
        colourBits_ = 0;
        for (size_t i = result.planeRowBytes.size(); i > 0 && result.planeRowBytes[i - 1] == colourBytes; --i)
            ++colourBits_;
        colourBits_ /= 3;
        blackRows_ = result.planeRowBytes.size() - 3 * colourBits_;
    }

    size_t PlaneCount() const { return page_.planes.size(); }

    // Which inks the colour dots [0, width) of row y got: bit 0 black, bits 1 to 3 C, M and Y.
    void Row(uint32_t y, uint32_t width, std::vector<uint8_t>& inks) const
    {
        inks.assign(width, 0);
        for (size_t p = 0; factor_ > 0 && p < blackRows_; ++p)
            Mark(p, y, factor_, 1, inks);
        for (size_t ink = 0; ink < 3; ++ink)
            for (size_t k = 0; k < colourBits_; ++k)
                Mark(blackRows_ + ink * colourBits_ + k, y, 1, static_cast<uint8_t>(2 << ink), inks);
    }

private:
    // Adds `mark` to the dots any of whose `perDot` bits in the plane's row y is set. Rows are
    // read through pointers, and paper passed over a word at a time: the sanitizers' build
    // keeps every vector index a call.
    void Mark(size_t plane, size_t y, size_t perDot, uint8_t mark, std::vector<uint8_t>& inks) const
    {
        if (plane >= page_.planes.size() || y >= page_.planes[plane].rows.size())
            return;
        const uint8_t* bytes = page_.planes[plane].rows[y].data();
        const size_t size = std::min(page_.planes[plane].rows[y].size(), (inks.size() * perDot + 7) / 8);
        if (!qx::test::AnyInked(bytes, size))
            return;
        uint8_t* into = inks.data();
        const size_t dots = inks.size();
        for (size_t byte = 0; byte < size; ++byte) {
            if (bytes[byte] == 0)
                continue;
            for (size_t bit = byte * 8; bit < byte * 8 + 8 && bit / perDot < dots; ++bit)
                if ((bytes[byte] & (0x80 >> (bit % 8))) != 0)
                    into[bit / perDot] |= mark;
        }
    }

    qx::test::DecodedPage page_;
    size_t factor_ = 1;
    size_t colourBits_ = 1;
    size_t blackRows_ = 1;
};

// Ink counts over the page's dots whose image pixel falls in a class.
struct Coverage {
    size_t dots = 0;
    size_t black = 0;
    size_t ink[3] = {};
};

bool Near(const uint8_t* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// True when the pixel and its neighbours within 2 image pixels all are white (`white` holds
// each pixel's whiteness): error diffusion may put a dot just past the edge of an inked area.
bool WhiteAround(const RgbImage& image, const std::vector<uint8_t>& white, uint32_t x, uint32_t y)
{
    const uint8_t* isWhite = white.data();
    for (uint32_t yy = y > 2 ? y - 2 : 0; yy <= y + 2 && yy < image.height; ++yy)
        for (uint32_t xx = x > 2 ? x - 2 : 0; xx <= x + 2 && xx < image.width; ++xx)
            if (isWhite[size_t{yy} * image.width + xx] == 0)
                return false;
    return true;
}

struct PageCheck {
    Coverage white, black, red, green, blue;
};

PageCheck Check(const RgbImage& image, const qx::print::PrintResult& result)
{
    const InkedPage page(result);
    PageCheck check;
    // Each image pixel is classed once; every page dot takes the class of its pixel.
    const size_t pixels = size_t{image.width} * image.height;
    std::vector<uint8_t> white(pixels);
    for (size_t i = 0; i < pixels; ++i)
        white[i] = Near(image.rgb.data() + i * 3, 255, 255, 255, 0) ? 1 : 0;
    std::vector<Coverage*> classes(pixels);
    for (uint32_t iy = 0; iy < image.height; ++iy)
        for (uint32_t ix = 0; ix < image.width; ++ix) {
            const uint8_t* p = image.Pixel(ix, iy);
            classes[size_t{iy} * image.width + ix] = WhiteAround(image, white, ix, iy) ? &check.white
                                                     : Near(p, 0, 0, 0, 0)             ? &check.black
                                                     : Near(p, 255, 0, 0, 40)          ? &check.red
                                                     : Near(p, 0, 255, 0, 40)          ? &check.green
                                                     : Near(p, 0, 0, 255, 40)          ? &check.blue
                                                                                       : nullptr;
        }
    Coverage* const* classOf = classes.data();
    // Each page column's image column, found once.
    std::vector<uint32_t> imageColumns(result.placedWidth);
    uint32_t* imageColumn = imageColumns.data();
    for (uint32_t x = 0; x < result.placedWidth; ++x)
        imageColumn[x] = static_cast<uint32_t>(uint64_t{x} * image.width / result.placedWidth);
    std::vector<uint8_t> inks;
    for (uint32_t y = 0; y < result.placedHeight; ++y) {
        page.Row(y, result.placedWidth, inks);
        const uint8_t* dot = inks.data();
        const uint32_t iy = static_cast<uint32_t>(uint64_t{y} * image.height / result.placedHeight);
        Coverage* const* rowClass = classOf + size_t{iy} * image.width;
        for (uint32_t x = 0; x < result.placedWidth; ++x) {
            Coverage* cls = rowClass[imageColumn[x]];
            if (cls == nullptr)
                continue;
            ++cls->dots;
            cls->black += dot[x] & 1u;
            for (size_t ink = 0; ink < 3; ++ink)
                cls->ink[ink] += (dot[x] >> (ink + 1)) & 1u;
        }
    }
    return check;
}

class PrintHost : public ::testing::Test {
protected:
    static RgbImage Sample() { return qx::print::ReadImage(QX_SAMPLES_DIR "/sample.png"); }

    // White with black bars and a black square, like a page of text.
    static RgbImage TextPage()
    {
        RgbImage image{300, 400, std::vector<uint8_t>(300 * 400 * 3, 255)};
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const bool bar = y % 20 < 8 && x >= 20 && x < 280 && (x / 30) % 4 != 3;
                const bool square = y >= 300 && y < 360 && x >= 100 && x < 160;
                if (bar || square)
                    std::fill_n(image.rgb.data() + (size_t{y} * image.width + x) * 3, 3, uint8_t{0});
            }
        return image;
    }
};

TEST_F(PrintHost, TheSamplePhotoPrintsItsColoursAndBlackAndNothingOnWhite)
{
    const RgbImage image = Sample();
    const auto result = qx::print::PrintImage(image, qx::print::Model::Qx7);
    ASSERT_EQ(result.status, 0);
    const PageCheck c = Check(image, result);
    ASSERT_GT(c.white.dots, 0u);
    EXPECT_EQ(c.white.black + c.white.ink[0] + c.white.ink[1] + c.white.ink[2], 0u);
    ASSERT_GT(c.black.dots, 0u);
    EXPECT_EQ(c.black.black, c.black.dots);
    EXPECT_EQ(c.black.ink[0] + c.black.ink[1] + c.black.ink[2], 0u);
    // Red is magenta and yellow, green cyan and yellow, blue cyan and magenta.
    ASSERT_GT(c.red.dots, 0u);
    EXPECT_GT(c.red.ink[1], c.red.dots / 2);
    EXPECT_GT(c.red.ink[2], c.red.dots / 2);
    EXPECT_LT(c.red.ink[0], c.red.dots / 10);
    ASSERT_GT(c.green.dots, 0u);
    EXPECT_GT(c.green.ink[0], c.green.dots / 2);
    EXPECT_GT(c.green.ink[2], c.green.dots / 2);
    EXPECT_LT(c.green.ink[1], c.green.dots / 10);
    ASSERT_GT(c.blue.dots, 0u);
    EXPECT_GT(c.blue.ink[0], c.blue.dots / 2);
    EXPECT_GT(c.blue.ink[1], c.blue.dots / 2);
    EXPECT_LT(c.blue.ink[2], c.blue.dots / 10);
}

TEST_F(PrintHost, ATextPageIsBlackInkOnly)
{
    const RgbImage image = TextPage();
    for (const auto model : {qx::print::Model::Qx7, qx::print::Model::Qx5}) {
        const auto result = qx::print::PrintImage(image, model);
        ASSERT_EQ(result.status, 0);
        const PageCheck c = Check(image, result);
        ASSERT_GT(c.black.dots, 0u);
        EXPECT_EQ(c.black.black, c.black.dots);
        EXPECT_EQ(c.white.black, 0u);
        const InkedPage page(result);
        size_t colour = 0;
        std::vector<uint8_t> inks;
        for (uint32_t y = 0; y < result.placedHeight; ++y) {
            page.Row(y, result.placedWidth, inks);
            const uint8_t* dot = inks.data();
            for (uint32_t x = 0; x < result.placedWidth; ++x)
                colour += static_cast<size_t>(std::popcount(static_cast<unsigned>(dot[x] >> 1)));
        }
        EXPECT_EQ(colour, 0u);
    }
}

TEST_F(PrintHost, TheSameJobTwiceGivesTheSameBytes)
{
    const RgbImage image = Sample();
    const auto first = qx::print::PrintImage(image, qx::print::Model::Qx7);
    const auto second = qx::print::PrintImage(image, qx::print::Model::Qx7);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    ASSERT_NE(first.jobFile, second.jobFile);
    const auto bytes = FileBytes(first.jobFile);
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_EQ(FileBytes(second.jobFile), bytes);
}

TEST_F(PrintHost, ACancelledPageEndsWithResetAndExitAndNothingAfter)
{
    const RgbImage image = Sample();
    const auto complete = FileBytes(qx::print::PrintImage(image, qx::print::Model::Qx7).jobFile);
    auto printer = qx::engine::test::OpenPrinter(u"QX7");
    const auto result = qx::print::PrintImage(image, qx::print::Model::Qx7, [&](int band) {
        if (band == 3)
            JvxSetCancelState(printer.get(), 0, 1);
    });
    JvxSetCancelState(printer.get(), 0, 0);
    EXPECT_EQ(result.status, -6);
    const auto bytes = FileBytes(result.jobFile);
    const std::string end = "\033E\033%-12345X";
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(std::string(bytes.end() - static_cast<ptrdiff_t>(end.size()), bytes.end()), end);
    EXPECT_LT(bytes.size(), complete.size() / 2);
}

// The files of the spool's job directory: what a reader of the spool would take as jobs.
std::set<std::string> SpoolFiles()
{
    std::set<std::string> names;
    const auto jobs = qx::MachineDirectory("spool") / "jobs";
    if (std::filesystem::exists(jobs))
        for (const auto& entry : std::filesystem::directory_iterator(jobs))
            names.insert(entry.path().filename().string());
    return names;
}

// A page that fails (here the spooler refuses a write) drops its spool job: no job file, no
// new file in the spool, and the failure reported.
TEST_F(PrintHost, AFailedPageLeavesNothingThatLooksPrinted)
{
    const RgbImage image = TextPage();
    qx::print::EnsurePrinter(qx::print::Model::Qx7);
    const auto before = SpoolFiles();
    qx::spool::SetWriteBehaviourForTests({.failCall = 3, .failError = ERROR_WRITE_FAULT});
    const auto result = qx::print::PrintImage(image, qx::print::Model::Qx7);
    qx::spool::SetWriteBehaviourForTests({});
    EXPECT_LT(result.status, 0);
    EXPECT_TRUE(result.jobFile.empty());
    EXPECT_EQ(SpoolFiles(), before);
}

// A finished page the spooler cannot commit (its temporary job file is gone when the job ends)
// is reported with the spooler's error, and leaves nothing behind either.
TEST_F(PrintHost, AJobTheSpoolerCannotFinishReportsTheSpoolersError)
{
    const RgbImage image = TextPage();
    qx::print::EnsurePrinter(qx::print::Model::Qx7);
    const auto jobs = qx::MachineDirectory("spool") / "jobs";
    std::filesystem::create_directories(jobs);
    const auto before = SpoolFiles();
    std::filesystem::path removed;
    const auto result = qx::print::PrintImage(image, qx::print::Model::Qx7, [&](int band) {
        for (const auto& entry : std::filesystem::directory_iterator(jobs))
            if (band == 0 && entry.path().extension() == ".tmp")
                std::filesystem::remove(removed = entry.path());
    });
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(result.status, qx::print::kJobNotCommitted);
    EXPECT_NE(result.spoolerError, 0u);
    EXPECT_TRUE(result.jobFile.empty());
    EXPECT_EQ(SpoolFiles(), before);
}

} // namespace

namespace {

// Both readers of image files refuse it: the one into packed RGB and the one into the job's
// source bitmap.
void ExpectImageError(const std::filesystem::path& path)
{
    EXPECT_THROW(qx::print::ReadImage(path), qx::print::ImageError);
    EXPECT_THROW(qx::print::ReadBitmapFile(path), qx::print::ImageError);
}

TEST(PrintHostImages, BadFilesGiveAnImageError)
{
    const qx::test::PrivateFolder dir("qxprint-images-");
    const std::vector<uint8_t> png = FileBytes(QX_SAMPLES_DIR "/sample.png");
    const std::string sample(png.begin(), png.end());
    const std::pair<const char*, std::string> cases[] = {
        {"empty.ppm", ""},
        {"text.ppm", "hello, printer"},
        {"huge.ppm", "P6\n99999 99999\n255\n"},
        {"zero.ppm", "P6\n0 5\n255\n"},
        {"maxvalue.ppm", "P6\n1 1\n65535\n\x01\x02\x03\x04\x05\x06"},
        {"short.ppm", "P6\n4 4\n255\nabc"},
        {"cut.png", sample.substr(0, 200)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::ofstream(dir / name, std::ios::binary) << bytes;
        ExpectImageError(dir / name);
    }
    ExpectImageError(dir / "missing.png");
    // A comment in the header and a maximum value below 255, scaled up.
    std::ofstream(dir / "ok.ppm", std::ios::binary) << "P6 # c\n2 1\n15\n" << std::string("\x0f\x00\x00\x00\x0f\x00", 6);
    const RgbImage ppm = qx::print::ReadImage(dir / "ok.ppm");
    EXPECT_EQ(ppm.width, 2u);
    EXPECT_EQ(ppm.rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
}

// The largest single allocation made through operator new while a test watches.
std::atomic<bool> gWatchAllocations{false};
std::atomic<size_t> gLargestAllocation{0};

// A PNG of the given header (8-bit RGB) whose image data is `dataBytes` zero bytes (filter
// bytes included).
std::string PngClaiming(uint32_t width, uint32_t height, bool interlaced, size_t dataBytes)
{
    const auto chunk = [](const char* type, const std::string& data) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(data.size() >> (24 - 8 * i));
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        std::string tail(4, '\0');
        for (int i = 0; i < 4; ++i)
            tail[i] = static_cast<char>(crc >> (24 - 8 * i));
        return bytes + body + tail;
    };
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<char>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = 2;
    header[12] = interlaced ? 1 : 0;
    const std::string raw(dataBytes, '\0');
    std::string packed(compressBound(raw.size()), '\0');
    uLongf packedSize = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              raw.size(), 9);
    packed.resize(packedSize);
    return "\x89PNG\r\n\x1a\n"s + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

// An image header that claims far more pixels than the file holds costs no more memory than
// the data there is; an image past the size limits is refused with libpng's structures freed
// (the sanitizer build reports any leak).
TEST(PrintHostImages, LyingHeadersAreRefusedBeforeTheyCostMemory)
{
    const qx::test::PrivateFolder dir("qxprint-lying-");
    const std::pair<const char*, std::string> cases[] = {
        {"lying.ppm", "P6\n20000 5000\n255\n"},
        {"lying.png", PngClaiming(20000, 5000, false, 60001)},
        {"lying-interlaced.png", PngClaiming(20000, 5000, true, 60001)},
        {"oversized.png", PngClaiming(20000, 20000, false, 60001)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::ofstream(dir / name, std::ios::binary) << bytes;
        gLargestAllocation = 0;
        gWatchAllocations = true;
        ExpectImageError(dir / name);
        gWatchAllocations = false;
        EXPECT_LT(gLargestAllocation.load(), size_t{4} << 20);
    }
    // 3 x 2: two rows of a filter byte and 9 bytes; interlaced, passes 1, 4 and 6 hold one
    // pixel each and pass 7 the second row.
    std::ofstream(dir / "small.png", std::ios::binary) << PngClaiming(3, 2, false, 2 * 10);
    std::ofstream(dir / "small-interlaced.png", std::ios::binary) << PngClaiming(3, 2, true, 3 * 4 + 10);
    for (const char* name : {"small.png", "small-interlaced.png"}) {
        const RgbImage image = qx::print::ReadImage(dir / name);
        EXPECT_EQ(image.rgb, std::vector<uint8_t>(3 * 2 * 3, 0)) << name;
        EXPECT_TRUE(qx::print::ReadBitmapFile(dir / name).bits == qx::print::SourceBitmap(image).bits) << name;
    }
}

} // namespace

// Every form of the global operators, so that the library's nothrow and array forms are
// counted too and are freed by the same allocator.
namespace {

void* Allocate(size_t size) noexcept
{
    if (gWatchAllocations.load(std::memory_order_relaxed)) {
        size_t largest = gLargestAllocation.load();
        while (size > largest && !gLargestAllocation.compare_exchange_weak(largest, size)) {
        }
    }
    return std::malloc(size != 0 ? size : 1);
}

} // namespace

void* operator new(size_t size)
{
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
