// Reads a job the way a printer does: PJL lines until the language switch, then PCL
// commands, with raster rows decoded plane by plane from each command's meaning.
#include "tests/support/pcl_job_decoder.h"

#include <algorithm>
#include <string>

#include "tests/support/pcl_raster_decoder.h"

namespace qx::test {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
// Advance refuses to pass this bound, so a damaged vertical move cannot make the padding allocate
// blank rows without limit.
constexpr size_t kMaxPageRows = 1 << 16;
constexpr size_t kMaxPlanes = 64;
constexpr long kDefaultUnitsPerInch = 300;

// The job's bytes in memory, or a window onto a source read as the parser moves on: a
// window holds at least what one step looks at (a command's data block), never the job.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // Keeps a pointer to the source, which must outlive the reader. Nothing is read until the
    // first look ahead.
    explicit ByteReader(const JobSource& source) : source_(&source) {}

    bool AtEnd() { return !Have(1); }
    // Counted from the start of the job: passed_ holds the bytes already dropped from the window.
    size_t Position() const { return passed_ + next_; }
    // Gives 0 at the end as well as for a real null byte; a caller that must tell them apart asks
    // AtEnd first.
    uint8_t Peek() { return AtEnd() ? 0 : bytes_[next_]; }

    uint8_t Byte()
    {
        if (AtEnd())
            throw JobDecodeError("job cut short at byte " + std::to_string(Position()));
        return bytes_[next_++];
    }

    // The next `count` bytes, valid until the next call.
    std::span<const uint8_t> Take(size_t count)
    {
        if (!Have(count))
            throw JobDecodeError("data block of " + std::to_string(count) + " bytes past the end of the job");
        const auto taken = bytes_.subspan(next_, count);
        next_ += count;
        return taken;
    }

    bool StartsWith(std::string_view text)
    {
        return Have(text.size()) &&
               std::equal(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(next_));
    }

private:
    static constexpr size_t kWindowBytes = size_t{256} << 10;

    // Whether `count` bytes lie ahead; a source is read on until they do or it ends.
    bool Have(size_t count)
    {
        if (bytes_.size() - next_ >= count)
            return true;
        if (source_ == nullptr)
            return false;
        // The unread tail moves to the front of the window and the bytes before it are added to
        // passed_, which keeps Position right. passed_ has to take next_ before it is zeroed.
        const size_t kept = bytes_.size() - next_;
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(next_));
        passed_ += next_;
        next_ = 0;
        window_.resize(std::max({kWindowBytes, count, window_.size()}));
        size_t filled = kept;
        // A source may deliver less than asked, so it is read again until `count` bytes are there.
        // The span offered is never empty here, so a read of 0 means the end of the job.
        while (filled < count) {
            const size_t read = (*source_)(std::span(window_).subspan(filled));
            if (read == 0)
                break;
            filled += read;
        }
        // Cut back to the bytes really read, so that the size of bytes_ tells what is available.
        // The window may have been reallocated, so bytes_ is set anew; spans taken earlier no
        // longer hold.
        window_.resize(filled);
        bytes_ = window_;
        return filled >= count;
    }

    std::span<const uint8_t> bytes_;
    const JobSource* source_ = nullptr;
    std::vector<uint8_t> window_;
    size_t passed_ = 0;
    size_t next_ = 0;
};

// The value of a command as a whole number; only the integer part counts.
long WholeValue(const std::string& value)
{
    // "-12.7" gives -12 and an empty value gives 0. Value() lets through at most ten characters,
    // so the largest result is 9999999999, which a 64-bit long holds.
    long result = 0;
    size_t i = (!value.empty() && (value[0] == '+' || value[0] == '-')) ? 1 : 0;
    for (; i < value.size() && value[i] != '.'; ++i)
        result = result * 10 + (value[i] - '0');
    return (!value.empty() && value[0] == '-') ? -result : result;
}

// Builds pages out of the raster commands. rows_ counts the finished rows of the page, plane_ the
// planes received so far for the row being sent, and seeds_ holds the last decoded row of each
// plane, to which the next encoded one is applied. Whenever rows_ grows, each plane the page holds
// is padded to that many rows.
class RasterState {
public:
    RasterState(std::span<const size_t> rowBytes, DecodedJob& job) : rowBytes_(rowBytes.begin(), rowBytes.end()), job_(job)
    {
    }
    // No row width is known until the first Configure Raster Data block, so plane data ahead of
    // one throws in Width.
    RasterState(const RowBytesOfRaster& rowBytesOf, const PageSink& sink, bool keepRows, DecodedJob& job)
        : job_(job), rowBytesOf_(rowBytesOf), sink_(sink), keepRows_(keepRows)
    {
    }

