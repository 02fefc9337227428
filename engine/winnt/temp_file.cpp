/*
 * Gives a file a unique name in a directory with enough room, and moves it to another when its
 * disk runs low or a write falls short. Construction and writing both lead to GetTempFile, which
 * creates a file when the object has no name yet and copies the present one when it has. The
 * low-space threshold is shared by all objects: 0 means not yet set, and 1 means that the search
 * for room has been given up once. Each object also keeps its own estimate of free space and the
 * size of the write in hand.
 */
#include "inc/temp_file.h"

#include <string>

#include "common/c32/csdisk.h"
#include "common/c32/csosinfo.h"
#include "engine/winnt/temp_dirs.h"
#include "platform/win/system_time.h"
#include "platform/win/wide_string.h"

DWORD TempFile::dwLowSpaceThreshold = 0;

namespace {

constexpr DWORD kNameTries = 1000;
constexpr DWORD kNameSpace = 100000;
// A backslash or slash, five digits, ".TMP" and three prefix characters fit in 14.
constexpr DWORD kNameChars = 14;

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

bool Exists(const std::u16string& path)
{
    const CSFile probe(CSFileOpenNamed | CSFileOpenExisting, nullptr, path.c_str());
    return probe.GetFileHandle() >= 0;
}

// "dir/PPPnnnnn.TMP" with the prefix cut to three characters and the number taken
// from the tick count.
std::u16string Candidate(std::u16string_view directory, std::u16string_view prefix, DWORD attempt)
{
    std::u16string name(directory);
    if (!name.empty() && !IsSeparator(name.back()))
        name += u'/';
    name += prefix.substr(0, 3);
    std::u16string digits;
    // The last five decimal digits, most significant first and padded with zeros: tick 1234567
    // with attempt 0 and prefix "spf" gives "spf34567.TMP". After 99999 the number wraps to 00000.
    for (DWORD n = (GetTickCount() + attempt) % kNameSpace, i = 0; i < 5; ++i, n /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    return name + digits + u".TMP";
}

// Gives `claim` free names until it creates one; a name that exists is a clash and the next
// number is tried, any other failure ends the search.
template <class Claim>
bool ClaimUniqueName(std::u16string_view directory, std::u16string_view prefix, Claim claim)
{
    for (DWORD attempt = 0; attempt < kNameTries; ++attempt) {
        const std::u16string name = Candidate(directory, prefix, attempt);
        if (claim(name))
            return true;
        // After a failed claim, an existing file means a name clash. If there is none, the
        // directory itself is at fault and further numbers would not help.
        if (!Exists(name))
            return false;
    }
    return false;
}

// A moved file keeps the first three characters of its present name, so "/tmp/spf34567.TMP" gives
// "spf". A name without a separator gives "CPY".
std::u16string CurrentPrefix(LPCWSTR name)
{
    const std::u16string_view path = qx::View(name);
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? std::u16string(u"CPY") : std::u16string(path.substr(cut + 1, 3));
}

} // namespace

void TempFile::InitThreshold()
{
    dwLowSpaceThreshold = kDefaultThreshold;
}

TempFile::TempFile() : TempFile(kTempFileCreateMode | kTempFileDefaultChain, nullptr, nullptr, nullptr) {}

TempFile::TempFile(WORD mode, LPCWSTR prefix, LPCWSTR directory, LPCWSTR name) : CSFile(mode, directory, name)
{
    if (dwLowSpaceThreshold == 0)
        InitThreshold();
    // The low four bits choose how a place is found; other modes leave the file as the base
    // constructor made it.
    switch (mode & 0xF) {
    case kTempFileDefaultChain:
        GetTempFile(nullptr, prefix);
        break;
    case kTempFileGivenDirectory:
        GetTempFile(directory, prefix);
        break;
    case kTempFileLargestDisk: {
        // TEMP may not exist under that root; GetTempFile creates it before trying it.
        const std::u16string temp = qx::engine::LargestDiskRoot() + u"TEMP";
        GetTempFile(temp.c_str(), prefix);
        break;
    }
    default:
        break;
    }
}

TempFile::TempFile(CSFile& file) : CSFile(file)
{
    if (dwLowSpaceThreshold == 0)
        InitThreshold();
    dwKnownFree = qx::engine::FreeBytes(GetFileName());
}

BOOL TempFile::TryCreateTempFileInPath(LPCWSTR directory, LPCWSTR prefix)
{
    const DWORD free = qx::engine::FreeBytes(directory);
    if (free < dwLowSpaceThreshold)
        return FALSE;
    const std::u16string_view dir = qx::View(directory);
    // Separator, prefix, digits and extension take 1 + 3 + 5 + 4 = 13 characters, which leaves one
    // for the terminator.
    if (!ReallocFileName(static_cast<DWORD>(dir.size()) + kNameChars))
        return FALSE;
    const bool made = ClaimUniqueName(dir, qx::View(prefix), [this](const std::u16string& name) {
        // CreateTheFile takes no name and works from the object's own buffer, so each candidate
        // has to be copied there first.
        qx::CopyBounded(GetFileName(), name.size() + 1, name);
        return CreateTheFile() != FALSE;
    });
    if (!made) {
        // Never keep the name of a file this object did not create.
        GetFileName()[0] = u'\0';
        return FALSE;
    }
    dwKnownFree = free;
    return TRUE;
}

BOOL TempFile::TryCopyTempFileToPath(LPCWSTR directory)
{
    const DWORD free = qx::engine::FreeBytes(directory);
    // The new place must take the write in hand and still keep the threshold free. The first test
    // has to come first, because the unsigned subtraction would wrap when the write is larger than
    // the free space.
    if (free < dwPendingWrite || free - dwPendingWrite < dwLowSpaceThreshold)
        return FALSE;
    const std::u16string prefix = CurrentPrefix(GetFileName());
    const bool moved = ClaimUniqueName(qx::View(directory), prefix,
                                       [this](const std::u16string& name) { return CopyTheFile(name.c_str()) != FALSE; });
    if (!moved)
        return FALSE;
    dwKnownFree = free;
    return TRUE;
}

BOOL TempFile::TryInPath(LPCWSTR directory, LPCWSTR prefix, bool migrating)
{
    return migrating ? TryCopyTempFileToPath(directory) : TryCreateTempFileInPath(directory, prefix);
}

// The last resort: the user names a directory with room, or gives up; then any directory
// with a byte free will do from now on.
BOOL TempFile::AskForDirectory(LPCWSTR prefix, bool migrating)
{
    uint64_t needed = dwLowSpaceThreshold;
    // A move also needs room for what is already in the file, judged by its current position, and
    // for the pending write. The sum is kept in 64 bits so that it cannot wrap.
    if (migrating) {
        const LONG position = SetPointer(0, 1);
        needed += uint64_t{position > 0 ? static_cast<DWORD>(position) : 0u} + dwPendingWrite;
    }
    for (;;) {
        // On Terminal Server no dialog is shown and the answer counts as giving up. Elsewhere the
        // user is asked again as long as the directory they stored does not work out.
        const int answer = CSIsVersionNTTerminalServer()
                               ? 2
                               : qx::engine::AskForSpoolDirectory(static_cast<DWORD>(needed / 1024), GetFileName());
        if (answer != 1)
            break;
        const std::u16string chosen = qx::engine::AlternateSpoolDirectory();
        if (!chosen.empty() && TryInPath(chosen.c_str(), prefix, migrating))
            return TRUE;
    }
    // This lowers the limit for every temporary file, not just this one, and sends later searches
    // that fail to the largest disk instead of the dialog.
    dwLowSpaceThreshold = 1;
    return FALSE;
}

BOOL TempFile::GetTempFile(LPCWSTR directory, LPCWSTR prefix)
{
    const LPCWSTR name = GetFileName();
    // A name already in the object means there is a file to move; an empty one means a file has to
    // be created.
    const bool migrating = name != nullptr && *name != u'\0';
    if (prefix == nullptr)
        prefix = u"KV~";
    if (directory != nullptr && *directory != u'\0') {
        qx::engine::EnsureDirectory(directory);
        if (TryInPath(directory, prefix, migrating))
            return TRUE;
    }
    for (const std::u16string& candidate : qx::engine::TempDirectoryChain()) {
        if (TryInPath(candidate.c_str(), prefix, migrating))
            return TRUE;
    }
    // Reached when the search was given up earlier. The largest disk is the last choice, and once
    // it works it is stored as the alternate directory, so later searches find it in the chain.
    if (dwLowSpaceThreshold < 2) {
        const std::u16string root = qx::engine::LargestDiskRoot();
        if (root.empty() || !TryInPath(root.c_str(), prefix, migrating))
            return FALSE;
        qx::engine::StoreAlternateSpoolDirectory(root);
        return TRUE;
    }
    if (AskForDirectory(prefix, migrating))
        return TRUE;
    if (migrating)
        return FALSE;
    // The name must be empty, or the second pass would take the object for one with a file to
    // move. That pass is the last, because the threshold is now 1 and the branch above returns
    // either way.
    if (LPWSTR buffer = GetFileName())
        buffer[0] = u'\0';
    return GetTempFile(directory, prefix);
}

DWORD TempFile::WriteTheFile(LPCVOID data, DWORD size)
{
    // Set before any search for room, since both the copy and the dialog's figure count it.
    dwPendingWrite = size;
    // The kept estimate spares a disk query on most writes with ample room. Only when it looks too
    // low is the disk asked, and only if the fresh figure is also too low is the file moved.
    if (dwKnownFree < size || dwKnownFree - size < dwLowSpaceThreshold) {
        dwKnownFree = qx::engine::FreeBytes(GetFileName());
        if (dwKnownFree < size || dwKnownFree - size < dwLowSpaceThreshold)
            GetTempFile(nullptr, nullptr);
    }
    // Noted after a possible move, so a failed write can be repeated from the same offset. The
    // repeat happens once, and its count is what the caller gets.
    const LONG saved = SetPointer(0, 1);
    DWORD written = CSFile::WriteTheFile(data, size);
    if (written != size && saved >= 0) {
        // Start again where this write began, in the file's new place.
        SetPointer(saved, 0);
        GetTempFile(nullptr, nullptr);
        SetPointer(saved, 0);
        written = CSFile::WriteTheFile(data, size);
    }
    dwPendingWrite = 0;
    // The estimate stops at 0 and does not wrap, so the next write that carries data measures the
    // disk again.
    dwKnownFree = dwKnownFree > size ? dwKnownFree - size : 0;
    return written;
}
