/*
 * Writes PNG files row by row through libpng into a temporary file beside the target, and gives it
 * the final name only once it is complete. A PngFile opens the temporary and writes the header
 * when constructed, takes the rows from the top down, and needs Commit at the end; destroying it
 * without Commit removes the temporary and leaves the target name alone. Failures inside libpng
 * jump back to small wrappers that return false, and PngFile turns these and the file errors into
 * PngWriteError. The folder is held for writing for as long as the PngFile exists.
 */
#include "platform/window/png_file.h"

#include <png.h>
#include <zlib.h>

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

#include "platform/win/put_in_place.h"
#include "platform/win/process_temporaries.h"
#include "platform/win/shared_folder.h"

namespace qx::window {
namespace {

// libpng's error handler: keeps the message in the string given as the error pointer.
[[noreturn]] void PngFailed(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // Lands in the wrapper that is running now, WriteHeader, WriteRow or WriteEnd; libpng does not
    // allow its error handler to return.
    png_longjmp(png, 1);
}

// libpng's write structures, freed on every path out.
class PngWriter {
public:
    // Keeps the address of the error string, which must outlive this object. If either structure
    // cannot be made, info() is null, so testing info() covers both.
    explicit PngWriter(std::string& error)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngFailed, nullptr)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr)
    {
    }
    // libpng accepts null structures here, so a half-made writer is freed the same way.
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

// Any count other than 1 or 4 is treated as three-channel RGB.
int ColourType(int channels)
{
    switch (channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 4: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return PNG_COLOR_TYPE_RGB;
    }
}

// Rows come from C++ code that may throw, so they are fetched outside libpng's error rules
// and handed in one at a time.
bool WriteHeader(const PngWriter& writer, FILE* file, uint32_t width, uint32_t height, int channels, int bitDepth,
                 PngPacking packing, const std::optional<PngText>& text)
{
    png_structp png = writer.png();
    // A libpng error returns here a second time by longjmp, which runs no destructors; keep C++
    // objects that own something out of the code below.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, writer.info(), width, height, bitDepth, ColourType(channels),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (packing == PngPacking::Fast) {
        // Runs of white paper compress as well at the fastest level, at a fraction of the
        // default level's time.
        png_set_compression_level(png, Z_BEST_SPEED);
        png_set_compression_strategy(png, Z_RLE);
        // Unfiltered bytes keep equal neighbouring pixels as plain runs, which is what the
        // run-length strategy matches.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_compression_level(png, Z_BEST_COMPRESSION);
    }
    if (text) {
        // libpng's fields are not const, but png_set_text copies both strings, so the casts change
        // nothing and the text need not outlive the call. It must come before png_write_info,
        // which writes the chunk out.
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(text->keyword.c_str());
        chunk.text = const_cast<char*>(text->text.c_str());
        chunk.text_length = text->text.size();
        png_set_text(png, writer.info(), &chunk, 1);
    }
    png_write_info(png, writer.info());
    return true;
}

// The jump target is set anew for each row, because the one set by an earlier wrapper became
// invalid when that function returned.
bool WriteRow(const PngWriter& writer, const uint8_t* row)
{
    if (setjmp(png_jmpbuf(writer.png())) != 0)
        return false;
    png_write_row(writer.png(), row);
    return true;
}

bool WriteEnd(const PngWriter& writer)
{
    if (setjmp(png_jmpbuf(writer.png())) != 0)
        return false;
    png_write_end(writer.png(), nullptr);
    return true;
}

// A temporary is named for its file: ".qx-page1.png-Ab3xYz" for "page1.png".
constexpr std::string_view kTemporaryMark = ".qx-";
// Must equal the number of X's in TemporaryFile's name pattern, as FinalNameOfTemporary cuts names
// by it.
constexpr size_t kUniqueChars = 6;

// A bare name such as "page1.png" has an empty parent and gives ".", since an empty path cannot be
// opened as a folder.
std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.parent_path().empty() ? "." : path.parent_path();
}

