#include "tools/qxprint/output/page_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "common/usable_processors.h"
#include "platform/spool/port_target.h"
#include "platform/window/png_file.h"
#include "tests/support/ink_levels.h"
#include "tests/support/pcl_job_decoder.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/output/output_places.h"
#include "tools/qxprint/output/picture_mark.h"
#include "tools/qxprint/output/refused_path.h"
#include "tools/qxprint/output/write_probe.h"

namespace qx::print {
namespace {

constexpr std::array<const char*, 4> kInks = {"black", "cyan", "magenta", "yellow"};

// The sheet as the printer feeds it, in colour dots: rows cross its shorter side, and the
// printable area starts at the margins.
struct Sheet {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t left = 0;
    uint32_t top = 0;
};

uint32_t Scaled(uint32_t dots, uint32_t to, uint32_t from)
{
    return from == 0 ? dots : static_cast<uint32_t>(uint64_t{dots} * to / from);
}

// The sheet as the printer feeds it, in the record's dots, along its width at the x resolution
// and along its height at the y resolution.
Sheet SheetOf(const PAPERFORMAT& fed, const PRIVDEVMODE& record, uint16_t colourResolution)
{
    const auto x = [&](uint32_t dots) { return Scaled(dots, colourResolution, record.pdmXRes); };
    const auto y = [&](uint32_t dots) { return Scaled(dots, colourResolution, record.pdmYRes); };
    return {x(fed.dwWidth), y(fed.dwHeight), x(fed.wLeftMargin), y(fed.wTopMargin)};
}

// Rows of a page that print together, from picture row `top` down.
struct Part {
    uint32_t top = 0;
    uint32_t firstRow = 0;
    uint32_t rows = 0;
};

// A page's rows go below the sheet's top margin; a booklet side's two halves each go where
// the printer was sent for it, the last vertical position given before its first row.
std::vector<Part> PartsOf(const qx::test::DecodedPage& page, const Sheet& sheet, bool booklet, uint16_t colourResolution)
{
    const uint32_t rows = static_cast<uint32_t>(page.rowCount);
    std::vector<Part> parts;
    for (const qx::test::CursorMove& move : page.moves) {
        if (!booklet || move.axis != 'Y' || move.unitsPerInch <= 0 || move.value < 0)
            continue;
        const uint32_t top = Scaled(static_cast<uint32_t>(move.value), colourResolution, static_cast<uint32_t>(move.unitsPerInch));
        if (!parts.empty() && parts.back().firstRow == move.row)
            parts.back().top = top;
        else if (move.row < rows)
            parts.push_back({top, static_cast<uint32_t>(move.row), 0});
    }
    if (parts.empty() || parts.front().firstRow != 0)
        parts.insert(parts.begin(), Part{sheet.top, 0, 0});
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i].rows = (i + 1 < parts.size() ? parts[i + 1].firstRow : rows) - parts[i].firstRow;
    return parts;
}

uint32_t PartsEnd(const std::vector<Part>& parts)
{
    uint32_t end = 0;
    for (const Part& part : parts)
        end = std::max(end, part.top + part.rows);
    return end;
}

// Room for a picture file's next writes: a disk with less than this free when a write fails
// has run out of room.
constexpr uint64_t kRoomForAWrite = uint64_t{1} << 20;

// The room free on the disk of the pictures' folder, when known.
std::optional<uint64_t> RoomFree(const PictureFolder& folder)
{
    struct statvfs room {};
    if (::fstatvfs(folder.Taken().At(), &room) != 0)
        return std::nullopt;
    return uint64_t{room.f_bavail} * room.f_frsize;
}

// A disk that a page's pictures filled: the room told is what is free once their partial
// files are gone again, which may be most of a small disk.
std::string TooLittleRoom(const PictureFolder& folder, const std::filesystem::path& picture)
{
    std::string free;
    if (const std::optional<uint64_t> room = RoomFree(folder))
        free = " (" + InMegabytes(*room) + " free)";
    return "cannot write the page picture " + Quoted(picture) + ": the disk holding " + Quoted(folder.Path()) +
           " has too little room for the page pictures" + free +
           ": make room there, or give --png-pages a folder on another disk";
}

// A page's pictures written together a row at a time: the whole sheet, the page's rows at
// the margins, and wider than the sheet only where there is ink past it. The colour picture
// is made from the inks: each colour ink takes its share of one primary, black of all three.
class PagePictures {
public:
    PagePictures(const qx::test::InkLevels& levels, const Sheet& sheet, const std::vector<Part>& parts)
        : levels_(levels), sheet_(sheet), parts_(parts), width_(std::max(sheet.width, sheet.left + levels.InkedWidth())),
          height_(std::max(sheet.height, PartsEnd(parts))), colour_(size_t{width_} * 3)
    {
        for (auto& ink : inks_)
            ink.assign(width_, 255);
        for (size_t ink = 0; ink < inks_.size(); ++ink)
            depths_[ink] = DepthOf(levels.LevelCount(static_cast<int>(ink)));
        packed_.resize((size_t{width_} + 7) / 8 * 2);
    }

