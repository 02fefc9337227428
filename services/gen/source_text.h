#pragma once
// Reading the readable resource sources: lines without comments, split into words.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::svcgen {

using Bytes = std::vector<uint8_t>;

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SourceLine {
    int number = 0;
    std::string text; // without its comment and surrounding blanks
};

// Every line of the file that holds more than a comment ('#' to the end of the line,
// outside double quotes).
std::vector<SourceLine> ReadSource(const std::filesystem::path& file);

// Blank-separated words; a double-quoted word keeps its blanks and loses its quotes,
// with \" and \\ read as the character.
std::vector<std::string> Words(const SourceLine& line);

// A decimal or 0x-hexadecimal number that fits 32 bits, or a SourceError naming the line.
uint32_t Number(const std::string& word, const SourceLine& line);

[[noreturn]] void Fail(const SourceLine& line, const std::string& what);

// Feeds every line of the file to a reader (Line) and returns what it made (Take).
template <typename Reader>
auto ReadWith(const std::filesystem::path& file)
{
    Reader reader;
    for (const SourceLine& line : ReadSource(file))
        reader.Line(line);
    return reader.Take();
}

void AppendLittle16(Bytes& out, uint32_t value);
void AppendLittle32(Bytes& out, uint32_t value);

} // namespace qx::svcgen
