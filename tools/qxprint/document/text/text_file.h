#pragma once
// A UTF-8 text file as the print host takes it: printable text, tabs, line and page breaks.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qx::print {

inline constexpr uint64_t kMaxTextBytes = 16 << 20;

struct TextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of the file, line ends as '\n' and form feeds kept, a letter and its marks composed
// where one character holds them. Throws TextError for a file that cannot be read, is larger
// than kMaxTextBytes, is not UTF-8, or holds control characters other than tab, line feed,
// carriage return and form feed (a binary file).
std::u16string ReadTextFile(const std::filesystem::path& path);

// The bytes as UTF-16; nothing when they are not UTF-8.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);

// The same checks on bytes in memory; `name` names them in the message.
std::u16string DecodeText(std::string_view bytes, const std::string& name);

} // namespace qx::print
