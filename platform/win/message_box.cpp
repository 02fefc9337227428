/*
 * Answers message boxes without showing one and keeps a journal of them. The narrow entry point
 * widens its strings and goes through the wide one, which fills a record whose answer starts as
 * the default button and hands it to Show. There the installed answerer may replace that answer,
 * or the box is logged; then the record joins the journal. One mutex guards both the answerer and
 * the journal, and is not held while the answerer runs.
 */
#include "platform/win/message_box.h"

#include "platform/win/code_page.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

#include <cstdio>
#include <mutex>
#include <span>

namespace {

std::mutex policyMutex;
qx::MessageBoxAnswerer installedAnswerer;
std::vector<qx::MessageBoxRecord> journal;

// The buttons of each set, in their order on the box; MB_HELP adds no answer.
std::span<const int> Buttons(UINT type)
{
    // Static, as the returned span only points at these arrays, which must outlive the call.
    static constexpr int kOk[] = {IDOK};
    static constexpr int kOkCancel[] = {IDOK, IDCANCEL};
    static constexpr int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static constexpr int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static constexpr int kYesNo[] = {IDYES, IDNO};
    static constexpr int kRetryCancel[] = {IDRETRY, IDCANCEL};
    static constexpr int kCancelTryContinue[] = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    switch (type & MB_TYPEMASK) {
    case MB_OK: return kOk;
    case MB_OKCANCEL: return kOkCancel;
    case MB_ABORTRETRYIGNORE: return kAbortRetryIgnore;
    case MB_YESNOCANCEL: return kYesNoCancel;
    case MB_YESNO: return kYesNo;
    case MB_RETRYCANCEL: return kRetryCancel;
    case MB_CANCELTRYCONTINUE: return kCancelTryContinue;
    default: return {};
    }
}

void LogUnanswered(const qx::MessageBoxRecord& box)
{
    std::fprintf(stderr, "message box: %s: %s -> %d\n", qx::Utf16ToUtf8(box.caption).c_str(),
                 qx::Utf16ToUtf8(box.text).c_str(), box.answer);
}

int Show(qx::MessageBoxRecord box)
{
    if (box.answer == 0)
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    // Copied under the lock and called outside it: an answerer may open a box, read the journal or
    // replace itself, each of which takes policyMutex, which is not recursive. A box opened by an
    // answerer is journalled before the outer one.
    qx::MessageBoxAnswerer answerer;
    {
        std::lock_guard lock(policyMutex);
        answerer = installedAnswerer;
    }
    if (answerer && box.answer != 0)
        box.answer = answerer(box);
    else
        LogUnanswered(box);
    std::lock_guard lock(policyMutex);
    journal.push_back(box);
    return box.answer;
}

} // namespace

namespace qx {

int DefaultMessageBoxAnswer(UINT type)
{
    const std::span<const int> buttons = Buttons(type);
    if (buttons.empty())
        return 0;
    // The default-button bits become an index: MB_DEFBUTTON3 is 0x200, so 2. With MB_YESNO that is
    // past the last button and gives IDYES.
    const size_t chosen = (type & MB_DEFMASK) >> 8;
    return chosen < buttons.size() ? buttons[chosen] : buttons[0];
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard lock(policyMutex);
    installedAnswerer = std::move(answerer);
}

std::vector<MessageBoxRecord> MessageBoxJournal()
{
    std::lock_guard lock(policyMutex);
    return journal;
}

void ClearMessageBoxJournal()
{
    std::lock_guard lock(policyMutex);
    journal.clear();
}

} // namespace qx

extern "C" int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return qx::CatchToLastError(0, [&] {
        qx::MessageBoxRecord box;
        box.owner = owner;
        box.text = qx::View(text);
        // Only a null caption becomes Error; an empty one stays empty.
        box.caption = caption ? std::u16string(caption) : u"Error";
        box.type = type;
        box.answer = qx::DefaultMessageBoxAnswer(type);
        return Show(std::move(box));
    });
}

extern "C" int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return qx::CatchToLastError(0, [&] {
        const std::u16string wideText = qx::Utf8ToUtf16(text ? text : "");
        const std::u16string wideCaption = qx::Utf8ToUtf16(caption ? caption : "Error");
        return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), type);
    });
}