    // A lower-case terminator means the same command as its capital and only says that another of
    // the same group follows, so both cases are matched throughout.
    void Apply(const PclCommand& command)
    {
        if (command.group == "*p")
            Position(command);
        if (command.group == "&u" && (command.terminator == 'D' || command.terminator == 'd'))
            unitsPerInch_ = WholeValue(command.value);
        if (command.group == "*g" && (command.terminator == 'W' || command.terminator == 'w') && rowBytesOf_)
            Configure(command.data);
        // Starting or ending a raster zeroes the seed rows, as the printer does.
        if (command.group == "*r" && std::string_view("AaCc").find(command.terminator) != std::string_view::npos)
            ZeroSeeds();
        if (command.group != "*b")
            return;
        const long value = WholeValue(command.value);
        switch (command.terminator) {
        case 'M': case 'm': method_ = static_cast<int>(value); break;
        // V brings one plane and leaves the row open, W brings the last plane and closes it: a row
        // of four planes comes as V, V, V, W.
        case 'V': case 'v': PlaneData(command.data); break;
        case 'W': case 'w': PlaneData(command.data); EndRow(); break;
        case 'Y': case 'y': Move(value); break;
        default: break;
        }
    }

    // A form feed gets here even with no rows sent and so yields a blank page. The compression
    // method, the units and the row widths carry over to the next page; the seed rows do not.
    void EndPage()
    {
        if (plane_ != 0)
            throw JobDecodeError("page ends inside a raster row");
        page_.rowCount = rows_;
        PadPlanes();
        if (sink_)
            sink_(std::move(page_), rowBytes_);
        else
            job_.pages.push_back(std::move(page_));
        page_ = {};
        rows_ = 0;
        seeds_.clear();
    }

    void Reset()
    {
        // Only a page that has begun is ended, so a reset right after a form feed adds no blank
        // page.
        if (PageStarted())
            EndPage();
        method_ = 0;
        unitsPerInch_ = kDefaultUnitsPerInch;
        seeds_.clear();
    }

private:
    // Cursor moves alone do not start a page.
    bool PageStarted() const { return rows_ != 0 || plane_ != 0 || !page_.planes.empty(); }

    // A new raster configuration holds from the next raster row on. One of the same rows is a
    // further part of the page's sheet (a booklet's second half); one of other rows can only
    // be read as a page of its own.
    void Configure(std::span<const uint8_t> configuration)
    {
        if (plane_ != 0)
            throw JobDecodeError("raster configured inside a raster row");
        std::vector<size_t> rowBytes = rowBytesOf_(configuration);
        // The old page must end before rowBytes_ changes, because its padding and the sink still
        // need the widths it was decoded with. The seeds are then dropped so that Seed makes them
        // again at the new widths.
        if (PageStarted() && rowBytes != rowBytes_)
            EndPage();
        rowBytes_ = std::move(rowBytes);
        seeds_.clear();
    }

    size_t Width(size_t plane) const
    {
        if (rowBytes_.empty())
            throw JobDecodeError("no row width given");
        // With widths {600, 300}, plane 0 has 600 bytes and planes 1, 2, 3 and on have 300 each.
        return rowBytes_[std::min(plane, rowBytes_.size() - 1)];
    }

    std::vector<uint8_t>& Seed(size_t plane)
    {
        // Bounds a row that keeps sending planes without ever being closed.
        if (plane >= kMaxPlanes)
            throw JobDecodeError("more than " + std::to_string(kMaxPlanes) + " planes in a row");
        while (seeds_.size() <= plane)
            seeds_.emplace_back(Width(seeds_.size()), 0);
        return seeds_[plane];
    }

    void PlaneData(std::span<const uint8_t> data)
    {
        std::vector<uint8_t>& seed = Seed(plane_);
        if (method_ == 0) {
            if (data.size() > seed.size())
                throw JobDecodeError("unencoded row longer than the row");
            // Short data is completed with zeros: 3 bytes for a 5-byte row leave the last 2 zero,
            // whatever the seed held before.
            std::fill(std::copy(data.begin(), data.end(), seed.begin()), seed.end(), 0);
        } else {
            try {
                ApplyRasterRow(method_, data, seed);
            } catch (const RasterDecodeError& error) {
                throw JobDecodeError(error.what());
            }
        }
        // The row has been decoded and checked by now; when pages are only counted, the plane
        // number moves on and nothing is stored.
        if (!keepRows_) {
            ++plane_;
            return;
        }
        while (page_.planes.size() <= plane_)
            page_.planes.emplace_back();
        // A plane first seen in a later row needs blank rows for the earlier ones. If plane 2
        // first comes in row 5, it gets rows 0 to 4 here and its data lands at index 5.
        PadPlanes();
        page_.planes[plane_].rows.push_back(seed);
        ++plane_;
    }

