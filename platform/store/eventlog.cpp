/*
 * Stores each reported event as one row of the event_log table and reads the rows back as records.
 * A source handle stands for a name held in this process, so registering and deregistering write
 * nothing to the database. A report has its arguments checked and its handle looked up before
 * StoreEvent opens the write transaction, so a refused call costs no lock. The insertion strings
 * travel as one blob beside their count, so PackStrings and UnpackStrings have to agree on the
 * layout.
 */
#include "platform/store/eventlog.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/store/database.h"
#include "platform/win/code_page.h"
#include "platform/win/handle_table.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

using namespace qx::store;

namespace {

struct EventSource final : qx::HandleObject {
    static constexpr qx::HandleKind kKind = qx::HandleKind::EventSource;
    explicit EventSource(std::u16string_view name) : name(name) {}
    qx::HandleKind Kind() const override { return kKind; }

    const std::u16string name;
};

// The insertion strings, each with its terminating zero, as UTF-16 bytes.
std::vector<BYTE> PackStrings(LPCWSTR* strings, WORD count)
{
    // Two strings "Paper jam" and "" give (9 + 1) * 2 + (0 + 1) * 2 = 22 bytes.
    std::vector<BYTE> bytes;
    for (WORD i = 0; i < count; ++i) {
        std::u16string_view text = qx::View(strings[i]);
        size_t at = bytes.size();
        // The zero fill supplies the terminator, so the copy below moves just the characters.
        bytes.resize(at + (text.size() + 1) * sizeof(char16_t), 0);
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty())
            std::memcpy(bytes.data() + at, text.data(), text.size() * sizeof(char16_t));
    }
    return bytes;
}

// Stops at `count` strings or at the end of the blob, whichever comes first, so a count larger
// than the blob holds cannot make it read past the end.
std::vector<std::u16string> UnpackStrings(const std::vector<BYTE>& bytes, int64_t count)
{
    std::u16string all(bytes.size() / sizeof(char16_t), u'\0');
    if (!all.empty())
        std::memcpy(all.data(), bytes.data(), all.size() * sizeof(char16_t));
    std::vector<std::u16string> strings;
    for (size_t start = 0; static_cast<int64_t>(strings.size()) < count && start < all.size();) {
        size_t end = all.find(u'\0', start);
        // A last string without its terminator runs to the end of the blob; `start` then passes
        // the end and the loop stops.
        if (end == std::u16string::npos)
            end = all.size();
        strings.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
    return strings;
}

// Gives FALSE so that a BOOL function can set the error and return in one expression; a function
// returning a handle has to return null itself.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The strings are packed before the transaction begins, which keeps that work out of the time the
// write lock is held. Running out of memory there throws to ReportEventW.
LONG StoreEvent(const EventSource& source, WORD type, WORD category, DWORD eventId, WORD stringCount,
                LPCWSTR* strings, DWORD dataSize, LPVOID data)
{
    std::vector<BYTE> packed = PackStrings(strings, stringCount);
    std::span<const BYTE> raw(static_cast<const BYTE*>(data), data ? dataSize : 0);
    return db::Run(db::Mode::Write, [&](db::Session& session) -> LONG {
        // The converted name is a temporary that lives to the end of this full expression, so Run
        // has to stay in the same chain as the Bind calls.
        session
            .Prepare("INSERT INTO event_log (time, source, type, category, event_id, string_count, strings, data) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .Bind(1, db::Now())
            .Bind(2, qx::Utf16ToUtf8Lossless(source.name))
            .Bind(3, type)
            .Bind(4, category)
            .Bind(5, eventId)
            .Bind(6, stringCount)
            .BindBlob(7, packed)
            .BindBlob(8, raw)
            .Run();
        return ERROR_SUCCESS;
    });
}

// A null array is accepted when the count is zero; otherwise one null entry is enough to refuse
// the whole report.
bool StringsPresent(LPCWSTR* strings, WORD count)
{
    if (count == 0)
        return true;
    if (!strings)
        return false;
    for (WORD i = 0; i < count; ++i) {
        if (!strings[i])
            return false;
    }
    return true;
}

} // namespace

// A server name that is not empty is refused, even if it names this machine. The source keeps its
// own copy of the name, so the caller's buffer may go afterwards.
extern "C" HANDLE RegisterEventSourceW(LPCWSTR lpUNCServerName, LPCWSTR lpSourceName)
{
    if (!qx::View(lpUNCServerName).empty() || qx::View(lpSourceName).empty()) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return qx::HandleTable::Instance().Insert(std::make_shared<EventSource>(lpSourceName));
    } catch (const std::bad_alloc&) {
        Fail(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// The arguments are checked before the handle, so a call with both wrong reports
// ERROR_INVALID_PARAMETER. The user's SID is accepted and ignored.
extern "C" BOOL ReportEventW(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID, WORD wNumStrings,
                             DWORD dwDataSize, LPCWSTR* lpStrings, LPVOID lpRawData)
{
    if (!StringsPresent(lpStrings, wNumStrings) || (dwDataSize != 0 && !lpRawData))
        return Fail(ERROR_INVALID_PARAMETER);
    // No exception may leave through the C interface, so each becomes a last error here.
    try {
        auto source = qx::HandleTable::Instance().Find<EventSource>(hEventLog);
        if (!source)
            return Fail(ERROR_INVALID_HANDLE);
        LONG status = StoreEvent(*source, wType, wCategory, dwEventID, wNumStrings, lpStrings, dwDataSize, lpRawData);
        return status == ERROR_SUCCESS ? TRUE : Fail(status);
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        return Fail(ERROR_REGISTRY_IO_FAILED);
    }
}

extern "C" BOOL DeregisterEventSource(HANDLE hEventLog)
{
    return qx::HandleTable::Instance().Remove<EventSource>(hEventLog) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

namespace qx::store {

// Sorts by id because reports made within the same second share a time stamp.
std::vector<EventRecord> ReadEventLog()
{
    std::vector<EventRecord> records;
    LONG status = db::Run(db::Mode::Read, [&](db::Session& session) -> LONG {
        auto rows = session.Prepare(
            "SELECT time, source, type, category, event_id, string_count, strings, data FROM event_log ORDER BY id");
        while (rows.Step()) {
            records.push_back({rows.Int(0), qx::Utf8ToUtf16Lossless(rows.Text(1)), static_cast<WORD>(rows.Int(2)),
                               static_cast<WORD>(rows.Int(3)), static_cast<DWORD>(rows.Int(4)),
                               UnpackStrings(rows.Blob(6), rows.Int(5)), rows.Blob(7)});
        }
        return ERROR_SUCCESS;
    });
    // A failure part way through leaves some records already collected; they are dropped so that
    // the caller does not take a partial log for a whole one.
    if (status != ERROR_SUCCESS)
        records.clear();
    return records;
}

} // namespace qx::store
