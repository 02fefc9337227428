#include "tools/qxprint/output/picture_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/owned_descriptor.h"

namespace qx::print {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The writer puts the mark right after the header, 33 bytes in; a kilobyte leaves room for
// chunks another program put before it.
constexpr size_t kMarkReach = 1024;

uint32_t BigEndian(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Whether the mark's chunk stands among the chunks before the first row data in `head`, the
// file's first bytes: each chunk's length, type, data and check sum.
bool MarkAmongChunks(std::span<const uint8_t> head)
{
    if (head.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin()))
        return false;
    const qx::window::PngText& mark = PagePictureMark();
    const std::string wanted = mark.keyword + '\0' + mark.text;
    for (size_t at = kPngSignature.size(); head.size() - at >= 8;) {
        const size_t length = BigEndian(&head[at]);
        const std::string_view type(reinterpret_cast<const char*>(&head[at + 4]), 4);
        if (type == "IDAT" || length > head.size() - at - 8)
            return false;
        const std::span<const uint8_t> data = head.subspan(at + 8, length);
        if (type == "tEXt" && std::equal(data.begin(), data.end(), wanted.begin(), wanted.end()))
            return true;
        if (length + 4 > head.size() - at - 8)
            return false;
        at += 8 + length + 4;
    }
    return false;
}

// The file's first bytes, as many as there are up to the mark's reach.
std::span<const uint8_t> Head(int file, std::array<uint8_t, kMarkReach>& head)
{
    size_t read = 0;
    while (read < head.size()) {
        const ssize_t got = ::pread(file, head.data() + read, head.size() - read, static_cast<off_t>(read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        read += static_cast<size_t>(got);
    }
    return std::span<const uint8_t>(head.data(), read);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

const qx::window::PngText& PagePictureMark()
{
    static const qx::window::PngText mark{"Software", "qxprint page picture"};
    return mark;
}

bool CarriesPagePictureMark(int folder, const std::string& name)
{
    struct stat named {};
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return false;
    // Opened without waiting and checked again: what took the name since is read only when it
    // is the file judged.
    const qx::OwnedDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.Get() < 0 || ::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(opened, named))
        return false;
    std::array<uint8_t, kMarkReach> head{};
    return MarkAmongChunks(Head(file.Get(), head));
}

} // namespace qx::print