    // The pictures' rows are written under temporary names; once `turn` has returned true,
    // each is put under its own through `inPlace` and told of. Each carries the mark.
    void Write(const PictureFolder& folder, const std::string& name, const std::function<bool()>& turn,
               const PictureWritten& written, const PictureInPlace& inPlace)
    {
        const std::filesystem::path& directory = folder.Path();
        std::vector<std::filesystem::path> paths = {directory / (name + ".png")};
        for (const char* ink : kInks)
            paths.push_back(directory / (name + "-" + ink + ".png"));
        std::vector<std::unique_ptr<qx::window::PngFile>> files;
        size_t at = 0; // the file being written
        try {
            constexpr qx::window::PngPacking kFast = qx::window::PngPacking::Fast;
            files.push_back(std::make_unique<qx::window::PngFile>(folder.Taken(), paths[0], width_, height_, 3, 8,
                                                                  kFast, PagePictureMark()));
            for (size_t ink = 0; ink < inks_.size(); ++ink) {
                at = ink + 1;
                files.push_back(std::make_unique<qx::window::PngFile>(folder.Taken(), paths[at], width_, height_, 1,
                                                                      depths_[ink], kFast, PagePictureMark()));
            }
            for (uint32_t y = 0; y < height_; ++y) {
                MakeRow(y);
                for (at = 0; at < files.size(); ++at)
                    files[at]->Row(at == 0 ? colour_.data() : Packed(at - 1));
            }
            if (!turn())
                return;
            for (at = 0; at < files.size(); ++at) {
                const auto commit = [&] { files[at]->Commit(); };
                if (inPlace)
                    inPlace(folder.Taken().At(), paths[at].filename().string(), commit);
                else
                    commit();
                written(paths[at]);
            }
        } catch (const qx::window::PngWriteError& error) {
            // Asked while the partial pictures still take their room.
            const bool full = RoomFree(folder).value_or(kRoomForAWrite) < kRoomForAWrite;
            files.clear();
            throw PictureError(full ? TooLittleRoom(folder, paths[at]) : error.what());
        }
    }

private:
    // An ink of two or four levels is a picture of one or two bits a pixel, whose grey values
    // are its shades exactly (0, 85, 170, 255 keep their top two bits apart): an eighth or a
    // quarter of the bytes to compress.
    static int DepthOf(unsigned levels) { return levels == 2 ? 1 : levels == 4 ? 2 : 8; }

    const uint8_t* Packed(size_t ink)
    {
        switch (depths_[ink]) {
        case 1: return Pack<1>(inks_[ink].data());
        case 2: return Pack<2>(inks_[ink].data());
        default: return inks_[ink].data();
        }
    }

