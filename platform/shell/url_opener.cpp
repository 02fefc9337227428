/*
 * Checks a web address, records it in a journal for the whole process and starts the program
 * registered for .htm files with it. Opening, listing and clearing share the journal and take its
 * lock.
 */
#include "platform/shell/url_opener.h"

#include <mutex>

#include "platform/shell/associations.h"
#include "platform/shell/process.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

namespace qx::shell {
namespace {

struct UrlJournal {
    std::mutex lock;
    std::vector<std::string> opened;
};

UrlJournal& TheUrlJournal()
{
    // The journal is allocated once and not deleted, so code that runs during static destruction
    // can still use it.
    static UrlJournal* journal = new UrlJournal;
    return *journal;
}

} // namespace

bool IsWebAddress(std::string_view address)
{
    const auto hasScheme = [&](std::string_view scheme) {
        return address.size() > scheme.size() &&
               qx::EqualsNoCase(qx::Utf8ToUtf16(address.substr(0, scheme.size())), qx::Utf8ToUtf16(scheme));
    };
    if (!hasScheme("http://") && !hasScheme("https://"))
        return false;
    // Blanks and control characters never belong in an address handed on.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

bool OpenUrl(std::string_view address)
{
    if (!IsWebAddress(address))
        return false;
    {
        // This scope ends before the browser is looked up, so the lock is not held while a process
        // starts.
        std::lock_guard guard(TheUrlJournal().lock);
        TheUrlJournal().opened.emplace_back(address);
    }
    WCHAR browser[MAX_PATH] = {};
    // FindExecutableW reports success with a value above 32; smaller values are error codes.
    if (reinterpret_cast<uintptr_t>(FindExecutableW(u".htm", nullptr, browser)) > 32) {
        const std::u16string arguments[] = {browser, qx::Utf8ToUtf16(address)};
        StartProcess(arguments, Wait::No, nullptr);
    }
    return true;
}

std::vector<std::string> OpenedUrls()
{
    std::lock_guard guard(TheUrlJournal().lock);
    return TheUrlJournal().opened;
}

void ResetOpenedUrls()
{
    std::lock_guard guard(TheUrlJournal().lock);
    TheUrlJournal().opened.clear();
}

} // namespace qx::shell
