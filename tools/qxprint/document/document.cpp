/*
 * Checks input files and turns them into page-drawing closures. ReadInput keeps a text's full
 * content but only the dimensions of an image, so an image's page closure carries the path and
 * opens the file again when it runs. Text is wrapped and its lines prepared during layout, which
 * leaves only drawing for later. Pages follow the order of the files.
 */
#include "tools/qxprint/document/document.h"

#include "platform/win/code_page.h"
#include "tools/qxprint/document/file_kind.h"
#include "tools/qxprint/document/images/bitmap_file.h"
#include "tools/qxprint/document/images/image_reading.h"
#include "tools/qxprint/document/text/text_file.h"

namespace qx::print {
namespace {

// The document names the driver keeps hold 255 characters.
constexpr size_t kNameChars = 200;

void AddImage(Document& document, const std::filesystem::path& path, const PageArea& area)
{
    // The file must still be readable when the page is drawn, and an error in its pixel data
    // surfaces only then. Path and area are captured by value because the caller's objects may be
    // gone by that time.
    document.pages.push_back([path, area](qx::host::Job& job) {
        DrawImagePage(job, area, std::make_shared<const qx::host::Image>(ReadBitmapFile(path)));
    });
}

void AddText(Document& document, const std::u16string& text, const PageArea& area)
{
    const TextStyle style = TextFileStyle(area);
    TextMeasure measure(style.font, area.resolution);
    for (const TextPage& page : LayOutText(text, measure, style.block.right - style.block.left, LinesPerPage(style))) {
        // LineToDraw needs the measure, which is local to this function, so the lines are made
        // ready here and the closure takes only them and the style.
        std::vector<DrawnLine> lines;
        for (const std::u16string& line : page)
            lines.push_back(LineToDraw(line, measure));
        document.pages.push_back(
            [lines = std::move(lines), style](qx::host::Job& job) { DrawTextPage(job, lines, style); });
    }
}

} // namespace

InputFile ReadInput(const std::filesystem::path& path)
{
    if (KindOfFile(path) == FileKind::Text)
        return {path, ReadTextFile(path)};
    const reading::ImageSize size = reading::ReadImageSize(path);
    return {path, ImageFile{size.width, size.height}};
}

std::u16string DocumentName(const std::vector<InputFile>& files)
{
    std::u16string name;
    for (const InputFile& file : files) {
        // The separator goes before every name but the first, so the list never ends in a comma
        // unless the cut falls there.
        name += (name.empty() ? u"" : u", ") + Utf8ToUtf16(file.path.filename().string());
        if (name.size() > kNameChars)
            return name.substr(0, kNameChars);
    }
    return name;
}

Document LayOutFiles(const std::vector<InputFile>& files, const PageArea& area)
{
    Document document;
    for (const InputFile& file : files) {
        if (std::holds_alternative<ImageFile>(file.content)) {
            AddImage(document, file.path, area);
        } else {
            AddText(document, std::get<std::u16string>(file.content), area);
        }
    }
    return document;
}

} // namespace qx::print