    void Position(const PclCommand& command)
    {
        // Clearing bit 0x20 turns x into X. A signed value is relative to the cursor and is not
        // recorded.
        const char axis = static_cast<char>(command.terminator & ~0x20);
        const bool relative = !command.value.empty() && (command.value[0] == '+' || command.value[0] == '-');
        if ((axis == 'X' || axis == 'Y') && !relative)
            page_.moves.push_back({rows_, axis, WholeValue(command.value), unitsPerInch_});
    }

    void EndRow()
    {
        // The seeds are kept, since the next row may be encoded against this one. Advance gives a
        // blank row to planes this row did not send.
        plane_ = 0;
        Advance(1);
    }

    void Move(long rows)
    {
        if (rows < 0)
            throw JobDecodeError("vertical move up by " + std::to_string(-rows) + " rows");
        if (rows == 0)
            return;
        if (plane_ != 0)
            throw JobDecodeError("vertical move inside a raster row");
        // The skipped rows are blank, so the row after them starts from zero seeds. A move by 0
        // has returned above and leaves the seeds alone.
        ZeroSeeds();
        Advance(static_cast<size_t>(rows));
    }

    void ZeroSeeds()
    {
        for (auto& seed : seeds_)
            std::fill(seed.begin(), seed.end(), 0);
    }

    void Advance(size_t rows)
    {
        // rows_ never exceeds the limit, so the subtraction cannot wrap, where adding a huge
        // `rows` first could.
        if (rows > kMaxPageRows - rows_)
            throw JobDecodeError("page longer than " + std::to_string(kMaxPageRows) + " rows");
        rows_ += rows;
        PadPlanes();
    }

    void PadPlanes()
    {
        for (size_t p = 0; p < page_.planes.size(); ++p)
            PadPlane(p);
    }

    void PadPlane(size_t plane)
    {
        auto& rows = page_.planes[plane].rows;
        while (rows.size() < rows_)
            rows.emplace_back(Width(plane), 0);
    }

    std::vector<size_t> rowBytes_;
    DecodedJob& job_;
    RowBytesOfRaster rowBytesOf_;
    PageSink sink_;
    bool keepRows_ = true;
    DecodedPage page_;
    std::vector<std::vector<uint8_t>> seeds_;
    size_t rows_ = 0;
    size_t plane_ = 0;
    int method_ = 0;
    long unitsPerInch_ = kDefaultUnitsPerInch;
};

// Splits the job into PJL lines and PCL commands and hands each command to the raster state. It
// starts in PCL; the exit sequence ESC %-12345X switches to PJL, and an ENTER LANGUAGE line or any
// byte that is not PJL switches back. A parser is good for one Run, which moves the result out.
class JobParser {
public:
    JobParser(std::span<const uint8_t> bytes, std::span<const size_t> rowBytes)
        : in_(bytes), raster_(rowBytes, job_) {}
    JobParser(std::span<const uint8_t> bytes, const RowBytesOfRaster& rowBytesOf, const PageSink& sink,
              const CommandSink& commands = {})
        : in_(bytes), raster_(rowBytesOf, sink, true, job_), commands_(commands), keepCommands_(false)
    {
    }
    JobParser(const JobSource& source, const RowBytesOfRaster& rowBytesOf, const PageSink& sink)
        : in_(source), raster_(rowBytesOf, sink, false, job_), keepCommands_(false)
    {
    }

    DecodedJob Run()
    {
        while (!in_.AtEnd()) {
            if (inPjl_)
                PjlStep();
            else
                PclStep();
        }
        return std::move(job_);
    }

private:
    void PjlStep()
    {
        // Run calls this only with a byte ahead, so a 0 here is a real null byte.
        if (in_.Peek() == 0) {
            in_.Byte();
            ++job_.nullBytes;
        } else if (in_.StartsWith("@PJL")) {
            std::string line;
            // Byte throws at the end of the job, so a line without its newline is an error.
            for (uint8_t c = in_.Byte(); c != '\n'; c = in_.Byte())
                line += static_cast<char>(c);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Tested before the line is moved into the list. The language named is not looked at;
            // what follows is read as PCL.
            if (line.starts_with("@PJL ENTER LANGUAGE"))
                inPjl_ = false;
            job_.pjlLines.push_back(std::move(line));
        } else if (in_.StartsWith("\033%-12345X")) {
            // The exit sequence is nine bytes long. Repeated while already in PJL, it is skipped
            // and not recorded as a command.
            in_.Take(9);
        } else {
            // Nothing is consumed, so the next step reads the same byte as PCL.
            inPjl_ = false;
        }
    }

    void PclStep()
    {
        const uint8_t byte = in_.Byte();
        if (byte == 0) {
            ++job_.nullBytes;
        } else if (byte == kFormFeed) {
            raster_.EndPage();
        } else if (byte == kEscape) {
            Command();
        } else {
            throw JobDecodeError("stray byte " + std::to_string(byte) + " at " + std::to_string(in_.Position() - 1));
        }
    }

