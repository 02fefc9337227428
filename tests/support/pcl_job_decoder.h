#pragma once
// Reads a whole printer job back: PJL lines, PCL commands in the order sent, and per page
// the image of each plane row as the printer builds it from the raster commands.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::test {

// A job a printer could not read: a command cut short, a bad value, or raster data that
// does not fit the row.
struct JobDecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One PCL command: ESC, the parameter and group characters ("*b"), the value text and the
// terminator; data is the block that follows commands that carry one. Two-character
// commands (ESC E) have an empty group and value and the second character as terminator.
struct PclCommand {
    std::string group;
    std::string value;
    char terminator = 0;
    std::vector<uint8_t> data;
};

// The rows of one plane row index of a page (plane 0 is the first plane of every raster row).
struct PlaneImage {
    std::vector<std::vector<uint8_t>> rows;
};

// An absolute cursor position (ESC *p # X or Y) and the raster row count of the page when it
// came: a page printed in parts (booklet halves) starts each part with one. The value is in
// the units per inch the last unit-of-measure command (ESC &u # D) set, 300 before one.
struct CursorMove {
    size_t row = 0;
    char axis = 0;
    long value = 0;
    long unitsPerInch = 300;
};

struct DecodedPage {
    std::vector<PlaneImage> planes;
    size_t rowCount = 0;
    std::vector<CursorMove> moves;
};

struct DecodedJob {
    std::vector<std::string> pjlLines;
    std::vector<PclCommand> commands;
    std::vector<DecodedPage> pages;
    size_t nullBytes = 0;
};

// Decodes a job whose plane row p holds rowBytes[p] bytes (the last entry holds for the
// planes past the list).
DecodedJob DecodeJob(std::span<const uint8_t> job, std::span<const size_t> rowBytes);

// The plane row bytes of the pages that follow a Configure Raster Data block (ESC *g#W),
// given its data.
using RowBytesOfRaster = std::function<std::vector<size_t>(std::span<const uint8_t> configuration)>;
// A page as it ends, with the row bytes it was decoded with.
using PageSink = std::function<void(DecodedPage&& page, std::span<const size_t> rowBytes)>;

// Reads a job page by page, each page's rows as its own raster configuration lays them out;
// a page is handed on as it ends and not kept, and neither are the commands.
void DecodeEachPage(std::span<const uint8_t> job, const RowBytesOfRaster& rowBytesOf, const PageSink& sink);

// The same, with each command handed on as it comes (its data too) and not kept.
using CommandSink = std::function<void(const PclCommand& command)>;
void DecodeEachPage(std::span<const uint8_t> job, const RowBytesOfRaster& rowBytesOf, const PageSink& sink,
                    const CommandSink& commands);

// Reads the next bytes of a job into `into`, as many as it can; 0 at the job's end.
using JobSource = std::function<size_t(std::span<uint8_t> into)>;

// The pages of a job read from its source, every row decoded and checked as DecodeEachPage
// does, none kept: neither the job nor a page's rows is ever held whole.
size_t CountPages(const JobSource& job, const RowBytesOfRaster& rowBytesOf);

// The job without its clock lines (@PJL SET DATE and TIME), which differ from run to run.
std::vector<uint8_t> WithoutClock(const std::vector<uint8_t>& job);

} // namespace qx::test