    // A depth known when compiled lets the inner loop unroll; a run of paper, most of a row,
    // is found a word at a time and packed at once.
    template <int Depth>
    const uint8_t* Pack(const uint8_t* shades)
    {
        constexpr uint32_t kPerByte = 8 / Depth;
        const uint32_t whole = width_ / kPerByte;
        uint8_t* packed = packed_.data();
        const uint8_t* const ink[1] = {shades};
        for (uint32_t at = 0; at < whole;) {
            if (const uint32_t paper = PaperDots(ink, at * kPerByte, whole * kPerByte) / kPerByte; paper != 0) {
                std::memset(packed + at, 0xFF, paper);
                at += paper;
            }
            // The bytes of the word that is not all paper.
            for (const uint32_t end = std::min(whole, at + kRun / kPerByte); at < end; ++at) {
                unsigned byte = 0;
                for (uint32_t i = 0; i < kPerByte; ++i)
                    byte = byte << Depth | static_cast<unsigned>(shades[at * kPerByte + i] >> (8 - Depth));
                packed[at] = static_cast<uint8_t>(byte);
            }
        }
        if (const uint32_t rest = width_ % kPerByte; rest != 0) {
            unsigned byte = 0;
            for (uint32_t i = 0; i < rest; ++i)
                byte = byte << Depth | static_cast<unsigned>(shades[whole * kPerByte + i] >> (8 - Depth));
            packed[whole] = static_cast<uint8_t>(byte << (Depth * (kPerByte - rest)));
        }
        return packed;
    }

    // The page's row printed at picture row y, if any.
    std::optional<uint32_t> RowAt(uint32_t y) const
    {
        for (const Part& part : parts_)
            if (y >= part.top && y - part.top < part.rows)
                return part.firstRow + (y - part.top);
        return std::nullopt;
    }

    void MakeRow(uint32_t y)
    {
        const std::optional<uint32_t> row = RowAt(y);
        for (size_t ink = 0; ink < inks_.size(); ++ink)
            if (row)
                levels_.ShadeRow(static_cast<int>(ink), *row, inks_[ink].data() + sheet_.left, width_ - sheet_.left);
            else if (!paper_)
                std::fill(inks_[ink].begin(), inks_[ink].end(), uint8_t{255}); // off the page's rows
        paper_ = !row;
        // A plain array: the sanitizers' build keeps a std::array's index a call.
        const uint8_t* const shades[4] = {inks_[0].data(), inks_[1].data(), inks_[2].data(), inks_[3].data()};
        uint8_t* colour = colour_.data();
        for (uint32_t x = 0; x < width_;) {
            if (const uint32_t paper = PaperDots(shades, x, width_); paper != 0) {
                std::memset(colour + size_t{x} * 3, 255, size_t{paper} * 3);
                x += paper;
            }
            // The dots of the word that is not all paper.
            for (const uint32_t end = std::min(width_, x + kRun); x < end; ++x) {
                uint8_t* pixel = colour + size_t{x} * 3;
                const unsigned black = shades[0][x];
                if ((black & shades[1][x] & shades[2][x] & shades[3][x]) == 255) {
                    pixel[0] = pixel[1] = pixel[2] = 255;
                    continue;
                }
                for (size_t c = 0; c < 3; ++c)
                    pixel[c] = static_cast<uint8_t>((shades[c + 1][x] * black + 127) / 255);
            }
        }
    }

    // Paper, most of a page, needs no arithmetic: it is found a word of shades at a time.
    static constexpr uint32_t kRun = 8;

    // How many dots from x on, whole words of them short of `end`, are paper (255) in every
    // one of the inks' shades.
    template <size_t Inks>
    static uint32_t PaperDots(const uint8_t* const (&inks)[Inks], uint32_t x, uint32_t end)
    {
        uint32_t at = x;
        for (; end - at >= kRun; at += kRun) {
            uint64_t all = ~uint64_t{0};
            for (size_t ink = 0; ink < Inks; ++ink) {
                uint64_t run = 0;
                std::memcpy(&run, inks[ink] + at, sizeof run);
                all &= run;
            }
            if (all != ~uint64_t{0})
                break;
        }
        return at - x;
    }

