// The PNG reader against files made byte by byte: what a file may cost to read, the chunks that
// still shape the picture, and what a person is told about a file that cannot be read.
#include "tools/qxprint/document/images/image_reading.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fuzz_seed.h"
#include "tests/support/private_folder.h"
#include "tools/qxprint/document/images/rgb_image.h"

namespace qx::print {
namespace {

namespace fs = std::filesystem;

std::string BigEndian32(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string PngChunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(static_cast<uint32_t>(crc));
}

std::string Deflated(const std::string& bytes)
{
    std::string packed(compressBound(bytes.size()), '\0');
    uLongf packedSize = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), 9);
    packed.resize(packedSize);
    return packed;
}

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The signature and the header of an 8-bit image of this colour type (2 RGB, 6 RGB and alpha).
std::string PngStart(uint32_t width, uint32_t height, char colourType)
{
    return kPngSignature +
           PngChunk("IHDR", BigEndian32(width) + BigEndian32(height) + std::string{8, colourType, 0, 0, 0});
}

// A whole PNG: its header, the chunks given, its rows (each unfiltered) and its end.
std::string PngFile(uint32_t width, uint32_t height, char colourType, const std::string& chunks,
                    const std::vector<std::string>& rows)
{
    std::string raw;
    for (const std::string& row : rows)
        raw += '\0' + row;
    return PngStart(width, height, colourType) + chunks + PngChunk("IDAT", Deflated(raw)) + PngChunk("IEND", "");
}

// The message ReadPng refuses the file with, or "" when it reads.
std::string PngRefusal(const fs::path& path)
{
    try {
        ReadPng(path);
    } catch (const ImageError& error) {
        return error.what();
    }
    return "";
}

// Reads in a child process: its exit status is what `read` returns; its peak memory comes
// back beside it.
struct ChildRead {
    int status = -1;
    long peakKiB = 0;
};

ChildRead InAChild(const std::function<int()>& read)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(read());
    ChildRead result;
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.peakKiB = usage.ru_maxrss;
    }
    return result;
}

// Whether reading the header and reading the pixels both refused the file as cut short.
ChildRead ReadInAChild(const fs::path& path)
{
    return InAChild([&] {
        const std::string cutShort = path.string() + ": the PNG is cut short";
        int wrong = 1;
        try {
            reading::ReadImageSize(path);
        } catch (const ImageError& error) {
            wrong = error.what() == cutShort ? 0 : 1;
        }
        return wrong + (PngRefusal(path) == cutShort ? 0 : 2);
    });
}

class PngReading : public testing::Test {
protected:
    fs::path File(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    const qx::test::PrivateFolder dir_{"qxprint-png-"};
};

// A chunk that declares 2 GiB in a file of 141 bytes is refused as cut short before libpng
// allocates its declared length: the reading child's peak memory stays near the parent's.
TEST_F(PngReading, AChunkLongerThanTheRestOfTheFileCostsNothingToRefuse)
{
    rusage own{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &own), 0);
    const long capKiB = own.ru_maxrss + 256 * 1024;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP"}) {
        SCOPED_TRACE(type);
        const std::string bytes = PngStart(1, 1, 2) + BigEndian32(0x7ffffff0) + type + "Comment" +
                                  std::string(1, '\0') + std::string(92, 'x');
        ASSERT_EQ(bytes.size(), 141u);
        qx::test::WriteFuzzSeed("print_input_fuzz", std::string("png-") + type + "-longer-than-the-file",
                                {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        const ChildRead read = ReadInAChild(File(std::string(type) + ".png", bytes));
        EXPECT_EQ(read.status, 0) << "1: the header's reading, 2: the pixels' reading was not refused as cut short";
        EXPECT_LT(read.peakKiB, capKiB);
    }
}

// A chunk the host never reads that declares four times the memory the reading may take, in a
// file as long as that made sparse (a header of 41 bytes on disk), is skipped as it is read,
// never held: the reading child's peak memory stays near the parent's, and the zeros where the
// next chunk should be are damage. Held whole, the chunk would pass the bound four times over;
// a larger claim shows no more and costs seconds to read through.
TEST_F(PngReading, AChunkNeverReadCostsNothingInASparseFileAsLongAsItClaims)
{
    constexpr uint32_t kBoundMiB = 32;
    constexpr uint32_t kClaimMiB = 4 * kBoundMiB;
    rusage own{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &own), 0);
    const long capKiB = own.ru_maxrss + long{kBoundMiB} * 1024;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT"}) {
        SCOPED_TRACE(type);
        const std::string header = PngStart(1, 1, 2) + BigEndian32(kClaimMiB << 20) + type;
        ASSERT_EQ(header.size(), 41u);
        const fs::path path = File(std::string(type) + ".png", header);
        fs::resize_file(path, uintmax_t{kClaimMiB + 1} << 20);
        const std::string damaged = path.string() + ": the PNG data is damaged: its parts are missing, out of order "
                                                    "or malformed; save the image again or convert it, then print the new file";
        const ChildRead read = InAChild([&] { return PngRefusal(path) == damaged ? 0 : 1; });
        fs::remove(path);
        EXPECT_EQ(read.status, 0) << "not refused as damaged";
        EXPECT_LT(read.peakKiB, capKiB);
    }
}