    void Command()
    {
        const uint8_t first = in_.Byte();
        // Two-character commands such as ESC E end here; 0x21 to 0x2F open a command with a group
        // and a value.
        if (first >= 0x30 && first <= 0x7E) {
            Emit(PclCommand{"", "", static_cast<char>(first), {}});
            return;
        }
        if (first < 0x21 || first > 0x2F)
            throw JobDecodeError("bad command character " + std::to_string(first));
        std::string group(1, static_cast<char>(first));
        // The group character is optional: ESC %-12345X has none, so its group is just "%".
        if (in_.Peek() >= 0x60 && in_.Peek() <= 0x7E)
            group += static_cast<char>(in_.Byte());
        // One escape can carry several commands of a group. ESC *b2m5W gives *b 2 m, then *b 5 W
        // with the five bytes behind it; the capital ends the chain.
        for (bool more = true; more;) {
            PclCommand command{group, Value(), 0, {}};
            const uint8_t terminator = in_.Byte();
            if (terminator < 0x40 || terminator > 0x7E)
                throw JobDecodeError("bad terminator " + std::to_string(terminator) + " after ESC" + group);
            command.terminator = static_cast<char>(terminator);
            more = terminator >= 0x60;
            // The block lies right behind the terminator and must be taken before the next value
            // is read, or its bytes would be parsed as commands.
            if (CarriesData(command))
                Data(command);
            Emit(std::move(command));
        }
    }

    std::string Value()
    {
        std::string value;
        if (in_.Peek() == '+' || in_.Peek() == '-')
            value += static_cast<char>(in_.Byte());
        while ((in_.Peek() >= '0' && in_.Peek() <= '9') || in_.Peek() == '.')
            value += static_cast<char>(in_.Byte());
        if (value.size() > 10)
            throw JobDecodeError("value " + value + " too long");
        return value;
    }

    static bool CarriesData(const PclCommand& command)
    {
        const char t = command.terminator;
        // W carries data in every group, V only in *b.
        return t == 'W' || t == 'w' || (command.group == "*b" && (t == 'V' || t == 'v'));
    }

    void Data(PclCommand& command)
    {
        const long length = WholeValue(command.value);
        if (length < 0)
            throw JobDecodeError("negative data length " + command.value);
        const auto data = in_.Take(static_cast<size_t>(length));
        // Copied, because the span from Take holds only until the reader moves on.
        command.data.assign(data.begin(), data.end());
    }

    void Emit(PclCommand command)
    {
        if (command.group == "%" && command.terminator == 'X') {
            inPjl_ = true;
        } else if (command.group.empty() && command.terminator == 'E') {
            // A reset may end a page, so the page sink gets that page before the command sink sees
            // the ESC E.
            raster_.Reset();
        }
        raster_.Apply(command);
        if (commands_)
            commands_(command);
        // Comes last, since it moves the command away.
        if (keepCommands_)
            job_.commands.push_back(std::move(command));
    }

    ByteReader in_;
    DecodedJob job_;
    // Refers to job_ of this same object, so a copied or moved parser would still write into the
    // old one.
    RasterState raster_;
    CommandSink commands_;
    bool keepCommands_ = true;
    bool inPjl_ = false;
};

} // namespace

DecodedJob DecodeJob(std::span<const uint8_t> job, std::span<const size_t> rowBytes)
{
    return JobParser(job, rowBytes).Run();
}

void DecodeEachPage(std::span<const uint8_t> job, const RowBytesOfRaster& rowBytesOf, const PageSink& sink)
{
    JobParser(job, rowBytesOf, sink).Run();
}

void DecodeEachPage(std::span<const uint8_t> job, const RowBytesOfRaster& rowBytesOf, const PageSink& sink,
                    const CommandSink& commands)
{
    JobParser(job, rowBytesOf, sink, commands).Run();
}

size_t CountPages(const JobSource& job, const RowBytesOfRaster& rowBytesOf)
{
    size_t pages = 0;
    // A source-fed parser keeps no rows, so the pages that reach this sink have no planes; only
    // their number counts.
    JobParser(job, rowBytesOf, [&pages](DecodedPage&&, std::span<const size_t>) { ++pages; }).Run();
    return pages;
}

std::vector<uint8_t> WithoutClock(const std::vector<uint8_t>& job)
{
    std::string text(job.begin(), job.end());
    for (const char* key : {"@PJL SET DATE", "@PJL SET TIME"}) {
        // Each pass erases at least the key, so the search ends. The newline goes with its line; a
        // last line without one is erased to the end.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
            const size_t end = text.find('\n', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
    }
    return {text.begin(), text.end()};
}

} // namespace qx::test
