#include "tools/qxprint/document/file_kind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/spool/port_target.h"
#include "tools/qxprint/output/refused_path.h"

namespace qx::print {
namespace {

// Enough for an SVG's prologue before its root element: the XML declaration, comments (a
// licence, an editor's notes) and its document type. A prologue longer still is read as text.
constexpr size_t kHeadBytes = 64 * 1024;

// A format the host does not read, by the first bytes and the file name endings that give
// it away, and what to do instead.
struct Unread {
    const char* name;
    std::string_view magic;
    size_t magicAt;
    std::array<const char*, 3> endings;
};

constexpr std::array<Unread, 12> kUnread = {{
    {"JPEG", "\xFF\xD8\xFF", 0, {".jpg", ".jpeg", ".jpe"}},
    {"GIF", "GIF8", 0, {".gif", nullptr, nullptr}},
    {"TIFF", std::string_view("II*\0", 4), 0, {".tif", ".tiff", nullptr}},
    {"TIFF", std::string_view("MM\0*", 4), 0, {nullptr, nullptr, nullptr}},
    {"WebP", "WEBP", 8, {".webp", nullptr, nullptr}},
    {"HEIF", "ftyphei", 4, {".heic", ".heif", ".avif"}},
    {"BMP", std::string_view("BM", 2), 0, {".bmp", ".dib", nullptr}},
    {"PDF", "%PDF-", 0, {".pdf", nullptr, nullptr}},
    {"PostScript", "%!PS", 0, {".ps", ".eps", nullptr}},
    {"PBM", "P4", 0, {".pbm", nullptr, nullptr}},
    {"PAM", "P7", 0, {".pam", nullptr, nullptr}},
    // Known by its root element rather than by bytes at a fixed place (SvgRoot).
    {"SVG", "", 0, {".svg", ".svgz", nullptr}},
}};

bool EndsAs(const Unread& format, const std::string& ending)
{
    return std::any_of(format.endings.begin(), format.endings.end(),
                       [&](const char* known) { return known != nullptr && ending == known; });
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A BMP's reserved words are zero: "BM" alone starts many a text.
bool Matches(const Unread& format, std::string_view head)
{
    if (format.magic.empty() ||
        head.size() < format.magicAt + format.magic.size() ||
        head.substr(format.magicAt, format.magic.size()) != format.magic)
        return false;
    return format.name != std::string_view("BMP") || (head.size() >= 10 && head.substr(6, 4) == std::string_view("\0\0\0\0", 4));
}

// The text after `end`, or nothing when it does not come in the head.
std::string_view After(std::string_view text, std::string_view end)
{
    const size_t at = text.find(end);
    return at == std::string_view::npos ? std::string_view() : text.substr(at + end.size());
}

// An XML document whose root element is <svg>, or <s:svg> with a namespace's prefix, after a
// byte-order mark and what may come before the root: white space, the XML declaration and
// other processing instructions, comments and the document type (with its internal subset).
// Any other XML is text.
bool SvgRoot(std::string_view head)
{
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    for (;;) {
        while (!head.empty() && std::isspace(static_cast<unsigned char>(head.front())))
            head.remove_prefix(1);
        if (head.starts_with("<?"))
            head = After(head, "?>");
        else if (head.starts_with("<!--"))
            head = After(head, "-->");
        else if (head.starts_with("<!DOCTYPE"))
            // An internal subset may have white space between its "]" and the closing ">".
            head = head.find('[') < head.find('>') ? After(After(head, "]"), ">") : After(head, ">");
        else
            break;
    }
    if (!head.starts_with("<"))
        return false;
    // The root's name, "svg" with or without a namespace prefix ("<s:svg").
    size_t end = 1;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '_' ||
                                 head[end] == '-' || head[end] == '.' || static_cast<unsigned char>(head[end]) >= 0x80))
        ++end;
    std::string_view name = head.substr(1, end - 1);
    if (end < head.size() && head[end] == ':' && !name.empty()) {
        name = head.substr(end + 1, 3);
        end += 4;
    }
    return name == "svg" && end < head.size() &&
           (std::isspace(static_cast<unsigned char>(head[end])) || head[end] == '>' || head[end] == '/');
}

bool NetpbmMagic(std::string_view head)
{
    return head.size() >= 3 && head[0] == 'P' && std::string_view("2356").find(head[1]) != std::string_view::npos &&
           std::isspace(static_cast<unsigned char>(head[2]));
}

[[noreturn]] void RefuseFormat(const std::filesystem::path& path, const char* format)
{
    throw InputError(path.string() + ": " + format + " is not supported; convert it to PNG");
}

[[noreturn]] void RefuseRead(const std::filesystem::path& path, int error)
{
    throw InputError("cannot read " + path.string() + ": " + WhyNotRead(error, path));
}

std::string Head(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        RefuseRead(path, errno);
    if (S_ISDIR(info.st_mode))
        throw InputError("cannot print " + path.string() + ": it is a folder: name the files in it to print");
    if (!S_ISREG(info.st_mode)) {
        // /dev/stdin, /dev/fd/0: a name for the descriptor "-" would be.
        qx::spool::PortTarget followed;
        if (qx::spool::FollowPortLinks(path, followed) == 0 && followed.descriptor == STDIN_FILENO)
            throw InputError("cannot print " + path.string() +
                             ": it is standard input, and files are not read from standard input: save the document "
                             "to a file and name that");
        throw InputError("cannot read " + path.string() + ": not a regular file");
    }
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (file == nullptr)
        RefuseRead(path, errno);
    std::string head(kHeadBytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    if (std::ferror(file.get()))
        RefuseRead(path, errno);
    return head;
}

} // namespace

FileKind KindOfFile(const std::filesystem::path& path)
{
    const std::string ending = Lower(path.extension().string());
    for (const Unread& format : kUnread)
        if (EndsAs(format, ending))
            RefuseFormat(path, format.name);
    const std::string head = Head(path);
    if (head.empty())
        throw InputError(path.string() + " is empty: nothing to print");
    if (head.starts_with("\x89PNG\r\n\x1a\n"))
        return FileKind::Png;
    if (NetpbmMagic(head))
        return FileKind::Netpbm;
    for (const Unread& format : kUnread)
        if (Matches(format, head))
            RefuseFormat(path, format.name);
    if (SvgRoot(head))
        RefuseFormat(path, "SVG");
    if (ending == ".png")
        throw InputError(path.string() + " is not a PNG image");
    if (ending == ".ppm" || ending == ".pgm" || ending == ".pnm")
        throw InputError(path.string() + " is not a PPM or PGM image");
    return FileKind::Text;
}

} // namespace qx::print
