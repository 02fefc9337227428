#pragma once
// Fixtures of the user-interface tests: printers of both models installed with the real
// driver modules of the build, the user's country, and job records to start from.
#include <array>
#include <string>
#include <vector>

#include "inc/privdevmode.h"

namespace qx::driverui::test {

inline constexpr char16_t kQx7Model[] = u"KV QX7 Series Printer";
inline constexpr char16_t kQx5Model[] = u"KV QX5 Printer";
inline constexpr char16_t kQx7Printer[] = u"UI QX7";
inline constexpr char16_t kQx5Printer[] = u"UI QX5";

// Installs the model's driver from the build's driver directory (QELTAGUI as its
// user-interface module) and adds the printer, which runs its printer event.
void InstallPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port = u"LPT1:");

// The user's country code as the Control Panel keeps it; 0 removes it.
void SetCountry(int code);

// The printer's stored DEVMODE (level 2), empty when it has none.
std::basic_string<BYTE> StoredDevmode(std::u16string_view printer);
// Replaces the printer's stored DEVMODE with `bytes`.
void StoreDevmode(std::u16string_view printer, const void* bytes, size_t size);
// Writes `bytes` as the printer's stored DEVMODE straight into the machine database, the way a
// damaged store or another version might hold it: the sizes inside need not match the length.
void StoreDevmodeBlob(std::u16string_view printer, std::vector<BYTE> bytes);

// A record of the driver defaults for the printer.
PRIVDEVMODE Defaults(std::u16string_view printer);

// Character `index` of the text field at `offset` (text fields sit unaligned: read as bytes).
char16_t TextChar(const PRIVDEVMODE& record, size_t offset, size_t index);
void SetTextChar(PRIVDEVMODE& record, size_t offset, size_t index, char16_t c);

// Bytes of a record, for comparisons that show the first differing offset.
std::array<BYTE, kJobRecordSize> BytesOf(const PRIVDEVMODE& record);

} // namespace qx::driverui::test
