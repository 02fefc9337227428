#pragma once
// A PNG written whole or not at all: under a temporary name beside its final one, every
// write and the close checked, then renamed into place. A file cut short (a full disk) is
// removed and reported, never left under the final name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace qx {
class FolderTakenAlone;
class FolderWriting;
} // namespace qx

namespace qx::window {

// A PNG that could not be written whole; the message names the file and why.
struct PngWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How hard the writer packs: page pictures are mostly paper and written by the hundred, so
// they take the fastest level; pictures kept in the source tree take the smallest form.
enum class PngPacking { Fast, Small };

// A text chunk, its keyword and text in Latin-1, written before the rows: a reader finds it
// among the file's first bytes.
struct PngText {
    std::string keyword;
    std::string text;
};

// A PNG written a row at a time, top down. Throws PngWriteError from any step; a file not
// committed is removed.
class PngFile {
public:
    // Writes an 8-bit grey, RGB or RGBA PNG (channels 1, 3 or 4), or a grey one of 1, 2 or 4 bits a
    // pixel whose rows come packed, the leftmost pixel in the highest bits.
    PngFile(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels, int bitDepth = 8,
            PngPacking packing = PngPacking::Fast);
    // The same in a folder taken for a job, which `path` named when it was taken: made through
    // the descriptor the job took, whatever has become of the path since, and never put in
    // place of a file: what the job may replace it removed when it took the folder. `text`,
    // when given, is written before the rows.
    PngFile(const qx::FolderTakenAlone& folder, const std::filesystem::path& path, uint32_t width, uint32_t height,
            int channels, int bitDepth = 8, PngPacking packing = PngPacking::Fast,
            const std::optional<PngText>& text = std::nullopt);
    ~PngFile();
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;

    // The next row, width * channels bytes.
    void Row(const uint8_t* row);
    // After the last row: the file whole under its name.
    void Commit();

private:
    enum class Placing { Replace, NeverReplace };
    PngFile(qx::FolderWriting&& folder, Placing placing, const std::filesystem::path& path, uint32_t width,
            uint32_t height, int channels, int bitDepth, PngPacking packing, const std::optional<PngText>& text);

    struct State;
    std::unique_ptr<State> state_;
};

// The name of the file whose temporary, beside it, `name` is (".qx-page1.png-Ab3xYz" is one
// of "page1.png"), or nothing when it is none.
std::optional<std::string> FinalNameOfTemporary(const std::string& name);

// Row y of the picture, width * channels bytes.
using PngRowSource = std::function<const uint8_t*(uint32_t y)>;

// Writes an 8-bit grey, RGB or RGBA PNG (channels 1, 3 or 4). Throws PngWriteError.
void WritePngFile(const std::filesystem::path& path, uint32_t width, uint32_t height, int channels,
                  const PngRowSource& row, PngPacking packing = PngPacking::Fast);

} // namespace qx::window
