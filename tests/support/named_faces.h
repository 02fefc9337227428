#pragma once
// A font configuration of a test's own: fontconfig sees only the font files named, so which
// characters a face has, and which face a character is linked from, is the same on every
// machine, whatever other faces it has installed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/private_folder.h"

namespace qx::test {

// Font files as ./dev installs them, each under /usr/share/fonts/truetype ("dejavu/DejaVuSans.ttf").
using FontFiles = std::vector<std::string>;

// The faces the host's text links from on a machine ./dev set up: the text faces, DejaVu for
// what they lack (Hebrew, marks) and Droid Sans Fallback for CJK.
const FontFiles& DevFaces();

// The configuration's text: these faces only, and the family `first`, when given, ahead of
// every family asked for.
std::string NamedFacesConfig(const FontFiles& faces, const std::string& first = {});

// The whole test program under a configuration of these faces only, set from before its first
// test, and so before its first use of fontconfig. For testing::AddGlobalTestEnvironment.
class NamedFaces : public testing::Environment {
public:
    explicit NamedFaces(FontFiles faces) : faces_(std::move(faces)) {}
    void SetUp() override;
    void TearDown() override;

private:
    FontFiles faces_;
    std::optional<PrivateFolder> folder_; // holds the configuration
};

} // namespace qx::test
