// The machine's last internal error, and the message an engine error shows the user.
#include "inc/jvx_error.h"

#include <string>

#include "capdb/error_messages.h"
#include "common/c32/csperprinter.h"
#include "common/c32/percis.h"
#include "inc/monitor.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

namespace {

// Keeps the last internal error in the per-machine store and turns an engine error code into a
// message for the user. JvxLogInternalError writes the code, the line and the bare file name.
// JvxHandleError reads line and file back, maps the code to a message code and passes that to the
// monitor services with strings taken from the printer. Both return 0 whatever happens inside, so
// a caller cannot tell from the result whether anything was stored or displayed.
constexpr WCHAR kGlobalReturn[] = u"ErrorGlobalReturn";
constexpr WCHAR kLineNumber[] = u"ErrorLineNumber";
constexpr WCHAR kSourceFile[] = u"ErrorSourceFile";
constexpr WCHAR kUnknownSource[] = u"unknown";
constexpr WCHAR kContextPrefix[] = u"JVXERROR-";
constexpr DWORD kPrinterStringLength = 257;
constexpr DWORD kSourceFileLength = MAX_PATH;

std::u16string FileNameOf(std::u16string_view path)
{
    // The colon counts as a separator too, so both C:\src\a.cpp and C:a.cpp give a.cpp; a path
    // without any separator is returned whole.
    const size_t separator = path.find_last_of(u"/:\\");
    return std::u16string(separator == std::u16string_view::npos ? path : path.substr(separator + 1));
}

// Reads the last error back (storing the defaults when absent), as a report starts.
void TouchLastError()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    if (error != PerPrinterOK)
        return;
    WCHAR sourceFile[kSourceFileLength] = {};
    store.RetrieveOrStoreWord(kLineNumber, 0);
    store.RetrieveOrStoreStr(kSourceFile, sourceFile, kSourceFileLength, kUnknownSource);
}

std::u16string PrinterString(const CSPerPrinter* printer, DWORD item)
{
    if (printer == nullptr)
        return {};
    WCHAR text[kPrinterStringLength] = {};
    printer->GetStr(item, text, kPrinterStringLength);
    return text;
}

} // namespace

extern "C" int32_t JvxLogInternalError(int32_t code, const WCHAR* sourcePath, int32_t line)
{
    return qx::CatchToLastError(0, [&] {
        const std::u16string file = FileNameOf(qx::View(sourcePath));
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        if (error != PerPrinterOK)
            return 0;
        store.StoreDWord(kGlobalReturn, static_cast<DWORD>(code));
        // The line is stored as a word, so a number above 65535 keeps just its low 16 bits.
        store.StoreWord(kLineNumber, static_cast<WORD>(line));
        store.StoreStr(kSourceFile, file.c_str());
        return 0;
    });
}

extern "C" int32_t JvxHandleError(int32_t code, CSPerPrinter* printer)
{
    return qx::CatchToLastError(0, [&] {
        TouchLastError();
        const std::optional<DWORD> messageCode = qx::capdb::MessageCodeOf(code);
        if (!messageCode)
            return 0;
        const std::u16string caption = PrinterString(printer, CSPerPrinterFriendlyName);
        const std::u16string eventSource = PrinterString(printer, CSPerPrinterDriverName);
        // Without a printer the name is the bare prefix, and the empty event source makes
        // MonDoError skip the event log.
        const std::u16string contextName = kContextPrefix + PrinterString(printer, CSPerPrinterPortName);
        void* context = Monitor::MonUseMonitor(contextName.c_str());
        if (context == nullptr)
            return 0;
        // The context stays referenced during the report and must be freed once for the use above.
        Monitor::MonDoError(*messageCode, caption.c_str(), eventSource.c_str(), nullptr);
        Monitor::MonFreeMonitor(context);
        return 0;
    });
}
