/*
 * Builds an HTML form with driver details in hidden fields, saves it as a temporary file and has
 * the shell open it. ShowDriverInfo drives the rest: it asks for the system version and the update
 * address, has the page text composed from them and the command line, then writes and opens the
 * file. An empty address only stops the page from submitting itself, while a failed write ends the
 * run with nothing opened.
 */
#include "services/driverinfo/driver_info_page.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "platform/shell/associations.h"
#include "platform/shell/url_opener.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"
#include "platform/window/winuser.h"
#include "services/model/toolbox_cap.h"
#include "services/sequences/service_exports.h"

namespace qx::services {
namespace {

// The cut applies to the raw item, before escaping, so the text in the page can be longer than
// this.
constexpr size_t kFieldChars = 259;
constexpr size_t kFieldsFromCaller = 4;
constexpr DWORD kAddressBytes = 100;

// One pass over the input, so the ampersand of an inserted entity is not escaped again. Quotes are
// included because the results stand inside double-quoted attributes.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Empty pieces are skipped and do not count towards the limit of four: ";;a=b=c;;" gives the
// single item "a=b=c".
std::vector<std::string> Items(std::string_view commandLine)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= commandLine.size() && items.size() < kFieldsFromCaller) {
        // Without a further semicolon find returns npos, which min turns into the end of the text;
        // start then passes the size and the loop ends.
        const size_t end = std::min(commandLine.find(';', start), commandLine.size());
        if (end > start)
            items.emplace_back(commandLine.substr(start, std::min(end - start, kFieldChars)));
        start = end + 1;
    }
    return items;
}

// The value ends at a second equals sign, so "a=b=c" becomes name "a" with value "b". An item
// without one, such as "plain", is all name with an empty value.
std::string Field(std::string_view item)
{
    const size_t equals = item.find('=');
    const std::string_view name = item.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    value = value.substr(0, value.find('='));
    return "<INPUT name=\"" + Escaped(name) + "\"  type=\"hidden\" value=\"" + Escaped(value) + "\">\n";
}

} // namespace

std::string SystemItem(const OSVERSIONINFOA& version)
{
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return "os=Windows 3.1";
    case VER_PLATFORM_WIN32_WINDOWS:
        // Version 4.0 is the only 4.x reported as 95; 4.10 and 4.90 both give 98.
        return version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion > 0)
                   ? "os=Windows 98"
                   : "os=Windows 95";
    case VER_PLATFORM_WIN32_NT:
        return "os=Windows NT " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion);
    default: return {};
    }
}

std::string DriverInfoPage(std::string_view address, const char* commandLine, const std::string& systemItem)
{
    std::string page = "<HTML>\n<HEAD>\n<SCRIPT LANGUAGE=\"JavaScript\"> <!--\n// -->\n</SCRIPT>\n</HEAD>\n";
    page += address.empty() ? "<BODY>\n" : "<BODY OnLoad=\"document.updatedriver.submit()\" >\n";
    page += "<FORM name=\"updatedriver\" action=\"" + Escaped(address) + "\" method=\"post\">\n";
    if (commandLine) {
        for (const std::string& item : Items(commandLine))
            page += Field(item);
        // Added outside Items, so the system field does not use up one of the caller's four
        // places.
        if (!systemItem.empty())
            page += Field(systemItem.substr(0, kFieldChars));
    }
    return page + "</FORM>\n</BODY>\n</HTML>\n";
}

std::string UpdateAddress()
{
    CISStringList names;
    GetAllSupportedRealnames(&names);
    // Zeroed so that the check below sees an empty string when there is no printer name.
    char address[kAddressBytes] = {};
    DWORD size = kAddressBytes;
    if (const char* first = names.Find(1))
        GetStrDataFromSPC(first, kModelUpdateAddressId, address, &size);
    return qx::shell::IsWebAddress(address) ? std::string(address) : std::string();
}

std::optional<std::filesystem::path> WriteDriverInfoPage(const std::string& page)
{
    std::string name = (qx::MachineDirectory("temp") / "QELXXXXXX.htm").string();
    // mkstemps replaces the six X characters inside name itself, so name holds the real path
    // afterwards; the 4 keeps ".htm" out of the replaced part.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0)
        return std::nullopt;
    size_t written = 0;
    while (written < page.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was accepted.
        // Stopping early leaves written short, which the check below turns into a failure.
        const ssize_t step = ::write(fd, page.data() + written, page.size() - written);
        if (step <= 0)
            break;
        written += static_cast<size_t>(step);
    }
    // Closed before the check so the descriptor is released on failure too, and because close can
    // report a late write error.
    const bool closed = ::close(fd) == 0;
    if (written != page.size() || !closed) {
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(name);
}

} // namespace qx::services

void ShowDriverInfo(HWND owner, HINSTANCE, LPSTR commandLine, int)
{
    using namespace qx::services;
    OSVERSIONINFOA version{};
    // GetVersionExA needs the structure size set before the call. If the call fails, the page
    // simply has no system field.
    version.dwOSVersionInfoSize = sizeof version;
    const std::string system = GetVersionExA(&version) ? SystemItem(version) : std::string();
    const auto file = WriteDriverInfoPage(DriverInfoPage(UpdateAddress(), commandLine, system));
    if (!file)
        return;
    const std::u16string path = file->u16string();
    ShellExecuteW(owner, u"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