// The temporary file, removed unless it has been renamed into place. Its folder is held
// while it is there, so that no sweep of leftovers takes it, and the file is made, renamed
// and removed through the folder's descriptor.
class TemporaryFile {
public:
    // Does not throw on a failed open: get() is then null and Error() holds the error number,
    // which the PngFile constructor checks.
    TemporaryFile(const std::filesystem::path& path, FolderWriting&& writing, bool replaces)
        : folder_(FolderOf(path)),
          writing_(std::move(writing)),
          name_(std::string(kTemporaryMark) + path.filename().string() + "-XXXXXX"),
          replaces_(replaces)
    {
        if (writing_.Error() != 0) {
            error_ = writing_.Error();
            return;
        }
        path_ = MakeTemporary([&] {
            const int fd = writing_.CreateUnique(name_, 0, 0666);
            file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
            if (file_ != nullptr)
                return (folder_ / name_).string();
            // Saved before close and unlinkat, which may overwrite errno.
            error_ = errno;
            if (fd >= 0) {
                ::close(fd);
                ::unlinkat(writing_.At(), writing_.Entry(name_).c_str(), 0);
            }
            return std::string();
        }, writing_.At());
    }
    // After a Commit that got as far as the rename, both the stream and the path are cleared and
    // nothing is left to do here. In other cases this closes the stream and removes the temporary.
    ~TemporaryFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
        if (!path_.empty())
            EndTemporary(path_, [this] { ::unlinkat(writing_.At(), writing_.Entry(name_).c_str(), 0); });
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FILE* get() const { return file_; }
    int Error() const { return error_; }

    // Flushes and closes the file, checking both, and renames it; the error number or 0.
    int Commit(const std::filesystem::path& path)
    {
        const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
        // Kept because fclose may change errno. EIO stands in when the stream reports an error but
        // errno is 0, so that a failure is never returned as 0.
        const int flushError = errno;
        // The stream is gone even when fclose fails, so the pointer is cleared first and the
        // destructor cannot close it twice. On the early return below, path_ is still set and the
        // destructor removes the file.
        const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
        if (!flushed || !closed)
            return flushed ? errno : (flushError != 0 ? flushError : EIO);
        int error = 0;
        const int at = writing_.At();
        const std::string temporary = writing_.Entry(name_);
        const std::string final = writing_.Entry(path.filename().string());
        // Whether the rename works or the file is unlinked, the temporary name is finished with,
        // so path_ is cleared afterwards in both cases.
        EndTemporary(path_, [&] {
            error = PutInPlace(at, temporary, final, replaces_);
            if (error != 0)
                ::unlinkat(at, temporary.c_str(), 0);
        });
        path_.clear();
        return error;
    }

private:
    std::filesystem::path folder_;
    FolderWriting writing_;
    // The file's name in the folder, and its path, kept among the process's temporaries.
    std::string name_;
    std::string path_;
    bool replaces_;
    FILE* file_ = nullptr;
    int error_ = 0;
};

[[noreturn]] void Failed(const std::filesystem::path& path, const std::string& why)
{
    throw PngWriteError("cannot write " + path.string() + ": " + why);
}

} // namespace

// Member order matters: error is built before writer, which stores its address, and is destroyed
// after it.
struct PngFile::State {
    State(const std::filesystem::path& path, FolderWriting&& folder, Placing placing)
        : path(path), file(path, std::move(folder), placing == Placing::Replace), writer(error)
    {
    }

    std::filesystem::path path;
    TemporaryFile file;
    std::string error;
    PngWriter writer;
};

// Replaces an existing file of that name and writes no text chunk.
PngFile::PngFile(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels, int bitDepth,
                 PngPacking packing)
    : PngFile(FolderWriting(FolderOf(path)), Placing::Replace, path, width, height, channels, bitDepth, packing,
              std::nullopt)
{
}