    const qx::test::InkLevels& levels_;
    Sheet sheet_;
    std::vector<Part> parts_;
    bool paper_ = true; // the ink rows hold no row of the page
    uint32_t width_;
    uint32_t height_;
    std::array<std::vector<uint8_t>, 4> inks_;
    std::array<int, 4> depths_{};
    std::vector<uint8_t> colour_;
    std::vector<uint8_t> packed_;
};

// The temporary a picture is written under, by its name only.
bool IsPartialPicture(const std::string& name)
{
    const std::optional<std::string> partial = qx::window::FinalNameOfTemporary(name);
    return partial && IsPagePictureName(*partial);
}

// A picture's file, or the temporary it is written under, by its name only.
bool IsPictureOrPartial(const std::string& name)
{
    return IsPagePictureName(name) || IsPartialPicture(name);
}

bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder a name leads to, walked as the port's name is, a part at a time, so that no
// length of name is too long; nothing where it leads to no folder.
std::optional<struct stat> FolderNamed(const std::filesystem::path& name)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    qx::spool::PortTarget followed;
    if (error || qx::spool::FollowPortLinks(absolute, followed) != 0 || !followed.judged ||
        !S_ISDIR(followed.judged->st_mode))
        return std::nullopt;
    return followed.judged;
}

// The first name on the way to the path, the path itself included, that is a link leading to
// nothing: a folder of its name cannot be made. A link the system will not follow here (the
// guard of shared folders, a folder not to be entered) leads somewhere all the same.
std::optional<std::filesystem::path> LinkToNothing(const std::filesystem::path& path)
{
    std::filesystem::path way;
    for (const std::filesystem::path& part : path) {
        way /= part;
        struct stat info {};
        if (::lstat(way.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::stat(way.c_str(), &info) != 0 &&
            (errno == ENOENT || errno == ENOTDIR))
            return way;
    }
    return std::nullopt;
}

// Why a folder just made could not be opened in the folder it was made in: ESTALE where a
// link has been put in its place.
int WhyNotOpened(int folder, const std::string& name, int error)
{
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ESTALE : error;
}

// The missing folders on the way to the pictures' folder and the folder itself, each made in
// the one before it as held and opened there, never through a link.
qx::OwnedDescriptor MadeFolders(qx::spool::PortTarget& followed, const std::filesystem::path& directory,
                                const FolderMaking& making)
{
    std::vector<std::string> missing = {followed.entry};
    missing.insert(missing.end(), followed.beyond.begin(), followed.beyond.end());
    qx::OwnedDescriptor folder = std::move(followed.folder);
    for (size_t at = 0; at < missing.size(); ++at) {
        const std::string& name = missing[at];
        const auto make = [&] { return ::mkdirat(folder.Get(), name.c_str(), 0777) == 0 ? 0 : errno; };
        const int tried = making ? making(folder.Get(), name, make) : make();
        const int made = tried == EEXIST ? 0 : tried;
        const int access = at + 1 < missing.size() ? O_PATH : O_RDONLY;
        qx::OwnedDescriptor next(
            made != 0 ? -1 : ::openat(folder.Get(), name.c_str(), access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const int error = made != 0 ? made : next.Get() < 0 ? WhyNotOpened(folder.Get(), name, errno) : 0;
        if (error != 0)
            throw PictureError("cannot make the folder " + Quoted(directory) + " for the page pictures: " +
                               WhyNotWritten(error, directory, kPicturesElsewhere));
        folder = std::move(next);
    }
    return folder;
}

// The pictures' folder as the walk that judged its name holds it, made first where it is
// missing.
qx::OwnedDescriptor MadeFolder(const std::filesystem::path& directory, const FolderMaking& making)
{
    qx::spool::PortTarget followed;
    const int error = qx::spool::FollowPortLinks(std::filesystem::absolute(directory), followed);
    if (followed.planted)
        throw PictureError(PlantedLinkRefusal(*followed.planted, "--png-pages"));
    const std::string failure = "cannot make the folder " + Quoted(directory) + " for the page pictures: ";
    // A link that leads to nothing is a name taken, not a folder to make.
    if (const auto link = error != ELOOP && !followed.judged ? LinkToNothing(directory) : std::nullopt)
        throw PictureError(failure + Quoted(*link) + " is a link that leads to nothing: mend the link, or " +
                           kPicturesElsewhere);
    if (error != 0)
        throw PictureError(failure + WhyNotWritten(error, directory, kPicturesElsewhere));
    if (!followed.judged && followed.folder.Get() < 0)
        throw PictureError("--png-pages needs a directory, and " + Quoted(directory) + " is not one");
    if (!followed.judged)
        return MadeFolders(followed, directory, making);
    qx::OwnedDescriptor folder(qx::spool::OpenJudged(followed, O_RDONLY | O_DIRECTORY));
    const int unread = folder.Get() < 0 ? errno : 0;
    if (unread != 0)
        throw PictureError("cannot read the folder " + Quoted(directory) + " for the page pictures: " +
                           WhyFolderNotRead(unread, directory, kPicturesElsewhere));
    return folder;
}

// Whether the file lies in the pictures' folder under a picture's name, as named or through
// the links it is reached by; each name walked as the pictures' folder's own was.
bool AmongPictures(const qx::OwnedDescriptor& folder, const std::filesystem::path& file)
{
    struct stat held {};
    if (::fstat(folder.Get(), &held) != 0)
        return false;
    std::error_code error;
    const std::filesystem::path named = std::filesystem::absolute(file, error);
    if (error)
        return false;
    const std::optional<struct stat> namedIn = FolderNamed(named.parent_path());
    if (IsPictureOrPartial(named.filename().string()) && namedIn && SameEntry(*namedIn, held))
        return true;
    qx::spool::PortTarget followed;
    struct stat reachedIn {};
    return qx::spool::FollowPortLinks(named, followed) == 0 && followed.HeldFolder() >= 0 &&
           IsPictureOrPartial(followed.entry) && ::fstat(followed.HeldFolder(), &reachedIn) == 0 &&
           SameEntry(reachedIn, held);
}

// The pictures' folder, made when missing, once no file to print and not the job's file lies
// there under a picture's name: refused so before the folder is taken, which may wait for
// another holder.
qx::OwnedDescriptor FolderReplacingNoFileOfTheJob(const std::filesystem::path& directory,
                                                  const std::vector<std::filesystem::path>& inputs,
                                                  const std::optional<std::filesystem::path>& jobFile,
                                                  const FolderMaking& making)
{
    qx::OwnedDescriptor made = MadeFolder(directory, making);
    for (const std::filesystem::path& input : inputs)
        if (AmongPictures(made, input))
            throw PictureError("the page pictures would replace " + input.string() + ", a file being printed: " +
                               kPicturesElsewhere);
    if (jobFile && AmongPictures(made, *jobFile))
        throw PictureError("the page pictures would replace " + jobFile->string() + ", the file the job is written to: " +
                           kPicturesElsewhere + ", or --port another file");
    return made;
}

// A picture takes its name only while no file has it, which a file system with neither links
// nor a rename that keeps a file already there cannot do: asked before the job prints, of a
// file named as the write probe's are, never as a picture under way.
void RefuseUnsafePlacing(int folder, const std::filesystem::path& directory)
{
    const int error = PlacingProbe(folder, ".qx-job0-XXXXXX.tmp", 4);
    if (error == EOPNOTSUPP)
        throw PictureError(NoSafePlacing(Quoted(directory), "give --png-pages a folder on another file system"));
    if (error != 0)
        throw PictureError("cannot write page pictures in " + Quoted(directory) + ": " +
                           WhyNotWritten(error, directory, kPicturesElsewhere));
}

// What holds a picture's name in the folder that is not a picture the job may remove, in
// words: a picture never replaces it.
std::string NotAnEarlierPicture(int folder, const std::string& name, const struct stat& info)
{
    if (info.st_uid != ::geteuid())
        return "a file of another user";
    if (S_ISLNK(info.st_mode))
        return "a link";
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (!S_ISREG(info.st_mode))
        return "neither a file nor a folder";
    if (CarriesPagePictureMark(folder, name))
        return "a picture of an earlier job that could not be removed";
    if (::faccessat(folder, name.c_str(), R_OK, AT_EACCESS) != 0)
        return "a file of yours that you may not read, so whether qxprint marked it as its page picture cannot be seen";
    return "a file qxprint did not mark as its page picture (yours, such as a scan, or a picture of an earlier "
           "qxprint, which marked none)";
}

// What to do about it: the person's own file, unmarked, may be moved aside, and one they may
// not read let be read, by the command that names it (`path`, as the folder was given).
std::string WhatToDoAbout(int folder, const std::filesystem::path& path, const struct stat& info, size_t more)
{
    if (info.st_uid != ::geteuid() || !S_ISREG(info.st_mode))
        return kPicturesElsewhere;
    const std::string aside = more == 0 ? "move it elsewhere or remove it" : "move them elsewhere or remove them";
    if (::faccessat(folder, path.filename().c_str(), R_OK, AT_EACCESS) != 0) {
        const std::string command = "(chmod u+r " + PathWord(path) + (more == 0 ? ")" : ", and so for the others)");
        return std::string(more == 0 ? "let yourself read it " : "let yourself read them ") + command + ", " + aside +
               ", or " + kPicturesElsewhere;
    }
    return aside + ", or " + kPicturesElsewhere;
}

// The lowest page's name first: "page2.png" before "page10.png" and "page2-cyan.png".
bool EarlierPictureName(const std::string& a, const std::string& b)
{
    const auto page = [](const std::string& name) {
        const size_t digits = name.find_first_not_of("0123456789", 4);
        return std::make_tuple(digits, name.substr(4, digits - 4), name.size(), name);
    };
    return page(a) < page(b);
}

// One job's pictures at a time in a folder: the others are refused at once; a job writing its
// file there, or another program, is waited for only so long.
std::string HeldRefusal(const std::filesystem::path& directory, qx::FolderHolder holder)
{
    switch (holder) {
    case qx::FolderHolder::PicturesJob:
        return "another job is writing its page pictures in " + directory.string() +
               ": " + kPicturesElsewhere + ", or print again when that job is done";
    case qx::FolderHolder::Job:
        return "another job is writing in " + directory.string() +
               " and has not finished: " + kPicturesElsewhere + ", or print again when that job is done";
    case qx::FolderHolder::OtherProgram:
        break;
    }
    return "another program holds the folder " + directory.string() +
           " and has not let go: try again when it has, or " + kPicturesElsewhere;
}

// Pages are pictured on threads of their own while the job is read on: a page's pictures
// cost many times its reading. At most a page per worker waits, to bound the memory. A page's
// pictures are put in place and listed, the whole ones only, once every page before it has
// its own in place: in page order, each as soon as it can be. A page after one that failed
// puts none in place, though it may have been written meanwhile.
class PictureWriter {
public:
    PictureWriter(const PRIVDEVMODE& record, const PAPERFORMAT& printed, const PictureFolder& folder,
                  const PictureWritten& written, const PictureInPlace& inPlace)
        : record_(record), printed_(printed), folder_(folder), written_(written), inPlace_(inPlace)
    {
        const unsigned workers = std::clamp(qx::UsableProcessors(), 1u, kMostWorkers);
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { Work(); });
    }
    ~PictureWriter() { Join(); }
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // The row bytes of the pages a raster configuration starts, and the sheet they go on.
    std::vector<size_t> Configure(std::span<const uint8_t> configuration)
    {
        const auto components = qx::test::ComponentsOf(configuration);
        if (components.empty())
            throw PictureError("the job configures a raster the pictures cannot read");
        const auto colour = std::min_element(components.begin(), components.end(), [](const auto& a, const auto& b) {
            return a.xResolution < b.xResolution;
        });
        colourResolution_ = colour->xResolution;
        sheet_ = SheetOf(printed_, record_, colourResolution_);
        // Rows are read as wide as the sheet's longer side.
        return qx::test::PlaneRowBytes(components, std::max(sheet_.width, sheet_.height), colourResolution_);
    }

    void Page(qx::test::DecodedPage&& page, std::span<const size_t> rowBytes)
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return waiting_.size() < workers_.size() || !failure_.empty(); });
        const size_t number = turnsEnded_.size();
        turnsEnded_.push_back(false);
        std::vector<Part> parts = PartsOf(page, sheet_, record_.pdmLayout == kLayoutBooklet, colourResolution_);
        waiting_.push_back({number, qx::test::InkLevels(std::move(page), rowBytes), sheet_, std::move(parts)});
        work_.notify_one();
    }

    // Waits for every page; then throws the first page's failure.
    void Finish()
    {
        Join();
        if (!failure_.empty())
            throw PictureError(failure_);
    }

    // Waits for every page.
    void Join()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        work_.notify_all();
        for (std::thread& worker : workers_)
            if (worker.joinable())
                worker.join();
    }

