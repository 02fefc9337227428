// The command line and what it writes into the job record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "inc/privdevmode_defaults.h"
#include "platform/spool/winddiui.h"
#include "tools/qxprint/print_options.h"

namespace {

using qx::print::HostOptions;
using qx::print::OptionError;

HostOptions Parse(std::vector<std::string_view> arguments)
{
    return qx::print::ParseArguments(arguments);
}

// A model offering Letter and A4, plain paper at every quality and a photo paper without draft.
qx::print::ModelChoices Choices()
{
    return {{{"Letter", 1}, {"A4", 9}},
            {{"Plain Paper", 0x0C00, {true, true, true}}, {"Photo Paper", 0x040D, {true, true, false}}}};
}

PRIVDEVMODE Record(std::vector<std::string_view> arguments)
{
    arguments.push_back("page.txt");
    PRIVDEVMODE record{};
    qx::print::RecordChoicesFor(Parse(arguments).job, Choices())(record);
    return record;
}

TEST(PrintOptions, FilesAndPlacesAreTaken)
{
    const HostOptions options = Parse({"a.png", "--port", "/dev/usb/lp0", "b.txt", "--png-pages=out"});
    EXPECT_EQ(options.files, (std::vector<std::filesystem::path>{"a.png", "b.txt"}));
    EXPECT_EQ(options.port, std::filesystem::path("/dev/usb/lp0"));
    EXPECT_EQ(options.pngPages, std::filesystem::path("out"));
    EXPECT_TRUE(Parse({"--model", "QX5"}).files.empty());
    EXPECT_EQ(Parse({"--model", "qx5"}).job.model, qx::print::Model::Qx5);
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
}

TEST(PrintOptions, BadCommandLinesAreRefusedWithOneLine)
{
    const std::vector<std::vector<std::string_view>> cases = {
        {"--grey", "--colour", "x.png"}, {"--copies", "0", "x.png"},        {"--copies", "1000", "x.png"},
        {"--copies", "2x", "x.png"},    {"--model", "QX9", "x.png"},       {"--quality", "fine", "x.png"},
        {"--pages-per-sheet", "3", "x.png"}, {"--poster", "6", "x.png"},   {"--scale", "24", "x.png"},
        {"--duplex", "both", "x.png"},  {"--booklet", "--poster", "2", "x.png"}, {"--watermark-first-page", "x.png"},
        {"--watermark", "", "x.png"},   {"--booklet=yes", "x.png"},        {"x.png", "--paper"},
        {"--port", "", "x.png"},        {"--grey=yes", "x.png"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (std::string_view a : arguments)
            line += std::string(a) + " ";
        SCOPED_TRACE(line);
        try {
            Parse(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const OptionError& error) {
            const std::string message = error.what();
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
}

TEST(PrintOptions, EachOptionReachesItsRecordField)
{
    EXPECT_EQ(Record({"--paper", "a4"}).dm.dmPaperSize, 9);
    EXPECT_EQ(+Record({"--paper", "a4"}).pdmTargetPaper, 9);
    EXPECT_EQ(Record({"--orientation", "landscape"}).dm.dmOrientation, 2);
    EXPECT_EQ(+Record({"--media", "Photo Paper"}).pdmMediaType, 0x040D);
    EXPECT_EQ(+Record({"--quality", "draft"}).pdmPrintQuality, 2);
    EXPECT_EQ(Record({"--grey"}).dm.dmColor, qx::print::kMonochrome);
    EXPECT_EQ(Record({"--colour"}).dm.dmColor, qx::print::kColour);
    EXPECT_NE(Record({"--grey"}).dm.dmFields & DM_COLOR, 0u);
    const PRIVDEVMODE copies = Record({"--copies", "3", "--collate"});
    EXPECT_EQ(copies.dm.dmCopies, 3);
    EXPECT_EQ(copies.dm.dmCollate, 1);
    const PRIVDEVMODE nup = Record({"--pages-per-sheet", "6"});
    EXPECT_EQ(+nup.pdmLayout, kLayoutPagesPerSheet);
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
    char16_t text[6] = {};
    std::memcpy(text, reinterpret_cast<const BYTE*>(&watermark) + offsetof(PRIVDEVMODE, pdmWatermarkText), 10);
    EXPECT_EQ(std::u16string(text), u"DRAFT");
}

TEST(PrintOptions, ValuesTheModelDoesNotHaveAreRefused)
{
    const std::vector<std::vector<std::string_view>> cases = {
        {"--paper", "Napkin"}, {"--media", "Cardboard"}, {"--media", "Photo Paper", "--quality", "draft"}};
    for (auto arguments : cases) {
        arguments.push_back("x.txt");
        EXPECT_THROW(qx::print::RecordChoicesFor(Parse(arguments).job, Choices()), OptionError);
    }
}

TEST(PrintOptions, HelpListsEveryOptionAndEachModelsValues)
{
    const std::string help = qx::print::HelpText(Choices(), Choices());
    for (const char* text : {"--model", "--paper", "--orientation", "--media", "--quality", "--copies", "--collate",
                             "--pages-per-sheet", "--poster", "--booklet", "--scale", "--duplex", "--watermark",
                             "--port", "--png-pages", "--grey", "--colour", "-h,", "first page", "\"A4\"", "\"Photo Paper\": best normal; two-sided\n", "QX5 papers"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

} // namespace