// Text in many chunks, and in chunks far larger than the pixels, is the file's own: it reads.
TEST_F(PngReading, ManyAndLargeTextChunksStillRead)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += PngChunk("tEXt", "Comment" + std::string(1, '\0') + "line " + std::to_string(i));
    const std::string words(3'000'000, 'w');
    text += PngChunk("tEXt", "Description" + std::string(1, '\0') + words);
    text += PngChunk("zTXt", "Source" + std::string(2, '\0') + Deflated(words));
    text += PngChunk("iTXt", "Title" + std::string(5, '\0') + words);
    const std::vector<std::string> rows = {std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9),
                                           std::string("\xa0\xb0\xc0\xd0\xe0\xf0\x01\x02\x03", 9)};
    const fs::path path = File("text.png", PngFile(3, 2, 2, text, rows));
    const RgbImage image = ReadPng(path);
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    EXPECT_EQ(std::string(image.rgb.begin(), image.rgb.end()), rows[0] + rows[1]);
}

// Transparency is composited over white in the light the file says its values stand for: the
// gAMA, sRGB and tRNS chunks are still read.
TEST_F(PngReading, GammaAndTransparencyChunksStillShapeTheComposite)
{
    // Black at half opacity, then opaque blue.
    const std::vector<std::string> halfBlack = {std::string("\x00\x00\x00\x80\x00\x00\xff\xff", 8)};
    const struct {
        const char* what;
        std::string chunks;
        uint8_t grey;
    } cases[] = {
        {"no word on the light: mixed as given", "", 127},
        {"gAMA of a linear file", PngChunk("gAMA", BigEndian32(100000)), 127},
        {"gAMA of a display's curve: mixed in linear light", PngChunk("gAMA", BigEndian32(45455)), 186},
        {"sRGB", PngChunk("sRGB", std::string(1, '\0')), 186},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbImage image = ReadPng(File("alpha.png", PngFile(2, 1, 6, c.chunks, halfBlack)));
        EXPECT_EQ(std::vector<uint8_t>(image.rgb.begin(), image.rgb.end()),
                  (std::vector<uint8_t>{c.grey, c.grey, c.grey, 0, 0, 255}));
    }
    const std::vector<std::string> blackAndColour = {std::string("\x00\x00\x00\x10\x20\x30", 6)};
    const RgbImage keyed = ReadPng(File("keyed.png", PngFile(2, 1, 2, PngChunk("tRNS", std::string(6, '\0')),
                                                              blackAndColour)));
    EXPECT_EQ(std::vector<uint8_t>(keyed.rgb.begin(), keyed.rgb.end()),
              (std::vector<uint8_t>{255, 255, 255, 0x10, 0x20, 0x30}))
        << "the colour tRNS names is transparent";
}

// A file libpng cannot decode is refused in words that name the file, say what is wrong and
// what to do, none of them the decoder's own.
TEST_F(PngReading, DamageIsToldInWordsNamingTheFile)
{
    const std::vector<std::string> rows = {std::string("\x10\x20\x30", 3)};
    const std::string whole = PngFile(1, 1, 2, "", rows);
    // A deflate stream whose header asks for a window larger than deflate allows.
    const std::string badWindow = PngStart(1, 1, 2) +
                                  PngChunk("IDAT", "\x88\x1c" + Deflated('\0' + rows[0]).substr(2)) +
                                  PngChunk("IEND", "");
    std::string badChecksum = whole;
    badChecksum[30] = static_cast<char>(badChecksum[30] ^ 0x55);
    const std::string noHeader = kPngSignature + whole.substr(33);
    const struct {
        const char* name;
        std::string bytes;
        const char* what;
    } cases[] = {
        {"stream.png", badWindow, "its compressed pixels cannot be unpacked"},
        {"checksum.png", badChecksum, "a checksum does not match its data"},
        {"headless.png", noHeader, "its parts are missing, out of order or malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = File(c.name, c.bytes);
        EXPECT_EQ(PngRefusal(path), path.string() + ": the PNG data is damaged: " + c.what +
                               "; save the image again or convert it, then print the new file");
    }
}

} // namespace
} // namespace qx::print
