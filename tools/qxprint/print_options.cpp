/*
 * Turns the command line into options, and the options into a function that edits a printer's
 * record; it also builds the help text. A parser goes through the arguments once, checking
 * numbers, words and clashes between options as it meets them. Paper and media names stay as text
 * until RecordChoicesFor looks them up, for they depend on the model, which may be named later on
 * the line. What is wrong is thrown as OptionError at the first fault found, so a caller gets
 * whole options or none. The parser's refusal of two layouts is what lets the record's layout be
 * chosen by a plain chain of tests.
 */
#include "tools/qxprint/print_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>

#include "inc/two_sided.h"
#include "platform/spool/winddiui.h"
#include "tools/qxprint/document/text/combining_marks.h"
#include "tools/qxprint/document/text/text_file.h"

namespace qx::print {
namespace {

// A bit of pdmWatermarkFlags, while kWatermarkOn is a bit of pdmFlags: the two belong to different
// words of the record and cannot be set together.
constexpr WORD kFirstPageOnlyWatermark = 0x400;
constexpr WORD kWatermarkOn = 0x0010;
constexpr WORD kDefaultMedia = 0x0C00; // plain paper, the record's default
constexpr size_t kWatermarkUnits = 44;  // the watermark editors' limit, in UTF-16 units
constexpr char16_t kByteOrderMark = 0xFEFF;

// The places a job and its pictures go, in words.
constexpr std::string_view kPortValue = "a file, a directory, a device, a FIFO or - for standard output (a name that "
                                        "begins with -- goes after =, as in --port=--job.prn)";
// Read after "needs a value: " and also straight after "--png-pages needs ", so the wording has to
// fit both sentences.
constexpr std::string_view kPicturesValue = "the path of a folder for the page pictures, such as --png-pages pages/";

// Pages per sheet to the record's code.
constexpr std::array<std::pair<int, BYTE>, 6> kPagesPerSheet = {{{2, 1}, {4, 2}, {8, 3}, {6, 4}, {9, 5}, {16, 6}}};

// Being noreturn, it lets OneOf and PagesPerSheetCode end on a refusal without a return value, and
// code after a check rely on what was checked. The host catches the error and ends with
// kBadCommandLine.
[[noreturn]] void Refuse(const std::string& message)
{
    throw OptionError(message);
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of UTF-8 letters past ASCII would be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Reads a whole decimal number within low and high, both included. The callers cast the result to
// WORD or look it up in a table, and rely on the range having been checked here.
int Number(std::string_view option, std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be used up to its end: "12a" stops at the a and is refused, as are an empty
    // text, a leading space or plus sign, and a number too large for int. "-5" does parse, and
    // falls to the range check.
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        Refuse(std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not \"" + std::string(text) + "\"");
    return value;
}

// Finds the value whose name matches the text in any case, so "Draft" gives the same as "draft".
// The names passed over are gathered on the way, so that the refusal can list all of them in the
// order given.
template <class Value>
Value OneOf(std::string_view option, std::string_view text, std::initializer_list<std::pair<const char*, Value>> values)
{
    std::string known;
    for (const auto& [name, value] : values) {
        if (Lower(text) == Lower(name))
            return value;
        known += known.empty() ? name : std::string(", ") + name;
    }
    Refuse(std::string(option) + " takes " + known + ", not \"" + std::string(text) + "\"");
}

// Serves one command line: Run sets next_ back to the start, but not given_ or options_, so a
// second Run would take every setting as given twice.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

    HostOptions Run()
    {
        bool optionsEnded = false;
        // The loop has no step of its own: next_ moves past an argument before it is looked at, so
        // that Option finds it at the value that may follow and can move it on again.
        for (next_ = 0; next_ < arguments_.size();) {
            const std::string_view argument = arguments_[next_++];
            // The order of the tests matters. Once "--" has been seen everything is a file, even
            // "-" or another "--"; before that, the exact "--" has to be caught ahead of the test
            // for a "--" prefix. Files and options may be mixed: "a.png --grey b.png" gives two
            // files and one option.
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
        // Checked after the last argument, since the two options may come in either order.
        if (options_.job.watermarkFirstPageOnly && !options_.job.watermark)
            Refuse("--watermark-first-page needs --watermark");
        return options_;
    }

private:
    void Option(std::string_view argument)
    {
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Split at the first equals sign only, so --port=a=b gives the value "a=b". With
        // "--paper=" the value is there but empty, which is not the same as none given.
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        // A value forgotten lets the next option stand in its place: an argument that begins
        // with "--" is taken as that, and a value that does so goes after "=". `what` says in
        // words what the value is, for one who forgot it.
        const auto value = [&](std::string_view what) -> std::string_view {
            if (inlineValue)
                return *inlineValue;
            // Only two dashes are held back. A single one passes, so "--port -" chooses standard
            // output, and "--copies -5" goes on to Number, which refuses it with the range.
            if (next_ >= arguments_.size() || arguments_[next_].starts_with("--"))
                Refuse(std::string(name) + " needs a value: " + std::string(what));
            return arguments_[next_++];
        };
        // For options without a value: --grey=no is refused, where dropping the "no" would do the
        // opposite of what was asked.
        const auto flag = [&]() {
            if (inlineValue)
                Refuse(std::string(name) + " takes no value");
        };
        // Taken before Once, so asking for help twice is no error. Parsing goes on after it: a bad
        // argument later on the line is still refused, and the help is then not shown.
        if (name == "--help") {
            flag();
            options_.help = true;
            return;
        }
        // Near misses of --colour and --grey get the right spelling in the refusal instead of the
        // general one at the end.
        if (name == "--color" || name == "--gray")
            Refuse("unknown option " + std::string(name) + ": " +
                   (name == "--color" ? "for colour, give --colour" : "for shades of grey, give --grey"));
        // Noted before the name is known to be an option. That does no harm, since an unknown name
        // is refused by the last branch the first time it appears.
        Once(name);
        JobOptions& job = options_.job;
        if (name == "--model") {
            job.model = OneOf<Model>(name, value("QX7 or QX5"), {{"QX7", Model::Qx7}, {"QX5", Model::Qx5}});
        } else if (name == "--paper") {
            // Kept as typed: in "--paper X --model QX5" the model that must know the paper comes
            // later.
            job.paper = value("the name of a paper of the model (see --help)");
        } else if (name == "--grey" || name == "--colour") {
            flag();
            job.colour = name == "--colour" ? kColour : kMonochrome;
        } else if (name == "--orientation") {
            job.orientation = OneOf<WORD>(name, value("portrait or landscape"), {{"portrait", 1}, {"landscape", 2}});
        } else if (name == "--media") {
            job.media = value("the name of a media type of the model (see --help)");
        } else if (name == "--quality") {
            // These numbers also serve as indexes into a media type's qualities and into
            // kQualityNames, so they must stay in step with both.
            job.quality = OneOf<WORD>(name, value("best, normal or draft"), {{"best", 0}, {"normal", 1}, {"draft", 2}});
        } else if (name == "--copies") {
            job.copies = static_cast<WORD>(Number(name, value("a number from 1 to 999"), 1, 999));
        } else if (name == "--collate" || name == "--no-collate") {
            flag();
            job.collate = name == "--collate";
        } else if (name == "--pages-per-sheet") {
            // What is stored is the record's code and not the count: 6 pages to a sheet is kept as
            // 4.
            job.pagesPerSheet = PagesPerSheetCode(value("2, 4, 6, 8, 9 or 16"));
        } else if (name == "--poster") {
            job.posterSize = static_cast<WORD>(Number(name, value("a number from 2 to 5"), 2, 5));
        } else if (name == "--booklet") {
            flag();
            job.booklet = true;
        } else if (name == "--scale") {
            job.scale = static_cast<WORD>(Number(name, value("a number from 25 to 400"), 25, 400));
        } else if (name == "--duplex") {
            job.duplex = OneOf<WORD>(name, value("long-edge or short-edge"), {{"long-edge", 2}, {"short-edge", 3}});
        } else if (name == "--watermark") {
            job.watermark = WatermarkText(
                value("one line of text (a text that begins with -- goes after =, as in --watermark=--DRAFT--)"));
        } else if (name == "--watermark-first-page") {
            flag();
            job.watermarkFirstPageOnly = true;
        } else if (name == "--port") {
            const std::string_view port = value(kPortValue);
            // An empty path arrives through "--port=" or an empty argument, neither of which the
            // test for a missing value stops.
            if (port.empty())
                Refuse("--port needs a path: " + std::string(kPortValue));
            options_.port = std::filesystem::path(port);
        } else if (name == "--png-pages") {
            const std::string_view pictures = value(kPicturesValue);
            if (pictures.empty())
                Refuse("--png-pages needs " + std::string(kPicturesValue));
            options_.pngPages = std::filesystem::path(pictures);
        } else {
            Refuse("unknown option " + std::string(name) + " (see --help)");
        }
    }

    // Each setting is given once: a second value for it, from the same option or another of
    // the setting's, is more likely a slip than a wish, and a job printed on a guess wastes
    // paper and ink.
    void Once(std::string_view option)
    {
        // Options that write the same setting share an entry, whose words end up in the refusal;
        // an option not listed is a setting by itself. A new layout option has to be entered here,
        // or ChooseLayout would take one of two layouts and drop the other without a word.
        static const std::map<std::string_view, std::string_view> kSettingOf = {
            {"--grey", "the colour"},         {"--colour", "the colour"},     {"--collate", "the collation"},
            {"--no-collate", "the collation"}, {"--pages-per-sheet", "the layout"}, {"--poster", "the layout"},
            {"--booklet", "the layout"},       {"--scale", "the layout"}};
        const auto shared = kSettingOf.find(option);
        const std::string_view setting = shared == kSettingOf.end() ? option : shared->second;
        // try_emplace leaves an entry that is already there untouched, so earlier names the option
        // that came first. After "--poster 2", --booklet finds "the layout" held by --poster, and
        // the refusal names both.
        const auto [earlier, first] = given_.try_emplace(setting, option);
        if (first)
            return;
        if (earlier->second == option)
            Refuse(std::string(option) + " is given twice: give it once");
        Refuse(std::string(earlier->second) + " and " + std::string(option) + " both choose " + std::string(setting) +
               ": give one of them");
    }

    // Two checks, for the range alone is not enough: 20 is refused by Number, while 5 lies between
    // 2 and 16 and is refused only because the table lacks it.
    static BYTE PagesPerSheetCode(std::string_view text)
    {
        const int pages = Number("--pages-per-sheet", text, 2, 16);
        // Searched by count, since the codes do not rise with it: 6 pages have code 4, but 8 pages
        // have code 3.
        for (const auto& [count, code] : kPagesPerSheet) {
            if (count == pages)
                return code;
        }
        Refuse("--pages-per-sheet takes 2, 4, 6, 8, 9 or 16, not " + std::string(text));
    }

    // The text is held in 44 UTF-16 units, where a character past U+FFFF (an emoji) takes two:
    // characters are counted, and a text of fewer that still does not fit is told why.
    static std::u16string WatermarkText(std::string_view text)
    {
        // The steps below run in a fixed order: the byte-order mark goes and letters are joined
        // with their marks before anything is counted, so that neither uses up room the text does
        // not need.
        std::optional<std::u16string> wide = DecodeUtf8(text);
        if (!wide)
            Refuse("--watermark takes UTF-8 text, and this text has bytes that are not UTF-8");
        // A text taken from a file may begin with its byte-order mark, which is no letter.
        if (wide->starts_with(kByteOrderMark))
            wide->erase(0, 1);
        // Each character takes a room of its own: a letter and its mark are one where they can be.
        wide = Composed(*wide);
        // Tabs and line breaks fall below 0x20. The halves of a surrogate pair lie far above, so
        // the test can go unit by unit.
        if (std::any_of(wide->begin(), wide->end(), [](char16_t c) { return c < 0x20 || c == 0x7F; }))
            Refuse("--watermark takes one line of text, without tabs, line breaks or other control characters");
        // Leaving out the low halves counts a surrogate pair once. A text of 40 letters and 3
        // emoji has 43 characters but 46 units: it passes the next check and is refused by the one
        // on units.
        const auto characters = static_cast<size_t>(
            std::count_if(wide->begin(), wide->end(), [](char16_t c) { return c < 0xDC00 || c > 0xDFFF; }));
        // Zero comes from an empty text, and also from one that held nothing but a byte-order
        // mark.
        if (characters == 0 || characters > kWatermarkUnits)
            Refuse("--watermark takes a text of 1 to " + std::to_string(kWatermarkUnits) + " characters, not " +
                   std::to_string(characters));
        // ChooseWatermark copies as many bytes as the text has, without looking at the size of the
        // field, so this check is what holds the copy to 44 units, or 88 bytes.
        if (wide->size() > kWatermarkUnits)
            Refuse("--watermark has room for " + std::to_string(kWatermarkUnits) +
                   " characters, where an emoji or another character past U+FFFF takes the room of two: this text "
                   "needs the room of " + std::to_string(wide->size()));
        return std::move(*wide);
    }

    // Views of the caller's text, as are the option names kept in given_: the arguments must
    // outlive the parser.
    std::span<const std::string_view> arguments_;
    // The first argument not yet read; both Run and the value lookup in Option move it on.
    size_t next_ = 0;
    // Each setting given, with the option that gave it.
    std::map<std::string_view, std::string_view> given_;
    HostOptions options_;
};

std::string ModelName(Model model)
{
    return model == Model::Qx7 ? "QX7" : "QX5";
}

// The layout word and its companions.
void ChooseLayout(const JobOptions& options, PRIVDEVMODE& record)
{
    // At most one of the four is set when the options come from the parser, because Once refuses a
    // second. With none set, the record keeps the layout it came with.
    if (options.pagesPerSheet) {
        record.pdmLayout = kLayoutPagesPerSheet;
        // Only the low six bits take the code and the top two are kept: 0xC1 with code 4 becomes
        // 0xC4.
        record.pdmNup = static_cast<BYTE>((record.pdmNup & 0xC0) | *options.pagesPerSheet);
    } else if (options.posterSize) {
        record.pdmLayout = kLayoutPoster;
        record.pdmPosterSize = *options.posterSize;
        // All 32 bits are set whatever the size, more than the 25 sheets of the largest poster, 5
        // x 5.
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
    // Without a watermark option nothing is written, and what the record holds about watermarks
    // stays as it was.
    if (!options.watermark)
        return;
    record.pdmFlags |= kWatermarkOn;
    // The text sits at an odd offset of the packed record: written as bytes.
    BYTE* text = reinterpret_cast<BYTE*>(&record) + offsetof(PRIVDEVMODE, pdmWatermarkText);
    // The whole field is cleared first, or the end of a longer text already in the record would
    // show after a shorter one.
    std::memset(text, 0, sizeof record.pdmWatermarkText);
    // The size counts UTF-16 units and memcpy counts bytes: "DRAFT" is 5 units and 10 bytes.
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

// Works in two steps. Names and quality are checked at once, so a wrong one is refused before a
// record is touched; the function returned only writes fields. It holds copies of the options and
// codes, and so can run after both arguments are gone.
RecordChoices RecordChoicesFor(const JobOptions& options, const ModelChoices& model)
{
    std::optional<WORD> paper;
    if (options.paper) {
        const PaperChoice* found = model.Paper(*options.paper);
        if (found == nullptr)
            Refuse("the " + ModelName(options.model) + " has no paper \"" + *options.paper + "\" (see --help)");
        paper = found->code;
    }
    // Stands in for the media type when none is named, so that --quality alone is checked against
    // plain paper. A model without that type gives a null pointer, and the quality then goes
    // unchecked.
    const MediaChoice* media = model.MediaById(kDefaultMedia);
    if (options.media) {
        media = model.Media(*options.media);
        if (media == nullptr)
            Refuse("the " + ModelName(options.model) + " has no media type \"" + *options.media + "\" (see --help)");
    }
    // The quality is itself the index: draft is 2 and looks at qualities[2].
    if (options.quality && media != nullptr && !media->qualities[*options.quality])
        Refuse("the " + ModelName(options.model) + " has no " + kQualityNames[*options.quality] + " quality on " +
               media->name);
    // Taken only where --media was given: the plain paper used for the check above is not written
    // into the record.
    const std::optional<WORD> mediaId = options.media ? std::optional<WORD>(media->id) : std::nullopt;
    // An option left unset leaves its field as the record had it, so the printer's own defaults
    // show through.
    return [options, paper, mediaId](PRIVDEVMODE& record) {
        if (paper)
            record.dm.dmPaperSize = static_cast<SHORT>(*paper);
        // Both copies follow dmPaperSize even when no paper was chosen. The host's SheetOf later
        // compares pdmTargetPaper with dmPaperSize: for a poster or several pages to a sheet,
        // equal codes mean there is no other paper to tell the person to load.
        record.pdmPaperSizeCopy = static_cast<WORD>(record.dm.dmPaperSize);
        record.pdmTargetPaper = static_cast<WORD>(record.dm.dmPaperSize);
        if (options.orientation)
            record.dm.dmOrientation = static_cast<SHORT>(*options.orientation);
        if (options.colour) {
            // In a DEVMODE, dmFields says which members count, so the flag has to go with the
            // value.
            record.dm.dmFields |= DM_COLOR;
            record.dm.dmColor = static_cast<SHORT>(*options.colour);
        }
        if (mediaId)
            record.pdmMediaType = *mediaId;
        if (options.quality)
            record.pdmPrintQuality = *options.quality;
        if (options.copies)
            record.dm.dmCopies = static_cast<SHORT>(*options.copies);
        // Unset is not the same as false: --no-collate writes 0, while giving neither option keeps
        // the record's own setting.
        if (options.collate)
            record.dm.dmCollate = *options.collate ? 1 : 0;
        if (options.duplex)
            record.pdmDuplex = *options.duplex;
        ChooseLayout(options, record);
        ChooseWatermark(options, record);
    };
}

// The text on options is fixed, but the papers and media types are listed from the models' own
// choices, so the lists follow what each model offers.
std::string HelpText(const ModelChoices& qx7, const ModelChoices& qx5)
{
    std::ostringstream out;
    // The limits here (999 copies, 25 to 400 percent, 44 characters, posters of 2 to 5) are typed
    // by hand and must be changed along with the checks in the parser.
    out << "usage: qxprint [options] [--] [FILE...]\n"
           "Prints PNG, PPM, PGM and UTF-8 text files as one job; without files, the sample document.\n"
           "16-bit PNG is read (at 8 bits); 16-bit PPM and PGM are refused. Files are not read from\n"
           "standard input: a document piped in is refused (name its file instead). After --, every\n"
           "argument is a file.\n"
           "Names (of models, papers, media types and the words below) are taken in any case. Each\n"
           "setting is given once: an option given twice, or two that choose the same setting (--grey\n"
           "and --colour, --collate and --no-collate, the layouts), are refused.\n"
           "\n"
           "  -h, --help                      this text\n"
           "  --model QX7|QX5                 the printer (QX7)\n"
           "  --paper NAME                    a paper of the model (below; the printer's default)\n"
           "  --orientation portrait|landscape\n"
           "  --media NAME                    a media type of the model (below; Plain Paper)\n"
           "  --quality best|normal|draft     as the media type offers (below)\n"
           "  --grey, --colour                shades of grey, or colour. Grey is a neutral mix: black\n"
           "                                  text in black ink alone, photographs in all four inks (black\n"
           "                                  alone at draft on some media and at normal on Plain Paper);\n"
           "                                  Transparency Film takes no black ink\n"
           "  --copies N                      1 to 999\n"
           "  --collate, --no-collate         copies collated, each last page first (3 2 1 3 2 1), or each\n"
           "                                  page's copies together (1 1 2 2 3 3); the copies of a job on\n"
           "                                  both sides (--duplex, --booklet) always print collated\n"
           "  --pages-per-sheet 2|4|6|8|9|16\n"
           "  --poster N                      the first page as a poster of N x N sheets, N 2 to 5\n"
           "  --booklet                       a booklet of folded sheets\n"
           "  --scale PERCENT                 25 to 400\n"
           "  --duplex long-edge|short-edge   two-sided: the printer prints the first sides and waits while\n"
           "                                  you turn the stack over and load it again (manual duplex)\n"
           "  --watermark TEXT                one line of 1 to 44 characters; an emoji takes the room of two,\n"
           "                                  and a character that prints as nothing (U+200B, U+202E and\n"
           "                                  the like) the room of one; a leading byte-order mark is dropped\n"
           "  --watermark-first-page          the watermark on the first page only\n"
           "  --port PATH                     where the job goes: a file, a directory, a device node\n"
           "                                  (/dev/usb/lp0), a FIFO, or - for standard output; without\n"
           "                                  --port, a new file in the spool's job directory\n"
           "                                  (standard output that is a terminal is refused)\n"
           "  --png-pages DIR                 a picture of each page and ink, as printed, a page's listed\n"
           "                                  as soon as they are written (replaces the pictures of an\n"
           "                                  earlier job there, and says how many)\n"
           "                                  They are read back from the job's file: for a job to a\n"
           "                                  device, a FIFO or standard output, print to a file with\n"
           "                                  --png-pages, then send that file to the printer\n"
           "\n"
           "Only one of --pages-per-sheet, --poster, --booklet and --scale.\n"
           "--duplex takes the media types marked two-sided below, and no --poster or --booklet, nor\n"
           "A2 or C size pages but with --pages-per-sheet (their sheets print on one side). A --booklet\n"
           "of more than one page prints on both sides, and takes the same media types.\n"
           "A2 and C size pages print in halves, two sheets to a page, and take no --booklet, no --scale\n"
           "but 100, and no --watermark but with --pages-per-sheet or --poster.\n";
    // The pairs hold pointers, so neither model's lists are copied.
    for (const auto& [name, choices] : {std::pair{"QX7", &qx7}, std::pair{"QX5", &qx5}}) {
        out << "\n" << name << " papers:";
        // The first paper is known by its address, which works only because the loop takes
        // references: a copy would match none, and the list would begin with a comma.
        for (const PaperChoice& paper : choices->papers)
            out << (&paper == &choices->papers.front() ? " " : ", ") << '"' << paper.name << '"';
        out << "\n" << name << " media types and qualities:\n";
        for (const MediaChoice& media : choices->media) {
            out << "  \"" << media.name << "\":";
            // q counts in the same order as the values of --quality, so each name printed here is
            // one that option accepts for this media type.
            for (size_t q = 0; q < media.qualities.size(); ++q)
                if (media.qualities[q])
                    out << ' ' << kQualityNames[q];
            // The fixed text above sends readers of --duplex and --booklet to this mark, so the
            // word must stay the same in both places.
            out << (MediaTakesTwoSided(media.id) ? "; two-sided\n" : "\n");
        }
    }
    return out.str();
}

} // namespace qx::print