// An existing file of that name is never replaced; Commit reports it as a failure instead.
PngFile::PngFile(const qx::FolderTakenAlone& folder, const std::filesystem::path& path, uint32_t width,
                 uint32_t height, int channels, int bitDepth, PngPacking packing, const std::optional<PngText>& text)
    : PngFile(FolderWriting(FolderOf(path), folder), Placing::NeverReplace, path, width, height, channels, bitDepth,
              packing, text)
{
}

// state_ is complete before the checks run, so a throw from any of them destroys it and removes
// the temporary.
PngFile::PngFile(FolderWriting&& folder, Placing placing, const std::filesystem::path& path, uint32_t width,
                 uint32_t height, int channels, int bitDepth, PngPacking packing, const std::optional<PngText>& text)
    : state_(std::make_unique<State>(path, std::move(folder), placing))
{
    if (state_->file.get() == nullptr && state_->file.Error() == EWOULDBLOCK)
        Failed(path, "another program holds its folder " + FolderOf(path).string() +
                         " and has not let go: try again when it has, or write the pictures elsewhere");
    if (state_->file.get() == nullptr)
        Failed(path, std::strerror(state_->file.Error()));
    if (state_->writer.info() == nullptr)
        Failed(path, "out of memory");
    if (!WriteHeader(state_->writer, state_->file.get(), width, height, channels, bitDepth, packing, text))
        Failed(path, state_->error);
}

PngFile::~PngFile() = default;

// Call once per row, height times in all, before Commit. The row's bytes are needed only during
// the call. A stream error is reported in preference to libpng's message.
void PngFile::Row(const uint8_t* row)
{
    // libpng's writes go through stdio, whose errors show on the stream.
    if (!WriteRow(state_->writer, row) || std::ferror(state_->file.get()))
        Failed(state_->path, std::ferror(state_->file.get()) ? std::strerror(errno) : state_->error);
}

// The target name is touched only after the closing chunk has been written and the stream flushed
// and closed. If this throws, the temporary is removed at the latest when the PngFile is
// destroyed.
void PngFile::Commit()
{
    if (!WriteEnd(state_->writer) || std::ferror(state_->file.get()))
        Failed(state_->path, std::ferror(state_->file.get()) ? std::strerror(errno) : state_->error);
    if (const int failure = state_->file.Commit(state_->path); failure == EEXIST)
        Failed(state_->path, "another file took its name while it was written, and is left as it is: move that "
                             "file away and write it again");
    else if (failure != 0)
        Failed(state_->path, std::strerror(failure));
}

// Samples are 8 bits each. If the row source throws, the unfinished file is dropped and an
// existing target stays as it was.
void WritePngFile(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels,
                  const PngRowSource& row, PngPacking packing)
{
    PngFile file(path, width, height, channels, 8, packing);
    for (uint32_t y = 0; y < height; ++y)
        file.Row(row(y));
    file.Commit();
}

// Undoes the naming in TemporaryFile, and gives nothing for names of another shape.
// ".qx-page1.png-Ab3xYz" has 20 characters: position 13 is the dash, 14 to 19 are letters or
// digits, and the 9 characters from position 4 are "page1.png".
std::optional<std::string> FinalNameOfTemporary(const std::string& name)
{
    // The least length, 4 + 1 + 6 + 1 = 12, leaves at least one character for the file's own name
    // and keeps the index of the dash in range.
    if (!name.starts_with(kTemporaryMark) || name.size() < kTemporaryMark.size() + 1 + kUniqueChars + 1 ||
        name[name.size() - kUniqueChars - 1] != '-')
        return std::nullopt;
    for (size_t at = name.size() - kUniqueChars; at < name.size(); ++at)
        if (!std::isalnum(static_cast<unsigned char>(name[at])))
            return std::nullopt;
    return name.substr(kTemporaryMark.size(), name.size() - kTemporaryMark.size() - kUniqueChars - 1);
}

} // namespace qx::window
