// Opening web addresses through DDE.
#include "capdb/dialogs/open_url.h"

#include "common/c32/csdisk.h"
#include "inc/monitor.h"
#include "platform/shell/associations.h"
#include "platform/win/code_page.h"
#include "platform/win/system_time.h"
#include "platform/window/winuser.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>

namespace {

// These four index the tables in Topic and ArgumentFormat, so their order and the tables' order
// must change together.
constexpr int kTopicActivate = 0;
constexpr int kTopicOpenUrl = 1;
constexpr int kTopicOpenUrlNewWindow = 2;
constexpr int kTopicShowFile = 3;
// The same numbers as the kind argument of DdeSession::Transact.
constexpr int kExecute = 2;
constexpr int kPoke = 3;
constexpr int kRequest = 4;
// With a look every 250 ms this allows about 120 tries.
constexpr DWORD kBrowserWaitMs = 30000;
constexpr DWORD kPollIntervalMs = 250;
constexpr char kEmptyPage[] = "<HTML><HEAD><TITLE> </TITLE></HEAD><BODY></BODY></HTML>";
// Tried in this order; the first that answers is used.
constexpr const char* kBrowserNames[] = {"Navigator", "Mosaic", "Explorer1", "Explorer2"};

class RequestBrowser : public DdeBrowser {
public:
    RequestBrowser(HINSTANCE instance, const char* service) : DdeBrowser(instance), service_(service) {}
    const char* ServiceName() const override { return service_; }

private:
    // Only the pointer is kept, so the name must outlive the browser; CreateBrowser passes string
    // literals.
    const char* service_;
};

// The second Explorer takes the address as an execute.
class ExecuteBrowser : public RequestBrowser {
public:
    using RequestBrowser::RequestBrowser;
    bool OpenURL(const SimpleString& address, int newWindow) override
    {
        const int index = newWindow ? kTopicOpenUrlNewWindow : kTopicOpenUrl;
        const std::string item = Item(index, address.c_str());
        // The whole quoted item travels as the command's data, where the base class would send it
        // as the name of a requested item.
        return session_.Transact(ServiceName(), Topic(index), item.c_str(), -1, kExecute, TIMEOUT_ASYNC);
    }
};

// Quotes and control characters would change what the browser is asked to do.
bool IsSafeAddress(std::string_view address)
{
    if (address.empty())
        return false;
    // The unsigned type matters: as a signed char, byte 0xC3 would be -61, fall below 0x20 and be
    // refused.
    for (unsigned char c : address)
        if (c == '"' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::unique_ptr<DdeBrowser> FindRunningBrowser()
{
    for (const char* name : kBrowserNames) {
        auto browser = CreateBrowser(name, Monitor::hInst);
        // Each try opens a DDE session of its own, and a browser that does not answer is destroyed
        // with its session before the next try.
        if (browser && browser->IsRunning())
            return browser;
    }
    return nullptr;
}

// The one page file, rewritten at every start, so starts leave nothing behind but it. It lives
// in the private temporary directory; a link put in its place is not followed.
std::u16string WriteEmptyPage()
{
    WCHAR temp[256] = {};
    // An empty result stands for failure throughout this function, and MonOpenURL then returns 0.
    if (CSGetTempPath(temp, 256) == 0)
        return {};
    std::string path = qx::Utf16ToUtf8(temp);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "QELTAWWW.HTM";
    // O_TRUNC removes the previous text, O_NOFOLLOW makes the open fail on a link, O_CLOEXEC keeps
    // the descriptor from programs started later, and mode 0600 limits a new file to its owner.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return {};
    struct stat status {};
    // Something other than a regular file, such as a device, can be opened too, so the type is
    // checked before a byte is written.
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t written = regular ? ::write(file, kEmptyPage, sizeof kEmptyPage - 1) : -1;
    // Closed before the results are judged, so no path leaks the descriptor; a failing close
    // counts as a failed write.
    const bool closed = ::close(file) == 0;
    if (written != static_cast<ssize_t>(sizeof kEmptyPage - 1) || !closed)
        return {};
    return qx::Utf8ToUtf16(path);
}

std::unique_ptr<DdeBrowser> StartBrowser(const std::u16string& page)
{
    WCHAR program[MAX_PATH] = {};
    // Both shell calls report success by a value above 32. Asking for the program first avoids
    // opening the page when none is registered for it.
    if (reinterpret_cast<uintptr_t>(FindExecutableW(page.c_str(), nullptr, program)) <= 32 || !program[0])
        return nullptr;
    if (reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, u"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        return nullptr;
    const DWORD start = GetTickCount();
    for (;;) {
        // Looks before it checks the time, so a browser that answers at once costs no wait and at
        // least one look takes place.
        if (auto browser = FindRunningBrowser())
            return browser;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // it is 0x200, or 512 ms.
        if (GetTickCount() - start >= kBrowserWaitMs)
            return nullptr;
        Sleep(kPollIntervalMs);
    }
}

} // namespace

DdeSession::DdeSession(HINSTANCE instance)
{
    // Without an instance instance_ stays 0, and both CanConnect and Transact then return false.
    if (instance)
        DdeInitializeW(&instance_, AppDdeCallback, CBF_SKIP_ALLNOTIFICATIONS, 0);
}

DdeSession::~DdeSession()
{
    if (instance_)
        DdeUninitialize(instance_);
}

// Opens a conversation only to learn whether a server answers for this service and topic, and
// closes it at once.
bool DdeSession::CanConnect(const char* service, const char* topic)
{
    if (!instance_)
        return false;
    const HSZ s = DdeCreateStringHandleA(instance_, service, CP_WINANSI);
    const HSZ t = DdeCreateStringHandleA(instance_, topic, CP_WINANSI);
    const HCONV conversation = DdeConnect(instance_, s, t, nullptr);
    if (conversation)
        DdeDisconnect(conversation);
    DdeFreeStringHandle(instance_, s);
    DdeFreeStringHandle(instance_, t);
    return conversation != nullptr;
}

// Each call opens a conversation, runs one transaction and closes it again, so nothing carries
// over between calls. The text is the data for execute and poke, but the item name for request.
bool DdeSession::Transact(const char* service, const char* topic, const char* text, int length, int kind,
                          DWORD timeout)
{
    if (!instance_ || !text)
        return false;
    const HSZ s = DdeCreateStringHandleA(instance_, service, CP_WINANSI);
    const HSZ t = DdeCreateStringHandleA(instance_, topic, CP_WINANSI);
    const HSZ string = DdeCreateStringHandleA(instance_, text, CP_WINANSI);
    // Poke uses this fixed item name.
    const HSZ pokeItem = DdeCreateStringHandleA(instance_, "Data_Struct", CP_WINANSI);
    bool done = false;
    if (const HCONV conversation = DdeConnect(instance_, s, t, nullptr)) {
        auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char*>(text));
        // Length -1 means a null-terminated text, sent with its null: "abc" counts 4 bytes.
        const DWORD size = length == -1 ? static_cast<DWORD>(std::strlen(text) + 1) : static_cast<DWORD>(length);
        DWORD result = 0;
        HDDEDATA answer = nullptr;
        // A kind other than these three leaves the answer null, so the call returns false.
        if (kind == kExecute)
            answer = DdeClientTransaction(bytes, size, conversation, nullptr, CF_TEXT, XTYP_EXECUTE, timeout, &result);
        else if (kind == kPoke)
            answer = DdeClientTransaction(bytes, size, conversation, pokeItem, CF_TEXT, XTYP_POKE, timeout, &result);
        else if (kind == kRequest)
            answer = DdeClientTransaction(nullptr, 0, conversation, string, CF_TEXT, XTYP_REQUEST, timeout, &result);
        // With TIMEOUT_ASYNC an answer means that the transaction was begun and not that the
        // browser has finished it.
        done = answer != nullptr;
        DdeDisconnect(conversation);
    }
    for (HSZ handle : {s, t, string, pokeItem})
        DdeFreeStringHandle(instance_, handle);
    return done;
}

// Entries 1 and 2 share a topic; only their argument formats tell a new window from the current
// one. An index outside 0 to 3 gives an empty text.
const char* DdeBrowser::Topic(int index)
{
    static constexpr const char* kTopics[] = {"WWW_Activate", "WWW_OpenURL", "WWW_OpenURL", "WWW_ShowFile"};
    return index >= 0 && index < 4 ? kTopics[index] : "";
}

const char* DdeBrowser::ArgumentFormat(int index)
{
    static constexpr const char* kFormats[] = {"0xFFFFFFFF,0x0", ",, -1, 0x1,,,", ",,0x0, 0x1,,,", ",,-1,,"};
    return index >= 0 && index < 4 ? kFormats[index] : "";
}

std::string DdeBrowser::Item(int index, const char* argument)
{
    if (index == kTopicActivate)
        return ArgumentFormat(index);
    return std::string("\"") + argument + "\"" + ArgumentFormat(index);
}

bool DdeBrowser::Request(int index, const std::string& item)
{
    return session_.Transact(ServiceName(), Topic(index), item.c_str(), -1, kRequest, TIMEOUT_ASYNC);
}

bool DdeBrowser::Activate() { return Request(kTopicActivate, Item(kTopicActivate, "")); }

bool DdeBrowser::OpenURL(const SimpleString& address, int newWindow)
{
    const int index = newWindow ? kTopicOpenUrlNewWindow : kTopicOpenUrl;
    return Request(index, Item(index, address.c_str()));
}

// Probes the activate topic, so a server that offers only WWW_OpenURL does not count as running.
bool DdeBrowser::IsRunning() { return session_.CanConnect(ServiceName(), Topic(kTopicActivate)); }

bool DdeBrowser::ShowFile(const SimpleString& path) { return Request(kTopicShowFile, Item(kTopicShowFile, path.c_str())); }

std::unique_ptr<DdeBrowser> CreateBrowser(const char* name, HINSTANCE instance)
{
    // A null name becomes an empty one and ends in the null result below.
    const std::string_view which = name ? name : "";
    if (which == "Navigator")
        return std::make_unique<RequestBrowser>(instance, "NETSCAPE");
    if (which == "Mosaic")
        return std::make_unique<RequestBrowser>(instance, "MOSAIC");
    if (which == "Explorer1")
        return std::make_unique<RequestBrowser>(instance, "IEXPLORE");
    if (which == "Explorer2")
        return std::make_unique<ExecuteBrowser>(instance, "IEXPLORE");
    return nullptr;
}

extern "C" {

// Gives the same nonzero answer to every callback and looks at none of its arguments.
HDDEDATA AppDdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(1));
}

SHORT MonOpenURL(const char* address)
{
    try {
        // Checked before anything else, so a refused address neither contacts nor starts a
        // browser.
        if (!address || !IsSafeAddress(address))
            return 0;
        std::unique_ptr<DdeBrowser> browser = FindRunningBrowser();
        if (!browser) {
            const std::u16string page = WriteEmptyPage();
            if (page.empty())
                return 0;
            browser = StartBrowser(page);
            if (!browser)
                return 0;
        }
        // The address goes first, then the browser is brought forward. Neither result is looked
        // at: 1 says that a browser was found.
        browser->OpenURL(SimpleString(address), 0);
        browser->Activate();
        return 1;
    } catch (...) {
        // Exceptions end here, since this function is called through a C interface.
        return 0;
    }
}

} // extern "C"