private:
    static constexpr unsigned kMostWorkers = 4;

    struct Waiting {
        size_t number;
        qx::test::InkLevels levels;
        Sheet sheet;
        std::vector<Part> parts;
    };

    void Work()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return !waiting_.empty() || done_; });
            if (waiting_.empty())
                return;
            Waiting page = std::move(waiting_.front());
            waiting_.pop_front();
            room_.notify_one();
            const bool failed = !failure_.empty();
            lock.unlock();
            if (!failed)
                Write(page);
            EndTurn(page.number);
        }
    }

    void Write(const Waiting& page)
    {
        std::string failure;
        try {
            folder_.CheckInPlace(listed_ > 0);
            PagePictures(page.levels, page.sheet, page.parts)
                .Write(
                    folder_, "page" + std::to_string(page.number + 1),
                    [&] {
                        if (!AwaitTurn(page.number))
                            return false;
                        folder_.CheckInPlace(listed_ > 0);
                        return true;
                    },
                    [this](const std::filesystem::path& picture) {
                        ++listed_;
                        written_(picture);
                    },
                    inPlace_);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        std::lock_guard lock(mutex_);
        if (!failure.empty() && (failure_.empty() || page.number < failedPage_)) {
            failure_ = failure;
            failedPage_ = page.number;
        }
        room_.notify_one();
    }

    // Until every page before this one has ended its turn: whether each put its pictures in
    // place. A page that failed ends its turn as a page passed over does.
    bool AwaitTurn(size_t number)
    {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return nextTurn_ == number; });
        return failure_.empty() || failedPage_ > number;
    }

    // A page pictured, failed or passed over ends its turn; the next page whose own has
    // ended already is passed over too.
    void EndTurn(size_t number)
    {
        {
            std::lock_guard lock(mutex_);
            turnsEnded_[number] = true;
            while (nextTurn_ < turnsEnded_.size() && turnsEnded_[nextTurn_])
                ++nextTurn_;
        }
        turn_.notify_all();
    }

    const PRIVDEVMODE& record_;
    const PAPERFORMAT& printed_;
    const PictureFolder& folder_;
    const PictureWritten& written_;
    const PictureInPlace& inPlace_;
    Sheet sheet_;
    uint16_t colourResolution_ = 0;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable room_;
    std::condition_variable turn_;
    std::deque<Waiting> waiting_;
    std::vector<bool> turnsEnded_; // by page
    size_t nextTurn_ = 0;
    std::string failure_;
    size_t failedPage_ = 0;
    std::atomic<size_t> listed_ = 0; // pictures told of
    bool done_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

