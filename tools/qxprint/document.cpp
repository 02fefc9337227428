/*
 * Turns paths into page-drawing closures in two steps. ReadInput loads the whole content, a
 * decoded image or a string, so read errors surface before layout. LayOutFiles then adds pages in
 * file order, and nothing is drawn until a closure is called with a job. The closures own or share
 * what they draw, so they may outlive the input list.
 */
#include "tools/qxprint/document.h"

#include <array>
#include <fstream>

#include "platform/win/code_page.h"
#include "tools/qxprint/bitmap_file.h"
#include "tools/qxprint/text_file.h"

namespace qx::print {
namespace {

// The document names the driver keeps hold 255 characters.
constexpr size_t kNameChars = 200;

bool LooksLikeImage(const std::filesystem::path& path)
{
    std::array<char, 8> head{};
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), head.size());
    // A file shorter than eight bytes fills only part of the buffer, so only the count actually
    // read is compared. A file that cannot be opened counts as zero bytes and goes on as text.
    const std::string_view start(head.data(), static_cast<size_t>(in.gcount()));
    return start.starts_with("\x89PNG\r\n\x1a\n") || start.starts_with("P6");
}

void AddText(Document& document, const std::u16string& text, const PageArea& area)
{
    const TextStyle style = TextFileStyle(area);
    TextMeasure measure(style.font, area.resolution);
    for (TextPage& page : LayOutText(text, measure, area.width, LinesPerPage(area, style)))
        document.pages.push_back([page = std::move(page), style](qx::host::Job& job) { DrawTextPage(job, page, style); });
}

} // namespace

InputFile ReadInput(const std::filesystem::path& path)
{
    std::error_code error;
    // With the error_code overloads a failed query reads as false, so it ends in this TextError
    // rather than a filesystem exception.
    if (!std::filesystem::is_regular_file(path, error))
        throw TextError("cannot read " + path.string() + (std::filesystem::exists(path, error) ? ": not a regular file" : ": no such file"));
    if (LooksLikeImage(path))
        return {path, std::make_shared<const qx::host::Image>(ReadBitmapFile(path))};
    return {path, ReadTextFile(path)};
}

std::u16string DocumentName(const std::vector<InputFile>& files)
{
    std::u16string name;
    for (const InputFile& file : files) {
        name += (name.empty() ? u"" : u", ") + Utf8ToUtf16(file.path.filename().string());
        // Two names of 120 units join to 242 with the separator and are cut to 200.
        if (name.size() > kNameChars)
            return name.substr(0, kNameChars);
    }
    return name;
}

Document LayOutFiles(const std::vector<InputFile>& files, const PageArea& area)
{
    Document document;
    for (const InputFile& file : files) {
        if (const auto* image = std::get_if<std::shared_ptr<const qx::host::Image>>(&file.content)) {
            document.pages.push_back([image = *image, area](qx::host::Job& job) { DrawImagePage(job, area, image); });
        } else {
            AddText(document, std::get<std::u16string>(file.content), area);
        }
    }
    return document;
}

} // namespace qx::print
