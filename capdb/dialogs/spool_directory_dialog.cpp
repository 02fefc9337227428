// The alternate spool directory dialog.
#include "capdb/dialogs/spool_directory_dialog.h"

#include "common/c32/csdisk.h"
#include "common/c32/cswindow.h"
#include "common/c32/file_path.h"
#include "common/c32/percis.h"
#include "inc/monitor.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"
#include "platform/window/winuser.h"

#include <algorithm>
#include <filesystem>
#include <sys/vfs.h>
#include <vector>

namespace {

constexpr int kCurrentDirectory = 4201;
constexpr int kDriveList = 4202;
constexpr int kFreeSpace = 4203;
constexpr int kDirectoryList = 4204;
constexpr int kCancelButton = 4205;
constexpr int kStatusText = 4206;
constexpr int kCallerPath = 4208;
// Sizes the buffer for a list entry; an entry of 300 characters or more cannot be entered.
constexpr int kPathCharacters = 300;
constexpr WCHAR kStoredValue[] = u"AlternateSpoolDirectory";

// Lives on the stack of DO_SSDialog for as long as the dialog is up, and every handler works on
// this one object. Enter keeps current from becoming shorter than root.
struct Request {
    DWORD kilobytesNeeded;
    std::u16string callerPath;
    std::u16string root;
    std::u16string current;
};

std::filesystem::path Host(const std::u16string& path) { return qx::c32::HostPath(path); }

bool IsNetworkFileSystem(const std::filesystem::path& directory)
{
    struct statfs info {};
    // A directory whose file system cannot be read counts as local, and the later checks decide.
    if (::statfs(directory.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
        return true;
    default:
        return false;
    }
}

// Creates and removes a directory of a unique name inside: can the directory be written?
bool IsWritable(const std::filesystem::path& directory)
{
    std::string probe = (directory / "~tempXXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so probe then names the
    // directory to remove.
    if (!::mkdtemp(probe.data()))
        return false;
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return true;
}

// Null until WM_INITDIALOG has stored the pointer.
Request* RequestOf(HWND dialog) { return reinterpret_cast<Request*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The status value is also the id of its text in the string resources, so the two must be numbered
// alike. OK can be pressed only while the status is Usable.
void ShowStatus(HWND dialog, SpoolDirectoryStatus status)
{
    WCHAR text[256] = {};
    Monitor::MonLoadString(static_cast<WORD>(status), text, 256);
    SetDlgItemTextW(dialog, kStatusText, text);
    EnableWindow(GetDlgItem(dialog, IDOK), status == SpoolDirectoryStatus::Usable);
}

void FillDirectories(HWND dialog, const Request& request)
{
    SendDlgItemMessageW(dialog, kDirectoryList, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> names;
    // The root gets no entry for its parent, so the list offers no way above it.
    if (request.current != request.root)
        names.push_back(u"[..]");
    std::error_code error;
    // A directory that cannot be opened sets the error code and yields no entries, so the list
    // shows at most the way up.
    for (const auto& entry : std::filesystem::directory_iterator(Host(request.current), error))
        if (entry.is_directory(error))
            names.push_back(u"[" + qx::Utf8ToUtf16(entry.path().filename().string()) + u"]");
    // Sorting starts after the parent entry to keep it on top; otherwise a name such as "[+x]"
    // would come before "[..]".
    std::sort(names.begin() + (names.empty() || names.front() != u"[..]" ? 0 : 1), names.end());
    for (const std::u16string& name : names)
        SendDlgItemMessageW(dialog, kDirectoryList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SetDlgItemTextW(dialog, kCurrentDirectory, request.current.c_str());
}

// Every change of directory ends here, so that list, free space, status and the OK button agree
// with request.current.
void ShowDirectory(HWND dialog, Request& request)
{
    FillDirectories(dialog, request);
    SetDlgItemInt(dialog, kFreeSpace, CSGetFreeDiskSpace(request.current.c_str()), FALSE);
    ShowStatus(dialog, CheckSpoolDirectory(request.current, request.kilobytesNeeded));
}

// Enters the directory of a list entry, never above the drive's root.
void Enter(HWND dialog, Request& request)
{
    const auto index = SendDlgItemMessageW(dialog, kDirectoryList, LB_GETCURSEL, 0, 0);
    WCHAR entry[kPathCharacters] = {};
    // LB_GETTEXT takes no buffer size, so the length is checked first; 299 characters and the null
    // just fit. A negative index means that nothing is selected.
    if (index < 0 || SendDlgItemMessageW(dialog, kDirectoryList, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) >=
                         kPathCharacters)
        return;
    SendDlgItemMessageW(dialog, kDirectoryList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry));
    std::u16string name(entry);
    // Only bracketed entries are directories; the brackets are taken off below.
    if (name.size() < 2 || name.front() != u'[' || name.back() != u']')
        return;
    name = name.substr(1, name.size() - 2);
    if (name == u"..") {
        // The search starts before the closing slash: for "C:/a/b/" of length 7 it starts at 5,
        // finds the slash at 4 and keeps "C:/a/".
        const size_t cut = request.current.find_last_of(u'/', request.current.size() - 2);
        request.current = cut == std::u16string::npos ? request.root : request.current.substr(0, cut + 1);
        // A cut that falls inside the root's own text is put back to the root.
        if (request.current.size() < request.root.size())
            request.current = request.root;
    } else {
        // The closing slash is kept, because both the next append and the cut above rely on it.
        request.current += name + u"/";
    }
    ShowDirectory(dialog, request);
}

// The result travels as the exit code of WM_QUIT, which ends the loop in DO_SSDialog and becomes
// its return value.
void Finish(HWND dialog, int result)
{
    DestroyWindow(dialog);
    PostQuitMessage(result);
}

void Accept(HWND dialog, Request& request)
{
    WCHAR chosen[kPathCharacters + 1] = {};
    GetDlgItemTextW(dialog, kCurrentDirectory, chosen, kPathCharacters + 1);
    std::u16string directory(chosen);
    // The drive letter is stored in upper case: "c:/spool/" becomes "C:/spool/".
    if (!directory.empty())
        directory[0] = qx::ToUpperChar(directory[0]);
    // Checked again now: the disk or the directory may have changed while the dialog was up.
    const SpoolDirectoryStatus status = CheckSpoolDirectory(directory, request.kilobytesNeeded);
    if (status != SpoolDirectoryStatus::Usable) {
        ShowStatus(dialog, status);
        return;
    }
    PerPrinterErr error = PerPrinterOK;
    PerUserMachine store(error);
    // A failed store is shown with the same text as an unwritable directory, and the dialog stays
    // open for another choice.
    if (error != PerPrinterOK || store.StoreStr(kStoredValue, directory.c_str()) != PerPrinterOK) {
        ShowStatus(dialog, SpoolDirectoryStatus::NotWritable);
        return;
    }
    Finish(dialog, 1);
}

void Initialise(HWND dialog, Request& request)
{
    SetDlgItemTextW(dialog, kCallerPath, request.callerPath.c_str());
    // The drive list has a single entry, the root found by DO_SSDialog.
    SendDlgItemMessageW(dialog, kDriveList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(request.root.c_str()));
    SendDlgItemMessageW(dialog, kDriveList, CB_SETCURSEL, 0, 0);
    ShowDirectory(dialog, request);
}

INT_PTR SpoolDirectoryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before Initialise runs, since later messages find the request only through this
        // slot.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Initialise(dialog, *reinterpret_cast<Request*>(lParam));
        return TRUE;
    }
    Request* request = RequestOf(dialog);
    // Messages that arrive before the request is stored are left to the default handling.
    if (message != WM_COMMAND || !request)
        return FALSE;
    switch (LOWORD(wParam)) {
    case kDriveList:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            // Choosing the drive goes back to its root, whatever directory was open.
            request->current = request->root;
            ShowDirectory(dialog, *request);
        }
        return TRUE;
    case kDirectoryList:
        if (HIWORD(wParam) == LBN_DBLCLK)
            Enter(dialog, *request);
        return TRUE;
    case IDOK:
        Accept(dialog, *request);
        return TRUE;
    case kCancelButton:
    // The Escape key arrives as IDCANCEL and ends like the cancel button.
    case IDCANCEL:
        Finish(dialog, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// The first failing check names the status, and the probe that writes to the disk comes last, so
// it runs only for a local directory with enough room.
SpoolDirectoryStatus CheckSpoolDirectory(const std::u16string& directory, DWORD kilobytesNeeded)
{
    const std::filesystem::path host = Host(directory);
    std::error_code error;
    if (directory.empty() || !std::filesystem::is_directory(host, error))
        return SpoolDirectoryStatus::NotWritable;
    if (IsNetworkFileSystem(host))
        return SpoolDirectoryStatus::NetworkDrive;
    // Exactly the needed amount is enough: with 500 needed, 500 passes and 499 does not.
    if (CSGetFreeDiskSpace(directory.c_str()) < kilobytesNeeded)
        return SpoolDirectoryStatus::NotEnoughRoom;
    return IsWritable(host) ? SpoolDirectoryStatus::Usable : SpoolDirectoryStatus::NotWritable;
}

// Returns 1 when a directory was stored, 2 when the user cancelled, no disk has room, the dialog
// could not be made or an exception occurred, and -1 when the resource library is missing.
extern "C" int DO_SSDialog(HWND owner, DWORD kilobytesNeeded, WCHAR* path)
{
    try {
        Request request{kilobytesNeeded, path ? std::u16string(path) : std::u16string(), {}, {}};
        WCHAR root[MAX_PATH] = {};
        // If even the disk with the most free space is too small, no dialog is shown.
        if (!CSGetMaxFreeSpaceHardDisk(root, MAX_PATH) || CSGetFreeDiskSpace(root) < kilobytesNeeded)
            return 2;
        request.root = request.current = root;
        const HMODULE resources = LoadLibraryW(u"QELTARES.DLL");
        if (!resources)
            return -1;
        // The dialog keeps this pointer to a local variable, which holds because the loop below
        // does not return before the dialog has ended.
        const HWND dialog = CreateDialogParamW(resources, MAKEINTRESOURCEW(kSpoolDirectoryTemplate), owner,
                                               SpoolDirectoryProc, reinterpret_cast<LPARAM>(&request));
        int result = 2;
        if (dialog) {
            CSCenterWindow(dialog, owner);
            CSBringToForeground(dialog);
            ShowWindow(dialog, SW_SHOW);
            MSG message{};
            // Zero means WM_QUIT and -1 an error, so both end the loop.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                // Finish destroys the dialog before WM_QUIT is fetched, so the handle is checked
                // before it is used for keyboard handling.
                if (IsWindow(dialog) && IsDialogMessageW(dialog, &message))
                    continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            result = static_cast<int>(message.wParam);
        }
        // The library supplied the template and is released only after the dialog is done.
        FreeLibrary(resources);
        return result;
    } catch (...) {
        return 2;
    }
}
