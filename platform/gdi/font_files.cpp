// The font files that stand in for the families applications ask for.
#include "platform/gdi/font_files.h"

#include <array>
#include <map>
#include <mutex>

namespace qx::gdi {
namespace {

struct Stand {
    std::u16string_view family;
    // Regular, bold, italic, bold italic.
    std::array<const char*, 4> files;
    FontKind kind;
};

constexpr Stand kStands[] = {
    {u"arial",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"},
     FontKind::Swiss},
    {u"times new roman",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"},
     FontKind::Roman},
    {u"courier new",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"},
     FontKind::Modern},
};

// Kept apart from kStands because it is not matched by name: FindFontFile starts from it, and a
// matching row replaces it.
constexpr Stand kOthers{
    u"", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    FontKind::Swiss};

// Lowers A to Z only: "Arial" becomes "arial", while letters outside ASCII stay as they are and
// have to match exactly.
std::u16string Folded(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return folded;
}

// Every font file under the fonts directory by file name, read once.
const std::map<std::string, std::filesystem::path>& InstalledFiles()
{
    static std::once_flag once;
    static std::map<std::string, std::filesystem::path> files;
    // Other threads wait here for the first scan. Nothing changes the map afterwards, so readers
    // take no lock; a font installed later is not seen.
    std::call_once(once, [] {
        std::error_code error;
        std::filesystem::recursive_directory_iterator it("/usr/share/fonts", error), end;
        // An error in opening or advancing the walk ends it without an exception and keeps what
        // was found so far. When two directories hold the same file name, emplace keeps the first
        // path met.
        for (; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error))
                files.emplace(it->path().filename().string(), it->path());
        }
    });
    return files;
}

struct PrivateFonts {
    std::mutex mutex;
    std::map<std::u16string, std::filesystem::path> byFamily;
};

PrivateFonts& Private()
{
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static PrivateFonts* fonts = new PrivateFonts;
    return *fonts;
}

} // namespace

void AddPrivateFontFile(std::u16string_view family, const std::filesystem::path& file)
{
    std::lock_guard lock(Private().mutex);
    // Adding a family again, in any ASCII case, replaces its earlier file.
    Private().byFamily[Folded(family)] = file;
}

std::optional<FontFile> FindFontFile(std::u16string_view family, bool bold, bool italic)
{
    const std::u16string folded = Folded(family);
    {
        std::lock_guard lock(Private().mutex);
        if (const auto found = Private().byFamily.find(folded); found != Private().byFamily.end())
            return bold || italic ? std::nullopt : std::optional<FontFile>(FontFile{found->second, FontKind::Swiss});
    }
    const Stand* stand = &kOthers;
    for (const Stand& candidate : kStands) {
        if (candidate.family == folded)
            stand = &candidate;
    }
    // The index follows the order of Stand::files: bold is 1, italic is 2, and both together are
    // 3.
    const auto path = InstalledFontFile(stand->files[(bold ? 1 : 0) + (italic ? 2 : 0)]);
    if (!path)
        return std::nullopt;
    return FontFile{*path, stand->kind};
}

std::optional<std::filesystem::path> InstalledFontFile(std::string_view fileName)
{
    const auto& files = InstalledFiles();
    const auto found = files.find(std::string(fileName));
    if (found == files.end())
        return std::nullopt;
    return found->second;
}

} // namespace qx::gdi
