/*
 * Keeps one CRC per application in an INI file by reading it all into lines, changing one entry
 * and replacing the file whole. SaveAppCrc sanitises the key first and gives up before writing if
 * the key is empty or the file could not be read. Lines it does not own pass through with their
 * text unchanged.
 */
#include "engine/encap/pjl_usage_applog.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/encap/pjl_usage.h"
#include "platform/win/replace_file.h"

namespace qx::encap {
namespace {

constexpr std::string_view kSection = "[AppExe=Crc16]";
constexpr uintmax_t kLargestFile = 1 << 20;

bool SameKey(std::string_view line, std::string_view key)
{
    const size_t equals = line.find('=');
    // The equals sign must stand right after the key's length, so a longer key with the same start
    // does not match.
    if (equals == std::string_view::npos || equals != key.size()) {
        return false;
    }
    return std::ranges::equal(line.substr(0, equals), key,
                              [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                          std::toupper(static_cast<unsigned char>(b)); });
}

std::vector<std::string> ReadLines(const std::filesystem::path& file, bool& ok)
{
    std::vector<std::string> lines;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        // A file that does not exist yet is an empty list, not a failure. Any other error must
        // fail, or the caller would replace a file whose content it never saw.
        ok = error == std::errc::no_such_file_or_directory;
        return lines;
    }
    ok = size <= kLargestFile;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; ok && std::getline(in, line);) {
        // The carriage return is dropped here because WriteWhole ends each line with CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

void SetKey(std::vector<std::string>& lines, const std::string& entry, std::string_view key)
{
    auto section = std::ranges::find(lines, kSection);
    if (section == lines.end()) {
        lines.emplace_back(kSection);
        lines.push_back(entry);
        return;
    }
    // The search stops at the next section header, so the same key in another section is left
    // alone and a new entry lands at the end of this one.
    auto end = std::find_if(section + 1, lines.end(), [](const std::string& l) { return l.starts_with('['); });
    auto existing = std::find_if(section + 1, end, [&](const std::string& l) { return SameKey(l, key); });
    if (existing != end) {
        *existing = entry;
        return;
    }
    lines.insert(end, entry);
}

bool WriteWhole(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return ReplaceFileWhole(file, text);
}

} // namespace

bool SaveAppCrc(const std::filesystem::path& file, std::string_view key, WORD crc)
{
    const std::string safeKey = SafeAppLogKey(key);
    if (safeKey.empty()) {
        return false;
    }
    bool ok = false;
    std::vector<std::string> lines = ReadLines(file, ok);
    if (!ok) {
        return false;
    }
    char value[8];
    std::snprintf(value, sizeof value, "%04x", crc);
    SetKey(lines, safeKey + "=" + value, safeKey);
    return WriteWhole(file, lines);
}

} // namespace qx::encap
