/*
 * Builds the usage-data line of a job. The application name is taken from the device mode,
 * upper-cased and reduced to a CRC-16, which is joined with the job's own CRC and with bytes for
 * the layout and the system. Two per-machine switches are read here, one for sending the line and
 * one for also saving the name and its CRC in a log.
 */
#include "engine/encap/pjl_usage.h"

#include <cstdio>
#include <cstring>

#include "common/c32/csosinfo.h"
#include "common/c32/csperprinter.h"
#include "common/c32/csprinterpath.h"
#include "common/c32/percis.h"
#include "engine/dc_devmode.h"
#include "engine/encap/pjl_clock.h"
#include "engine/encap/pjl_text.h"
#include "engine/encap/pjl_usage_applog.h"
#include "inc/crc16.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

namespace qx::encap {
namespace {

constexpr size_t kAppNameChars = 31;
constexpr size_t kRowTextLimit = 79;

std::string UpperApplicationName(const DeviceContext& dc)
{
    // One character more than is copied, all zero, so a name that fills all 31 characters still
    // ends in a zero.
    std::u16string name(kAppNameChars + 1, u'\0');
    std::memcpy(name.data(), dc.abDevmode + (engine::kDmAppModule - kDevmodeCopyFirst),
                kAppNameChars * sizeof(char16_t));
    // Cuts the name at its first zero, or the padding would count towards the CRC.
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    CharUpperW(name.data());
    return Utf16ToCp1252(name, '?', nullptr);
}

bool SaveAppNameOn()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    // An unreadable setting counts as off here, while UsageDataToPrinterOn treats the same error
    // as on.
    return error == PerPrinterOK && machine.RetrieveOrStoreWord(u"SaveAppNameAndCrc16", 0) != 0;
}

// A failed write is no reason to stop the job.
void SaveAppName(const DeviceContext& dc, const std::string& name, WORD crc)
{
    constexpr DWORD kDirectoryChars = 256;
    WCHAR directory[kDirectoryChars]{};
    const LPCWSTR printer = dc.pPrinter != nullptr ? dc.pPrinter->GetCStr(CSPerPrinterFriendlyName) : nullptr;
    if (printer != nullptr && CSGetPrinterDriverDir(printer, directory, kDirectoryChars)) {
        SaveAppCrc(std::filesystem::path(Utf16ToUtf8(directory)) / "APPLOG.INI", name, crc);
    }
}

} // namespace

std::string SafeAppLogKey(std::string_view upperName)
{
    return SafeJobName(upperName);
}

BYTE UsageLayoutByte(WORD layout, WORD jobFlags, WORD duplex)
{
    // Matches whole values, not bits: a layout of 3 is no case here and goes on to the job flag
    // and then to duplex.
    switch (layout) {
    case 1: case 2: case 64: case 128: return 0x01;
    case 4: return 0x40;
    case 8: case 256: case 512: return 0x04;
    case 16: return 0x02;
    case 32: return 0x10;
    default: break;
    }
    if ((jobFlags & engine::kJobPageFlag) != 0) {
        return 0x20;
    }
    return duplex != 1 ? 0x08 : 0x00;
}

BYTE UsageSystemByte()
{
    switch (CSGetOSVersion()) {
    case CSOSWin9x: return CSIsVersion98() ? 0x02 : 0x01;
    case CSOSWinNT: return CSIsVersionNT5() ? 0x08 : 0x04;
    default: return 0x00;
    }
}

std::string UsageDataLine(std::string_view rowText, WORD jobIdCrc, WORD appCrc, BYTE layout, BYTE system)
{
    // Without a zero byte find returns npos, the largest size_t, so the minimum falls back to the
    // limit of 79.
    const std::string_view text = rowText.substr(0, std::min(rowText.find('\0'), kRowTextLimit));
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, ",%04x,%04x,%02x,%02x,%02x\n", jobIdCrc, appCrc, layout, system, 0x04);
    return std::string(text) + numbers;
}

bool UsageDataToPrinterOn()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    return error != PerPrinterOK || machine.RetrieveOrStoreWord(u"SendUsageDataToPrinter", 1) != 0;
}

std::string JobUsageDataLine(const DeviceContext& dc, std::string_view rowText)
{
    const std::string name = UpperApplicationName(dc);
    const WORD appCrc = qx::UsageCrc16(name);
    // Saving is a side effect whose result is not looked at; the line is the same either way.
    if (SaveAppNameOn()) {
        SaveAppName(dc, name, appCrc);
    }
    const BYTE layout = UsageLayoutByte(engine::Layout(dc), engine::JobFlags(dc), dc.wDuplex);
    return UsageDataLine(rowText, dc.wJobIdCrc, appCrc, layout, UsageSystemByte());
}

} // namespace qx::encap