bool IsPagePictureName(const std::string& name)
{
    static const std::regex kPicture("page([1-9][0-9]*)(-(black|cyan|magenta|yellow))?\\.png");
    std::smatch picture;
    if (!std::regex_match(name, picture, kPicture))
        return false;
    // Page numbers are counted in a size_t.
    size_t number = 0;
    const std::string digits = picture[1].str();
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size();
}

PictureFolder::PictureFolder(const std::filesystem::path& directory, const std::vector<std::filesystem::path>& inputs,
                             const std::optional<std::filesystem::path>& jobFile, const FolderMaking& making)
    : directory_(directory),
      taken_(directory_, FolderReplacingNoFileOfTheJob(directory, inputs, jobFile, making),
             qx::FolderTakenAlone::ForPictures{})
{
    if (taken_.Error() == EWOULDBLOCK)
        throw PictureError(HeldRefusal(directory_, taken_.Holder()));
    if (taken_.Error() != 0)
        throw PictureError("cannot read the folder " + Quoted(directory_) + " for the page pictures: " +
                           WhyFolderNotRead(taken_.Error(), directory_, kPicturesElsewhere));
    RefuseAllBut(CarriesPagePictureMark);
    RefuseUnsafePlacing(taken_.At(), directory_);
    taken_.Share();
}

