// Help links: a topic of the printer's help files, opened through the system help viewer.
// The help files the capability data names live beside QELTAMON; they are named by their
// full path there, so no process-wide current directory is changed.
#include "inc/monitor.h"

#include "common/c32/csprocess.h"
#include "inc/vp_cap.h"
#include "platform/module/module.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"
#include "platform/window/winuser.h"
#include "platform/win/wsprintf.h"

#include <mutex>
#include <string>

namespace {

// Negative, because MonDoHelpLink treats any result of 0 or more as success.
constexpr LONG kPrinterNotBound = -16;

// The two paths belong to boundPrinter, and all three stay empty until a first Bind succeeds.
struct HelpFiles {
    std::u16string boundPrinter;
    std::u16string first;
    std::u16string second;
};

// The lock guards every other member. Links and context help keep separate bindings, so binding a
// printer for one does not change the files of the other. currentPrinter outlives a call and
// serves later links that name no printer.
struct LinkState {
    std::mutex lock;
    std::u16string currentPrinter;
    HelpFiles link;
    HelpFiles context;
};

// Destroyed when the library is unloaded, with nothing left behind it.
LinkState& State()
{
    static LinkState state;
    return state;
}

std::u16string ModuleDirectory()
{
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(Monitor::hInst, path, MAX_PATH);
    std::u16string directory(path, length);
    const size_t cut = directory.find_last_of(u"/\\");
    // Keeps the separator, so a file name can be appended directly. A path without one, or a
    // failed lookup of length 0, gives an empty string and leaves the help files as bare names.
    return cut == std::u16string::npos ? std::u16string() : directory.substr(0, cut + 1);
}

std::u16string SeriesName(std::u16string_view name)
{
    if (qx::EqualsNoCase(name, u"KV QX7 Printer"))
        return u"KV QX7 Series Printer";
    return std::u16string(name);
}

// Binds the printer's help files unless they are bound for it already.
bool Bind(HelpFiles& files, const std::u16string& printer, const WCHAR* port)
{
    // An empty name succeeds and keeps whatever is bound, possibly nothing. Only the printer name
    // is compared, so a different port alone does not bind again.
    if (printer.empty() || printer == files.boundPrinter)
        return true;
    VPCapabilities* capabilities = nullptr;
    LINKINFO info{};
    if (VPCapabilities::VPCapGetPointer(capabilities, printer.c_str(), port ? port : u"") != 0 || !capabilities ||
        capabilities->GetLinkInfo(&info) != 0)
        return false;
    const std::u16string directory = ModuleDirectory();
    files.first = directory + qx::View(info.szHelpFile).data();
    files.second = directory + qx::View(info.szHelpFile2).data();
    // Set last, so an exception while the paths are built does not mark this printer as bound.
    files.boundPrinter = printer;
    return true;
}

// Wider than the set of topics MonDoLink opens: 40 to 149, 170 to 179 and 250 to 299 bind the
// files, and can fail doing so, but open nothing.
bool Binds(WORD topic)
{
    return (topic >= 10 && topic <= 149) || (topic >= 170 && topic <= 179) || (topic >= 200 && topic <= 210) ||
           (topic >= 250 && topic <= 299) || (topic >= 10000 && topic <= 11999);
}

void OpenOrClose(HWND owner, const std::u16string& file, WORD topic, WORD closingTopic)
{
    // The closing topic quits the viewer only for a live owner window; without one it is opened
    // like any other topic.
    if (topic == closingTopic && owner && IsWindow(owner))
        WinHelpW(owner, file.c_str(), HELP_QUIT, 0);
    else
        WinHelpW(owner, file.c_str(), HELP_CONTEXT, topic);
}

void StartViewer(WORD topic, const std::u16string& file)
{
    const std::u16string command = u"winhlp32 -n " + qx::Utf8ToUtf16(std::to_string(topic)) + u" " + file;
    CSCreateProcessEx(command.c_str(), SW_SHOWNORMAL, FALSE, FALSE);
}

} // namespace

LONG Monitor::MonDoLink(HWND owner, WORD topic, const WCHAR* printerName, const WCHAR* port)
{
    LinkState& state = State();
    std::unique_lock guard(state.lock);
    if (printerName && *printerName)
        state.currentPrinter = SeriesName(printerName);
    // Topic 2 only records the printer for later calls, without binding or opening anything.
    if (topic == 2)
        return 0;
    if (Binds(topic) && !Bind(state.link, state.currentPrinter, u""))
        return kPrinterNotBound;
    // The paths are copied so that the lock can be released before the viewer is called. The mutex
    // is not recursive, and a call that came back here on the same thread would otherwise block on
    // it.
    const HelpFiles files = state.link;
    guard.unlock();
    (void)port;
    if (topic >= 10 && topic <= 39)
        OpenOrClose(owner, files.first, topic, 37);
    else if (topic >= 200 && topic <= 210)
        OpenOrClose(owner, files.second, topic, 210);
    else if (topic >= 10000 && topic <= 11999)
        StartViewer(topic, files.first);
    return 0;
}

LONG Monitor::MonDoContextLink(HWND owner, WORD controlId, WORD topic, SHORT kind, const WCHAR* printerName,
                               const WCHAR* port)
{
    LinkState& state = State();
    std::unique_lock guard(state.lock);
    // The name is used as given, without SeriesName, and is not remembered as the current printer.
    // A null name reuses the last context binding.
    const std::u16string printer = printerName ? std::u16string(printerName) : std::u16string();
    if (!Bind(state.context, printer, port))
        return kPrinterNotBound;
    const std::u16string file = state.context.first;
    guard.unlock();
    // One pair of control id and topic, ended by a pair of zeros, as HELP_CONTEXTMENU and
    // HELP_WM_HELP require.
    DWORD pairs[4] = {controlId, topic, 0, 0};
    switch (kind) {
    case 1:
        WinHelpW(owner, file.c_str(), HELP_CONTEXT, topic);
        break;
    case 8:
        WinHelpW(owner, file.c_str(), HELP_CONTEXTPOPUP, topic);
        break;
    case 10:
    case 12:
        WinHelpW(owner, file.c_str(), kind == 10 ? HELP_CONTEXTMENU : HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs));
        break;
    // Other kinds open nothing but still return 0, since the binding succeeded.
    default:
        break;
    }
    return 0;
}

extern "C" {

// The C entry points let no C++ exception out; any exception is reported as a printer that is not
// bound.
LONG MonDoLink(HWND owner, WORD topic, const WCHAR* printerName, const WCHAR* port)
{
    try {
        return Monitor::MonDoLink(owner, topic, printerName, port);
    } catch (...) {
        return kPrinterNotBound;
    }
}

LONG MonDoContextLink(HWND owner, WORD controlId, WORD topic, SHORT kind, const WCHAR* printerName, const WCHAR* port)
{
    try {
        return Monitor::MonDoContextLink(owner, controlId, topic, kind, printerName, port);
    } catch (...) {
        return kPrinterNotBound;
    }
}

int MonDoHelpLink(WORD topic, const char* printerName)
{
    try {
        std::u16string name = printerName ? qx::Utf8ToUtf16(printerName) : std::u16string();
        // Cuts the name to 256 UTF-16 units after the conversion, not to 256 bytes of the input. A
        // null name becomes empty, and MonDoLink then uses the printer it remembered last.
        if (name.size() > 256)
            name.resize(256);
        return MonDoLink(nullptr, topic, name.c_str(), u"LPT?") >= 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
