// Files told apart by their bytes and names: an SVG drawing, by its name or by its root element
// after whatever XML may come first, is refused as the formats the host does not read are,
// while other XML is text to print.
#include "tools/qxprint/document/file_kind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "tests/support/private_folder.h"

namespace qx::print {
namespace {

namespace fs = std::filesystem;

class FileKindTest : public testing::Test {
protected:
    // The kind of a file of these bytes under this name, or the refusal's words.
    std::variant<FileKind, std::string> KindOf(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        try {
            return KindOfFile(path);
        } catch (const InputError& refused) {
            return std::string(refused.what()).substr(path.string().size());
        }
    }

    const qx::test::PrivateFolder dir_{"qx-file-kind-"};
};

TEST_F(FileKindTest, AnSvgIsRefusedByItsNameOrItsRootAndOtherXmlIsText)
{
    const std::string refused = ": SVG is not supported; convert it to PNG";
    const std::string prologue = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- drawn by hand -->\n"
                                 "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY ink \"black\"> ]>\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::variant<FileKind, std::string> kind;
    } const cases[] = {
        {"drawing.svg", "plain words\n", refused},
        {"DRAWING.SVGZ", "\x1f\x8b\x08", refused},
        {"drawing.txt", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>\n", refused},
        {"drawing", prologue + "<svg width=\"10\" height=\"10\"/>\n", refused},
        {"prefixed.xml", "<?xml version=\"1.0\"?><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"/>", refused},
        {"bare.xml", "<svg>", refused},
        {"feed.xml", prologue + "<rss version=\"2.0\"><svg/></rss>\n", FileKind::Text},
        {"notes.txt", "<svgs> are drawings\n", FileKind::Text},
        {"open.xml", "<?xml version=\"1.0\"", FileKind::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOf(c.name, c.bytes), c.kind);
    }
}

} // namespace
} // namespace qx::print