void PictureFolder::RemoveEarlierPictures()
{
    CheckInPlace(false);
    RefuseAllBut(CarriesPagePictureMark);
    const int at = taken_.At();
    const auto isEarlierPicture = [at](const std::string& name) {
        return IsPagePictureName(name) && CarriesPagePictureMark(at, name);
    };
    removedPictures_ = taken_.RemoveFiles(isEarlierPicture).removed;
    // Whatever took a picture's name as they went, or could not be removed.
    RefuseAllBut([](int, const std::string&) { return false; });
    taken_.RemoveFiles(IsPartialPicture);
}

void PictureFolder::RefuseAllBut(const std::function<bool(int folder, const std::string& name)>& kept) const
{
    std::vector<std::string> refused;
    for (const std::string& name : taken_.Names(IsPagePictureName))
        if (!kept(taken_.At(), name))
            refused.push_back(name);
    std::sort(refused.begin(), refused.end(), EarlierPictureName);
    for (const std::string& name : refused) {
        struct stat info {};
        if (::fstatat(taken_.At(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        const size_t more = refused.size() - 1;
        throw PictureError((directory_ / name).string() + " has a page picture's name, and is " +
                           NotAnEarlierPicture(taken_.At(), name, info) +
                           (more == 0 ? "" : ", and " + std::to_string(more) + " more files of pictures' names there") +
                           ": page pictures are written only where every file of such a name is a picture of an "
                           "earlier job, which the job removes: " +
                           WhatToDoAbout(taken_.At(), directory_ / name, info, more));
    }
}

void PictureFolder::CheckInPlace(bool someListed) const
{
    struct stat taken {};
    const std::optional<struct stat> named = FolderNamed(directory_);
    if (::fstat(taken_.At(), &taken) == 0 && named && SameEntry(taken, *named))
        return;
    throw PictureError("the folder " + directory_.string() +
                       " was moved or replaced while the page pictures were written: those written went with it, and " +
                       (someListed ? "no more are listed" : "none is listed") +
                       "; print again, and leave the folder in place until the job is done");
}

void WritePagePictures(std::span<const uint8_t> job, const PRIVDEVMODE& record, const PAPERFORMAT& sheet,
                       const PictureFolder& folder, const PictureWritten& written, const PictureInPlace& inPlace)
{
    PictureWriter writer(record, sheet, folder, written, inPlace);
    try {
        qx::test::DecodeEachPage(
            job, [&](std::span<const uint8_t> configuration) { return writer.Configure(configuration); },
            [&](qx::test::DecodedPage&& page, std::span<const size_t> rowBytes) { writer.Page(std::move(page), rowBytes); });
    } catch (const qx::test::JobDecodeError& failure) {
        writer.Join();
        throw PictureError("the job does not read back: " + std::string(failure.what()));
    }
    writer.Finish();
}

} // namespace qx::print
