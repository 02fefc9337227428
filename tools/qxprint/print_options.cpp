#include "tools/qxprint/print_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <sstream>

#include "inc/two_sided.h"
#include "platform/spool/winddiui.h"
#include "platform/win/code_page.h"

namespace qx::print {
namespace {

constexpr WORD kFirstPageOnlyWatermark = 0x400;
constexpr WORD kWatermarkOn = 0x0010;
constexpr WORD kDefaultMedia = 0x0C00; // plain paper, the record's default
constexpr size_t kWatermarkChars = 44;  // the watermark editors' limit

// Pages per sheet to the record's code.
constexpr std::array<std::pair<int, BYTE>, 6> kPagesPerSheet = {{{2, 1}, {4, 2}, {8, 3}, {6, 4}, {9, 5}, {16, 6}}};

[[noreturn]] void Refuse(const std::string& message)
{
    throw OptionError(message);
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

int Number(std::string_view option, std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        Refuse(std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not \"" + std::string(text) + "\"");
    return value;
}

template <class Value>
Value OneOf(std::string_view option, std::string_view text, std::initializer_list<std::pair<const char*, Value>> values)
{
    std::string known;
    for (const auto& [name, value] : values) {
        if (text == name)
            return value;
        known += known.empty() ? name : std::string(", ") + name;
    }
    Refuse(std::string(option) + " takes " + known + ", not \"" + std::string(text) + "\"");
}

class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    HostOptions Run()
    {
        bool optionsEnded = false;
        for (next_ = 0; next_ < arguments_.size();) {
            const std::string_view argument = arguments_[next_++];
            if (optionsEnded || !argument.starts_with("-"))
                options_.files.emplace_back(argument);
            else if (argument == "--")
                optionsEnded = true;
            else if (argument == "-h")
                options_.help = true;
            else if (argument == "-")
                Refuse("files are not read from standard input: save the document to a file and name that");
            else if (argument.starts_with("--"))
                Option(argument);
            else
                Refuse("unknown option " + std::string(argument) + " (see --help; a file whose name starts with - "
                       "goes after --)");
        }
        if (layouts_ > 1)
            Refuse("choose one of --pages-per-sheet, --poster, --booklet and --scale");
        if (colours_ > 1)
            Refuse("choose one of --grey and --colour");
        if (options_.job.watermarkFirstPageOnly && !options_.job.watermark)
            Refuse("--watermark-first-page needs --watermark");
        return options_;
    }

private:
    void Option(std::string_view argument)
    {
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const auto value = [&]() -> std::string_view {
            if (inlineValue)
                return *inlineValue;
            if (next_ >= arguments_.size())
                Refuse(std::string(name) + " needs a value");
            return arguments_[next_++];
        };
        const auto flag = [&]() {
            if (inlineValue)
                Refuse(std::string(name) + " takes no value");
        };
        JobOptions& job = options_.job;
        if (name == "--help") {
            flag();
            options_.help = true;
        } else if (name == "--model") {
            job.model = OneOf<Model>(name, Upper(value()), {{"QX7", Model::Qx7}, {"QX5", Model::Qx5}});
        } else if (name == "--paper") {
            job.paper = value();
        } else if (name == "--grey" || name == "--colour") {
            flag();
            job.colour = name == "--colour" ? kColour : kMonochrome;
            ++colours_;
        } else if (name == "--orientation") {
            job.orientation = OneOf<WORD>(name, value(), {{"portrait", 1}, {"landscape", 2}});
        } else if (name == "--media") {
            job.media = value();
        } else if (name == "--quality") {
            job.quality = OneOf<WORD>(name, value(), {{"best", 0}, {"normal", 1}, {"draft", 2}});
        } else if (name == "--copies") {
            job.copies = static_cast<WORD>(Number(name, value(), 1, 999));
        } else if (name == "--collate" || name == "--no-collate") {
            flag();
            job.collate = name == "--collate";
        } else if (name == "--pages-per-sheet") {
            job.pagesPerSheet = PagesPerSheetCode(value());
            ++layouts_;
        } else if (name == "--poster") {
            job.posterSize = static_cast<WORD>(Number(name, value(), 2, 5));
            ++layouts_;
        } else if (name == "--booklet") {
            flag();
            job.booklet = true;
            ++layouts_;
        } else if (name == "--scale") {
            job.scale = static_cast<WORD>(Number(name, value(), 25, 400));
            ++layouts_;
        } else if (name == "--duplex") {
            job.duplex = OneOf<WORD>(name, value(), {{"long-edge", 2}, {"short-edge", 3}});
        } else if (name == "--watermark") {
            job.watermark = WatermarkText(value());
        } else if (name == "--watermark-first-page") {
            flag();
            job.watermarkFirstPageOnly = true;
        } else if (name == "--port") {
            const std::string_view port = value();
            if (port.empty())
                Refuse("--port needs a path: a file, a directory, a device, a FIFO or - for standard output");
            options_.port = std::filesystem::path(port);
        } else if (name == "--png-pages") {
            options_.pngPages = std::filesystem::path(value());
        } else {
            Refuse("unknown option " + std::string(name) + " (see --help)");
        }
    }

    static BYTE PagesPerSheetCode(std::string_view text)
    {
        const int pages = Number("--pages-per-sheet", text, 2, 16);
        for (const auto& [count, code] : kPagesPerSheet) {
            if (count == pages)
                return code;
        }
        Refuse("--pages-per-sheet takes 2, 4, 6, 8, 9 or 16, not " + std::string(text));
    }

    static std::u16string WatermarkText(std::string_view text)
    {
        std::u16string wide = Utf8ToUtf16(text);
        if (wide.empty() || wide.size() > kWatermarkChars)
            Refuse("--watermark takes a text of 1 to " + std::to_string(kWatermarkChars) + " characters");
        return wide;
    }

    std::span<const std::string_view> arguments_;
    size_t next_ = 0;
    int layouts_ = 0;
    int colours_ = 0;
    HostOptions options_;
};

std::string ModelName(Model model)
{
    return model == Model::Qx7 ? "QX7" : "QX5";
}

// The layout word and its companions.
void ChooseLayout(const JobOptions& options, PRIVDEVMODE& record)
{
    if (options.pagesPerSheet) {
        record.pdmLayout = kLayoutPagesPerSheet;
        record.pdmNup = static_cast<BYTE>((record.pdmNup & 0xC0) | *options.pagesPerSheet);
    } else if (options.posterSize) {
        record.pdmLayout = kLayoutPoster;
        record.pdmPosterSize = *options.posterSize;
        record.pdmTileMask = 0xFFFFFFFF;
    } else if (options.booklet) {
        record.pdmLayout = kLayoutBooklet;
    } else if (options.scale) {
        record.pdmLayout = kLayoutScaled;
        record.pdmScale = *options.scale;
    }
}

void ChooseWatermark(const JobOptions& options, PRIVDEVMODE& record)
{
    if (!options.watermark)
        return;
    record.pdmFlags |= kWatermarkOn;
    // The text sits at an odd offset of the packed record: written as bytes.
    BYTE* text = reinterpret_cast<BYTE*>(&record) + offsetof(PRIVDEVMODE, pdmWatermarkText);
    std::memset(text, 0, sizeof record.pdmWatermarkText);
    std::memcpy(text, options.watermark->data(), options.watermark->size() * sizeof(char16_t));
    // A poster prints the first page alone, all of it; the driver counts each tile as a page,
    // so it would watermark the top-left tile only.
    if (options.watermarkFirstPageOnly && !options.posterSize)
        record.pdmWatermarkFlags |= kFirstPageOnlyWatermark;
    else
        record.pdmWatermarkFlags &= static_cast<WORD>(~kFirstPageOnlyWatermark);
}

} // namespace

HostOptions ParseArguments(std::span<const std::string_view> arguments)
{
    return Parser(arguments).Run();
}

RecordChoices RecordChoicesFor(const JobOptions& options, const ModelChoices& model)
{
    std::optional<WORD> paper;
    if (options.paper) {
        const PaperChoice* found = model.Paper(*options.paper);
        if (found == nullptr)
            Refuse("the " + ModelName(options.model) + " has no paper \"" + *options.paper + "\" (see --help)");
        paper = found->code;
    }
    const MediaChoice* media = model.MediaById(kDefaultMedia);
    if (options.media) {
        media = model.Media(*options.media);
        if (media == nullptr)
            Refuse("the " + ModelName(options.model) + " has no media type \"" + *options.media + "\" (see --help)");
    }
    if (options.quality && media != nullptr && !media->qualities[*options.quality])
        Refuse("the " + ModelName(options.model) + " has no " + kQualityNames[*options.quality] + " quality on " +
               media->name);
    const std::optional<WORD> mediaId = options.media ? std::optional<WORD>(media->id) : std::nullopt;
    return [options, paper, mediaId](PRIVDEVMODE& record) {
        if (paper)
            record.dm.dmPaperSize = static_cast<SHORT>(*paper);
        record.pdmPaperSizeCopy = static_cast<WORD>(record.dm.dmPaperSize);
        record.pdmTargetPaper = static_cast<WORD>(record.dm.dmPaperSize);
        if (options.orientation)
            record.dm.dmOrientation = static_cast<SHORT>(*options.orientation);
        if (options.colour) {
            record.dm.dmFields |= DM_COLOR;
            record.dm.dmColor = static_cast<SHORT>(*options.colour);
        }
        if (mediaId)
            record.pdmMediaType = *mediaId;
        if (options.quality)
            record.pdmPrintQuality = *options.quality;
        if (options.copies)
            record.dm.dmCopies = static_cast<SHORT>(*options.copies);
        if (options.collate)
            record.dm.dmCollate = *options.collate ? 1 : 0;
        if (options.duplex)
            record.pdmDuplex = *options.duplex;
        ChooseLayout(options, record);
        ChooseWatermark(options, record);
    };
}

std::string HelpText(const ModelChoices& qx7, const ModelChoices& qx5)
{
    std::ostringstream out;
    out << "usage: qxprint [options] [--] [FILE...]\n"
           "Prints PNG, PPM, PGM and UTF-8 text files as one job; without files, the sample document.\n"
           "16-bit PNG is read (at 8 bits); 16-bit PPM and PGM are refused. Files are not read from\n"
           "standard input. After --, every argument is a file.\n"
           "\n"
           "  -h, --help                      this text\n"
           "  --model QX7|QX5                 the printer (QX7)\n"
           "  --paper NAME                    a paper of the model (below; the printer's default)\n"
           "  --orientation portrait|landscape\n"
           "  --media NAME                    a media type of the model (below; Plain Paper)\n"
           "  --quality best|normal|draft     as the media type offers (below)\n"
           "  --grey, --colour                black ink only (where the model allows it), or colour\n"
           "  --copies N                      1 to 999\n"
           "  --collate, --no-collate         collated copies\n"
           "  --pages-per-sheet 2|4|6|8|9|16\n"
           "  --poster N                      the first page as a poster of N x N sheets, N 2 to 5\n"
           "  --booklet                       a booklet of folded sheets\n"
           "  --scale PERCENT                 25 to 400\n"
           "  --duplex long-edge|short-edge   two-sided: the printer prints the first sides and waits while\n"
           "                                  you turn the stack over and load it again (manual duplex)\n"
           "  --watermark TEXT                up to 44 characters\n"
           "  --watermark-first-page          the watermark on the first page only\n"
           "  --port PATH                     where the job goes: a file, a directory, a device node\n"
           "                                  (/dev/usb/lp0), a FIFO, or - for standard output; without\n"
           "                                  --port, a new file in the spool's job directory\n"
           "  --png-pages DIR                 a picture of each page and ink, as printed (replaces the\n"
           "                                  pictures of an earlier job there)\n"
           "\n"
           "Only one of --pages-per-sheet, --poster, --booklet and --scale.\n"
           "--duplex takes the media types marked two-sided below, and no --poster or --booklet, nor\n"
           "A2 or C size pages but with --pages-per-sheet (their sheets print on one side).\n"
           "A2 and C size pages print in halves, two sheets to a page, and take no --booklet, no --scale\n"
           "but 100, and no --watermark but with --pages-per-sheet or --poster.\n";
    for (const auto& [name, choices] : {std::pair{"QX7", &qx7}, std::pair{"QX5", &qx5}}) {
        out << "\n" << name << " papers:";
        for (const PaperChoice& paper : choices->papers)
            out << (&paper == &choices->papers.front() ? " " : ", ") << '"' << paper.name << '"';
        out << "\n" << name << " media types and qualities:\n";
        for (const MediaChoice& media : choices->media) {
            out << "  \"" << media.name << "\":";
            for (size_t q = 0; q < media.qualities.size(); ++q)
                if (media.qualities[q])
                    out << ' ' << kQualityNames[q];
            out << (MediaTakesTwoSided(media.id) ? "; two-sided\n" : "\n");
        }
    }
    return out.str();
}

} // namespace qx::print
