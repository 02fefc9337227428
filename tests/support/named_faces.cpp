/*
 * Builds a fontconfig configuration that admits only the listed font files, and a gtest
 * environment that puts it in force. SetUp writes the text to a folder of its own and names the
 * file in FONTCONFIG_FILE, the variable fontconfig reads when it first loads its configuration.
 */
#include "tests/support/named_faces.h"

#include <cstdlib>
#include <fstream>
#include <set>

namespace qx::test {
namespace {

const std::filesystem::path kFonts = "/usr/share/fonts/truetype";

} // namespace

const FontFiles& DevFaces()
{
    static const FontFiles faces{"liberation/LiberationMono-Regular.ttf", "liberation/LiberationSans-Regular.ttf",
                                 "liberation/LiberationSerif-Regular.ttf", "dejavu/DejaVuSans.ttf",
                                 "dejavu/DejaVuSansMono.ttf", "droid/DroidSansFallbackFull.ttf"};
    return faces;
}

std::string NamedFacesConfig(const FontFiles& faces, const std::string& first)
{
    // A set, so that faces sharing a folder give one dir element: the six of DevFaces lie in three
    // folders.
    std::set<std::filesystem::path> folders;
    std::string accepted;
    for (const std::string& face : faces) {
        folders.insert((kFonts / face).parent_path());
        accepted += "<glob>" + (kFonts / face).string() + "</glob>";
    }
    // The reject glob covers everything below kFonts; the accept globs win over it in fontconfig
    // and let just the named files back in.
    std::string config = "<?xml version=\"1.0\"?>\n"
                         "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                         "<fontconfig>\n";
    for (const std::filesystem::path& folder : folders)
        config += "  <dir>" + folder.string() + "</dir>\n";
    // A folder holds other packages' faces too (fonts-dejavu-extra's beside fonts-dejavu-core's).
    config += "  <cachedir>/var/cache/fontconfig</cachedir>\n"
              "  <selectfont><rejectfont><glob>" + (kFonts / "*").string() + "</glob></rejectfont>"
              "<acceptfont>" + accepted + "</acceptfont></selectfont>\n";
    if (!first.empty())
        config += "  <match target=\"pattern\">\n"
                  "    <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>" + first +
                  "</string></edit>\n"
                  "  </match>\n";
    return config + "</fontconfig>\n";
}

void NamedFaces::SetUp()
{
    const std::filesystem::path config = folder_.emplace("qx-faces-") / "fonts.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // variable names it.
    std::ofstream(config) << NamedFacesConfig(faces_);
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
}

void NamedFaces::TearDown()
{
    folder_.reset();
}

} // namespace qx::test
