// The command line and what it writes into the job record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inc/privdevmode_defaults.h"
#include "platform/win/code_page.h"
#include "platform/spool/winddiui.h"
#include "tools/qxprint/print_options.h"

namespace {

using qx::print::HostOptions;
using qx::print::OptionError;

// The by-value vector lets a test pass a braced list, and it converts to the span ParseArguments
// takes. The returned options hold their own strings and paths, so they stay valid after the
// vector is gone.
HostOptions Parse(std::vector<std::string_view> arguments)
{
    return qx::print::ParseArguments(arguments);
}

// The words the command line is refused with; none, and a failure, when it is taken.
std::string Refusal(const std::vector<std::string_view>& arguments)
{
    // Just OptionError counts as a refusal. Another exception type passes through to the test
    // framework and fails the test there.
    try {
        Parse(arguments);
    } catch (const OptionError& error) {
        return error.what();
    }
    // A fatal FAIL() needs a function returning void, so this records a non-fatal failure and goes
    // on to return an empty string, which callers can still search or compare.
    ADD_FAILURE() << "accepted";
    return {};
}

// Joins the arguments with spaces to label a failing case. Nothing is quoted, so an empty argument
// shows as two spaces in a row.
std::string CommandLine(const std::vector<std::string_view>& arguments)
{
    std::string line;
    for (std::string_view a : arguments)
        line += std::string(a) + " ";
    return line;
}

// A model offering Letter and A4, plain paper at every quality and a photo paper without draft.
qx::print::ModelChoices Choices()
{
    // Each medium is a name, the value expected later in pdmMediaType, and three flags in the
    // order of the quality codes: 0 best, 1 normal, 2 draft. Photo Paper has false in the last
    // place, so asking for code 2 with it must be refused.
    return {{{"Letter", 1}, {"A4", 9}},
            {{"Plain Paper", 0x0C00, {true, true, true}}, {"Photo Paper", 0x040D, {true, true, false}}}};
}

// Runs the whole path from words to record: parse, turn the job options into record changes, then
// apply those to a zeroed record. A field that no change touches therefore stays zero, which lets
// tests compare whole records byte by byte.
PRIVDEVMODE Record(std::vector<std::string_view> arguments)
{
    arguments.push_back("page.txt");
    PRIVDEVMODE record{};
    qx::print::RecordChoicesFor(Parse(arguments).job, Choices())(record);
    return record;
}

TEST(PrintOptions, FilesAndPlacesAreTaken)
{
    // Mixes both ways of giving a value, as the next argument and after "=", with files before and
    // between options. The files must come out in the order typed, without the option values among
    // them.
    const HostOptions options = Parse({"a.png", "--port", "/dev/usb/lp0", "b.txt", "--png-pages=out"});
    EXPECT_EQ(options.files, (std::vector<std::filesystem::path>{"a.png", "b.txt"}));
    EXPECT_EQ(options.port, std::filesystem::path("/dev/usb/lp0"));
    EXPECT_EQ(options.pngPages, std::filesystem::path("out"));
    // A command line without files is accepted and leaves the list empty, which stands for the
    // sample document.
    EXPECT_TRUE(Parse({"--model", "QX5"}).files.empty());
    EXPECT_EQ(Parse({"--model", "qx5"}).job.model, qx::print::Model::Qx5);
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
}

TEST(PrintOptions, BadCommandLinesAreRefusedWithOneLine)
{
    // The cases cover numbers outside their range (0 and 1000 copies, scale 24, poster 6), a
    // number with trailing letters, unknown names, an option lacking its value, a value given to a
    // switch that takes none, and --watermark-first-page without a watermark to apply it to.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--grey", "--colour", "x.png"}, {"--copies", "0", "x.png"},        {"--copies", "1000", "x.png"},
        {"--copies", "2x", "x.png"},    {"--model", "QX9", "x.png"},       {"--quality", "fine", "x.png"},
        {"--pages-per-sheet", "3", "x.png"}, {"--poster", "6", "x.png"},   {"--scale", "24", "x.png"},
        {"--duplex", "both", "x.png"},  {"--booklet", "--poster", "2", "x.png"}, {"--watermark-first-page", "x.png"},
        {"--watermark", "", "x.png"},   {"--booklet=yes", "x.png"},        {"x.png", "--paper"},
        {"--port", "", "x.png"},        {"--grey=yes", "x.png"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(CommandLine(arguments));
        // An accepted command line gives an empty message here, so the check below fails along
        // with the failure Refusal records.
        const std::string message = Refusal(arguments);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

// A value forgotten lets the next option stand in its place: every option that takes a value
// says it is missing, whether another option or nothing follows, rather than refusing the next
// option as its value. Given after "=", a value may begin with "--".
TEST(PrintOptions, AForgottenValueIsSaidToBeMissing)
{
    for (const std::string_view option : {"--model", "--paper", "--orientation", "--media", "--quality", "--copies",
                                          "--pages-per-sheet", "--poster", "--scale", "--duplex", "--watermark",
                                          "--port", "--png-pages"}) {
        SCOPED_TRACE(option);
        // The prefix stops after the colon, leaving the advice that follows free to differ per
        // option. For "--paper --grey x.png" the message must start with "--paper needs a value: "
        // and not complain of an unknown paper named --grey.
        const std::string missing = std::string(option) + " needs a value: ";
        EXPECT_TRUE(Refusal({option, "--grey", "x.png"}).starts_with(missing)) << Refusal({option, "--grey", "x.png"});
        EXPECT_TRUE(Refusal({option, "--", "x.png"}).starts_with(missing)) << Refusal({option, "--", "x.png"});
        EXPECT_TRUE(Refusal({"x.png", option}).starts_with(missing)) << Refusal({"x.png", option});
    }
    // A lone "-" is an ordinary value. It is a following argument such as "--grey" or "--" that
    // marks the value as forgotten.
    EXPECT_EQ(Parse({"--port", "-", "x.png"}).port, std::filesystem::path("-"));
    EXPECT_EQ(Parse({"--port=--job.prn", "x.png"}).port, std::filesystem::path("--job.prn"));
    EXPECT_EQ(*Parse({"--watermark=--DRAFT--", "x.png"}).job.watermark, u"--DRAFT--");
}

TEST(PrintOptions, EachOptionReachesItsRecordField)
{
    // The paper is written twice, to the public dmPaperSize and to the driver's own
    // pdmTargetPaper, and both must agree: "a4" matches A4 in Choices(), whose number is 9.
    EXPECT_EQ(Record({"--paper", "a4"}).dm.dmPaperSize, 9);
    // Unary plus yields a promoted temporary, so the macro binds no reference to the record's
    // field and a byte-sized field prints as a number instead of a character.
    EXPECT_EQ(+Record({"--paper", "a4"}).pdmTargetPaper, 9);
    EXPECT_EQ(Record({"--orientation", "landscape"}).dm.dmOrientation, 2);
    EXPECT_EQ(+Record({"--media", "Photo Paper"}).pdmMediaType, 0x040D);
    EXPECT_EQ(+Record({"--quality", "draft"}).pdmPrintQuality, 2);
    EXPECT_EQ(Record({"--grey"}).dm.dmColor, qx::print::kMonochrome);
    EXPECT_EQ(Record({"--colour"}).dm.dmColor, qx::print::kColour);
    // DEVMODE marks the members that are in use with bits in dmFields, so setting dmColor without
    // DM_COLOR would leave the choice unannounced.
    EXPECT_NE(Record({"--grey"}).dm.dmFields & DM_COLOR, 0u);
    const PRIVDEVMODE copies = Record({"--copies", "3", "--collate"});
    EXPECT_EQ(copies.dm.dmCopies, 3);
    EXPECT_EQ(copies.dm.dmCollate, 1);
    const PRIVDEVMODE nup = Record({"--pages-per-sheet", "6"});
    EXPECT_EQ(+nup.pdmLayout, kLayoutPagesPerSheet);
    // The low six bits hold a code and not the page count: 6 pages per sheet is code 4. The mask
    // keeps higher bits of the field out of the comparison.
    EXPECT_EQ(nup.pdmNup & 0x3F, 4);
    const PRIVDEVMODE poster = Record({"--poster", "3"});
    EXPECT_EQ(+poster.pdmLayout, kLayoutPoster);
    EXPECT_EQ(+poster.pdmPosterSize, 3);
    EXPECT_EQ(+Record({"--booklet"}).pdmLayout, kLayoutBooklet);
    const PRIVDEVMODE scaled = Record({"--scale", "50"});
    EXPECT_EQ(+scaled.pdmLayout, kLayoutScaled);
    EXPECT_EQ(+scaled.pdmScale, 50);
    EXPECT_EQ(+Record({"--duplex", "short-edge"}).pdmDuplex, 3);
    EXPECT_EQ(+Record({"--duplex", "long-edge"}).pdmDuplex, 2);
    const PRIVDEVMODE watermark = Record({"--watermark", "DRAFT", "--watermark-first-page"});
    EXPECT_NE(watermark.pdmFlags & kJobFlagWatermark, 0);
    EXPECT_NE(watermark.pdmWatermarkFlags & 0x400, 0);
    // DRAFT is five UTF-16 units, or 10 bytes. The sixth unit stays zero and ends the string built
    // from the array.
    char16_t text[6] = {};
    // Copying bytes from the field's offset avoids reading the record through a char16_t pointer,
    // so neither the field's alignment nor its declared type matters.
    std::memcpy(text, reinterpret_cast<const BYTE*>(&watermark) + offsetof(PRIVDEVMODE, pdmWatermarkText), 10);
    EXPECT_EQ(std::u16string(text), u"DRAFT");
}

// Every name a person types, whatever its case, reaches the record as the name itself would.
TEST(PrintOptions, NamesAreTakenInAnyCase)
{
    EXPECT_EQ(Parse({"--model", "qx7"}).job.model, qx::print::Model::Qx7);
    EXPECT_EQ(Parse({"--model", "Qx5"}).job.model, qx::print::Model::Qx5);
    const std::vector<std::pair<std::vector<std::string_view>, std::vector<std::string_view>>> cases = {
        {{"--paper", "a4"}, {"--paper", "A4"}},
        {{"--media", "photo PAPER"}, {"--media", "Photo Paper"}},
        {{"--quality", "Best"}, {"--quality", "best"}},
        {{"--quality", "DRAFT"}, {"--quality", "draft"}},
        {{"--orientation", "Landscape"}, {"--orientation", "landscape"}},
        {{"--orientation", "PORTRAIT"}, {"--orientation", "portrait"}},
        {{"--duplex", "Long-Edge"}, {"--duplex", "long-edge"}},
        {{"--duplex", "SHORT-edge"}, {"--duplex", "short-edge"}},
    };
    for (const auto& [typed, named] : cases) {
        // Both indexes are read unchecked, so each typed case needs an option and a value.
        SCOPED_TRACE(std::string(typed[0]) + " " + std::string(typed[1]));
        const PRIVDEVMODE record = Record(typed);
        const PRIVDEVMODE expected = Record(named);
        // Comparing the whole record also catches a change to a field the case does not name. It
        // depends on Record() starting from zero both times.
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    }
}

// Each setting is given once: a repeat of an option, whatever its value, and two options
// that choose the same setting are refused in words that name both.
TEST(PrintOptions, ASettingGivenTwiceIsRefused)
{
    // A repeated option is reported as given twice, even with an equal value or in the other form,
    // as in "--duplex long-edge --duplex=long-edge". Two different options for one setting are
    // named in the order typed, followed by the setting they share.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"--grey", "--grey"}, "--grey is given twice: give it once"},
        {{"--grey", "--colour"}, "--grey and --colour both choose the colour: give one of them"},
        {{"--collate", "--no-collate"}, "--collate and --no-collate both choose the collation: give one of them"},
        {{"--no-collate", "--no-collate"}, "--no-collate is given twice"},
        {{"--duplex", "long-edge", "--duplex", "short-edge"}, "--duplex is given twice"},
        {{"--duplex", "long-edge", "--duplex=long-edge"}, "--duplex is given twice"},
        {{"--booklet", "--poster", "2"}, "--booklet and --poster both choose the layout: give one of them"},
        {{"--scale", "50", "--pages-per-sheet", "2"}, "--scale and --pages-per-sheet both choose the layout"},
        {{"--poster", "2", "--poster", "3"}, "--poster is given twice"},
        {{"--model", "QX5", "--model", "QX7"}, "--model is given twice"},
        {{"--paper", "A4", "--paper", "Letter"}, "--paper is given twice"},
        {{"--media", "Photo Paper", "--media", "Plain Paper"}, "--media is given twice"},
        {{"--quality", "best", "--quality", "best"}, "--quality is given twice"},
        {{"--orientation", "portrait", "--orientation", "landscape"}, "--orientation is given twice"},
        {{"--copies", "2", "--copies", "3"}, "--copies is given twice"},
        {{"--watermark", "A", "--watermark", "B"}, "--watermark is given twice"},
        {{"--watermark", "A", "--watermark-first-page", "--watermark-first-page"},
         "--watermark-first-page is given twice"},
        {{"--port", "a.prn", "--port", "b.prn"}, "--port is given twice"},
        {{"--png-pages", "a", "--png-pages", "b"}, "--png-pages is given twice"},
    };
    for (const auto& [arguments, words] : cases) {
        SCOPED_TRACE(CommandLine(arguments));
        const std::string message = Refusal(arguments);
        EXPECT_NE(message.find(words), std::string::npos) << message;
    }
    // Asking for the help twice asks for nothing more, and files are many.
    EXPECT_TRUE(Parse({"-h", "--help"}).help);
    // The file after "--" counts like the others and duplicates are kept, giving 3 entries.
    EXPECT_EQ(Parse({"a.txt", "a.txt", "--", "a.txt"}).files.size(), 3u);
}

// The watermark is one line of UTF-8 text of 1 to 44 characters, where a character past
// U+FFFF takes the room of two.
TEST(PrintOptions, TheWatermarkIsOneLineThatFitsItsRoom)
{
    // Each of these characters is four bytes in UTF-8 and two units in UTF-16, so 22 of them fill
    // the 44 units exactly.
    std::string emoji22;
    for (int i = 0; i < 22; ++i)
        emoji22 += "\xF0\x9F\x98\x80";
    const std::string letters44(44, 'W');
    EXPECT_EQ(Parse({"--watermark", letters44}).job.watermark->size(), 44u);
    EXPECT_EQ(Parse({"--watermark", emoji22}).job.watermark->size(), 44u);
    EXPECT_EQ(*Parse({"--watermark", "\xC3\xA9t\xC3\xA9"}).job.watermark, u"\u00E9t\u00E9");
    // A letter and its marks are one character where one holds them, and count as one.
    EXPECT_EQ(*Parse({"--watermark", "e\xCC\x81te\xCC\x81 q\xCC\x81"}).job.watermark, u"\u00E9t\u00E9 q\u0301");
    // This is 45 code points as typed, but the e and its accent combine into one, giving 43 + 1 =
    // 44, which fits. Measuring before combining would refuse it.
    EXPECT_EQ(Parse({"--watermark", std::string(43, 'W') + "e\xCC\x81"}).job.watermark->size(), 44u);
    // A character stored whole is taken whole, where normal form C would split it in two or three.
    for (const std::string_view whole : {"\xEF\xAC\xAC", "\xE0\xA5\x98"}) {
        // Twenty of the first character split in three would need 60 units and be refused. Twenty
        // of the second split in two would need 40 and still fit, so there it is the comparison of
        // the text that shows a split.
        std::string twenty;
        for (int i = 0; i < 20; ++i)
            twenty += whole;
        EXPECT_EQ(*Parse({"--watermark", twenty}).job.watermark, qx::Utf8ToUtf16(twenty));
    }

    const std::string letters45 = letters44 + "W";
    const std::string emoji23 = emoji22 + "\xF0\x9F\x98\x80";
    const std::string emoji44 = emoji22 + emoji22;
    const std::string lettersAndEmoji = std::string(43, 'W') + "\xF0\x9F\x98\x80";
    // Characters are counted before room: 44 emoji and a W are 45 characters and get the count
    // message, though they need 89 units. 44 emoji alone pass the count and fail on room, 88, as
    // do 43 letters and one emoji, 43 + 2 = 45. The bytes ED A0 80 would encode a surrogate, which
    // UTF-8 forbids.
    const std::pair<std::string, std::string> cases[] = {
        {"", "--watermark takes a text of 1 to 44 characters, not 0"},
        {letters45, "--watermark takes a text of 1 to 44 characters, not 45"},
        {emoji44 + "W", "--watermark takes a text of 1 to 44 characters, not 45"},
        {emoji23, "--watermark has room for 44 characters, where an emoji or another character past U+FFFF takes "
                  "the room of two: this text needs the room of 46"},
        {emoji44, "this text needs the room of 88"},
        {lettersAndEmoji, "this text needs the room of 45"},
        {"caf\xE9", "--watermark takes UTF-8 text, and this text has bytes that are not UTF-8"},
        {"\xED\xA0\x80", "bytes that are not UTF-8"},
        {"TOP\tSECRET", "--watermark takes one line of text, without tabs, line breaks or other control characters"},
        {"TOP\nSECRET", "one line of text"},
        {"TOP\x7FSECRET", "one line of text"},
    };
    for (const auto& [text, words] : cases) {
        SCOPED_TRACE(text);
        // The empty text travels as an argument of its own, so it is reported as 0 characters and
        // not as a missing value.
        const std::string message = Refusal({"--watermark", text});
        EXPECT_NE(message.find(words), std::string::npos) << message;
    }
}

TEST(PrintOptions, ValuesTheModelDoesNotHaveAreRefused)
{
    // Which names exist depends on the model's lists, which parsing is not given, so
    // RecordChoicesFor checks them. In the last case the medium and the quality both exist, but
    // Photo Paper does not offer draft.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--paper", "Napkin"}, {"--media", "Cardboard"}, {"--media", "Photo Paper", "--quality", "draft"}};
    // The loop takes a copy because the list is const and a file name is appended to each case.
    for (auto arguments : cases) {
        arguments.push_back("x.txt");
        EXPECT_THROW(qx::print::RecordChoicesFor(Parse(arguments).job, Choices()), OptionError);
    }
}

TEST(PrintOptions, HelpListsEveryOptionAndEachModelsValues)
{
    // The same choices serve for both models, so the heading "QX5 papers" is what shows that the
    // second model has its own section. The Photo Paper text ends in a line break, which pins the
    // end of its line and shows that draft is not listed.
    const std::string help = qx::print::HelpText(Choices(), Choices());
    for (const char* text : {"--model", "--paper", "--orientation", "--media", "--quality", "--copies", "--collate",
                             "--pages-per-sheet", "--poster", "--booklet", "--scale", "--duplex", "--watermark",
                             "--port", "--png-pages", "--grey", "--colour", "-h,", "first page", "\"A4\"", "\"Photo Paper\": best normal; two-sided\n", "QX5 papers"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

} // namespace
