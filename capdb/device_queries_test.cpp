// The device record's blocks, the names, the escape snippets and the small tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capdb/capdb_test_support.h"

namespace qx::capdb::test {
namespace {

// Exercises the capability queries through Capabilities, which opens a model by name. The plain
// tests compare the answers with the values in the model data; those with a ReplacedTables first
// edit a stored record and then open the model, to reach cases the stock data does not hold. Most
// queries return 0 for success and an error such as kMissing otherwise, but the Load functions of
// the small tables return 1 for success and 0 for failure.
TEST(DeviceRecordTest, BlocksOfTheDeviceRecord)
{
    Capabilities qx5(kQx5Model);
    BASICINFO basic{};
    ASSERT_EQ(qx5->GetBasicInfo(&basic), 0);
    // The unary plus passes a promoted copy, so the macro takes no reference to a record field
    // that may be unaligned.
    EXPECT_EQ(+basic.sBasicWord1, 2);
    EXPECT_EQ(+basic.dwDeviceKind, 4u);
    EXPECT_EQ(+basic.dwBlock2[0], 77u);
    DEFAULTS defaults{};
    ASSERT_EQ(qx5->GetDefaults(&defaults), 0);
    EXPECT_EQ(+defaults.dwPrintModeSelector, 20u);
    DataCommPathData path{};
    ASSERT_EQ(qx5->GetDataCommPathData(&path), 0);
    EXPECT_EQ(+path.dwWord1, 2616u);
    EXPECT_EQ(+path.dwWord2, 1u);
    WORD word = 0;
    ASSERT_EQ(qx5->GetCooldotIndex(&word), 0);
    EXPECT_EQ(word, 20);
    ASSERT_EQ(qx5->GetDropVolumeID(&word), 0);
    EXPECT_EQ(word, 1);
    EXPECT_EQ(qx5->IsGrayCodeSupported(), 1);
    EXPECT_EQ(qx5->IsKVADevice(), 0);
    Version version{};
    ASSERT_EQ(qx5->GetVPCVersion(&version), 0);
    EXPECT_EQ(+version.dwVersion, 15u);
    // A null output pointer must give kMissing from each of these queries.
    for (LONG status : {qx5->GetBasicInfo(nullptr), qx5->GetDefaults(nullptr), qx5->GetDataCommPathData(nullptr),
                        qx5->GetCooldotIndex(nullptr), qx5->GetDropVolumeID(nullptr), qx5->GetVPCVersion(nullptr),
                        qx5->GetLinkInfo(nullptr), qx5->GetUISettings(nullptr), qx5->GetUIFlags(nullptr),
                        qx5->GetDeviceSettingFlags(nullptr), qx5->GetEncapsulatorData(nullptr)})
        EXPECT_EQ(status, kMissing);
}

// Bytes the query does not own must come back as the caller left them. The fill value 0x5A shows a
// stray write of zero, which a zeroed buffer would hide.
TEST(DeviceRecordTest, EncapsulatorDataLeavesItsUntouchedBytes)
{
    Capabilities qx5(kQx5Model);
    EncapsulatorData data{};
    std::fill(std::begin(data.untouched), std::end(data.untouched), 0x5A);
    ASSERT_EQ(qx5->GetEncapsulatorData(&data), 0);
    EXPECT_EQ(+data.dwCapsA, 8u);
    EXPECT_EQ(+data.dwWord2, 2u);
    EXPECT_EQ(+data.dwCompressionCaps, 0x17u);
    EXPECT_EQ(+data.dwCommandCaps, 0x35u);
    EXPECT_EQ(+data.dwDeviceFlags, 0x041C0632u);
    EXPECT_EQ(+data.dwWord6, 15u);
    EXPECT_EQ(+data.dwEncapsulatorKind, 1u);
    for (BYTE untouched : data.untouched)
        EXPECT_EQ(untouched, 0x5A);
}

// The stock flags 0x040C0632 become 0x050C0632, and that one bit turns the answer from 0 to 1.
TEST(DeviceRecordTest, KVADeviceIsBit24OfTheDeviceFlags)
{
    ReplacedTables tables;
    tables.EditRow<DEVICEINFO>(kQx7Base + kCapSubDeviceInfo, 0,
                               [](DEVICEINFO& device) { device.dwDeviceFlags |= 0x01000000; });
    Capabilities qx7(kQx7Model);
    EXPECT_EQ(qx7->IsKVADevice(), 1);
}

TEST(DeviceRecordTest, UISettingsAndLinks)
{
    Capabilities qx7(kQx7Model);
    UISETTINGS ui{};
    ASSERT_EQ(qx7->GetUISettings(&ui), 0);
    EXPECT_EQ(+ui.wPageTemplates[0], 3300);
    EXPECT_EQ(+ui.wDialogTemplate, 4101);
    DWORD flags = 0;
    ASSERT_EQ(qx7->GetUIFlags(&flags), 0);
    EXPECT_EQ(flags, 0x006FF1D1u);
    ASSERT_EQ(qx7->GetDeviceSettingFlags(&flags), 0);
    EXPECT_EQ(flags, 0xC000C000u);
    LINKINFO links{};
    ASSERT_EQ(qx7->GetLinkInfo(&links), 0);
    WCHAR helpFile[40] = {};
    // Copies 40 characters out of the record into an aligned local array before reading them as a
    // string.
    std::memcpy(helpFile, links.szHelpFile, sizeof(helpFile));
    EXPECT_EQ(std::u16string(helpFile), u"QELTADRV.HLP");
}

TEST(DeviceRecordTest, NamesAreCutToTheCallersBuffer)
{
    const Capabilities qx7(kQx7Model, u"Office Printer", u"LPT1:");
    WCHAR buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The length counts the terminator: 5 leaves room for the four characters of "Offi" and a
    // zero, and buffer[5] keeps its mark.
    ASSERT_EQ(qx7->GetFriendlyName(buffer, 5), 0);
    EXPECT_EQ(std::u16string(buffer), u"Offi");
    EXPECT_EQ(buffer[5], u'#');
    WCHAR model[64] = {};
    ASSERT_EQ(qx7->GetRealName(model, 64), 0);
    EXPECT_EQ(std::u16string(model), kQx7Model);
    EXPECT_EQ(qx7->GetRealName(buffer, 0), kMissing);
    EXPECT_EQ(qx7->GetFriendlyName(nullptr, 8), kMissing);
    // The refused call with length 0 wrote nothing, so the first letter of the earlier name is
    // still there.
    EXPECT_EQ(buffer[0], u'O');
}

// The caller offers 400 characters and the name has 300, yet 256 come back: here the limit is the
// stored field, not the buffer.
TEST(DeviceRecordTest, LongNamesAreCutToTheirFields)
{
    const std::u16string longName(300, u'n');
    const Capabilities qx7(kQx7Model, longName, u"LPT1:");
    std::vector<WCHAR> buffer(400, u'#');
    ASSERT_EQ(qx7->GetFriendlyName(buffer.data(), 400), 0);
    EXPECT_EQ(std::u16string(buffer.data()), longName.substr(0, 256));
}

TEST(DeviceRecordTest, VideoRowsEndAtAZeroId)
{
    ReplacedTables tables;
    tables.EditRow<DEVICEINFO>(kQx7Base + kCapSubDeviceInfo, 0, [](DEVICEINFO& device) {
        const char16_t name[] = u"Monitor-12345678";
        // Copies exactly as many bytes as the field holds, so a shorter field is left without a
        // terminator.
        std::memcpy(device.video[0].szName, name, sizeof(device.video[0].szName));
        device.video[0].dwId = 7;
        device.video[2].dwId = 9; // behind the zero id of row 1
    });
    Capabilities qx7(kQx7Model);
    WCHAR name[14];
    ASSERT_EQ(qx7->FindVideo(7, name), 0);
    // Thirteen characters and the terminator fill the 14 places of name.
    EXPECT_EQ(std::u16string(name), u"Monitor-12345");
    EXPECT_EQ(qx7->FindVideo(9, name), kNotFound);
    // A failed search still writes to the buffer: it leaves an empty name, not the one found
    // before.
    EXPECT_EQ(name[0], u'\0');
}

// Cuts one row out of the blob by offset and length. Building the string from iterators keeps zero
// bytes inside a snippet.
std::string Snippet(const std::vector<EscapeEntry>& table, const std::vector<BYTE>& blob, size_t row)
{
    return std::string(blob.begin() + table[row].wOffset, blob.begin() + table[row].wOffset + table[row].wLength);
}

// The QX7 has eight more filled rows than the QX5, and those rows account for the 81 bytes between
// 428 and 509.
TEST(EscapeTest, SnippetsOfBothModels)
{
    struct Case {
        const char16_t* model;
        WORD blobSize;
        size_t filledRows;
    };
    for (const Case& c : {Case{kQx7Model, 509, 69}, Case{kQx5Model, 428, 61}}) {
        Capabilities capabilities(c.model);
        WORD size = 0;
        ASSERT_EQ(capabilities->GetEscapeSize(&size), 0);
        ASSERT_EQ(size, c.blobSize);
        std::vector<EscapeEntry> table(kEscapeRowCount);
        std::vector<BYTE> blob(size);
        ASSERT_EQ(capabilities->FillEscapeInfo(table.data(), blob.data()), 0);
        EXPECT_EQ(Snippet(table, blob, 1), "\033%-12345X");
        EXPECT_EQ(Snippet(table, blob, 77), "\033*r1A");
        // The explicit length 6 keeps the trailing zero, which belongs to this snippet.
        EXPECT_EQ(Snippet(table, blob, 53), std::string("\033&l2M\0", 6));
        size_t filled = 0;
        WORD next = size;
        // Walks backwards from the end of the blob, so each filled row must end exactly where the
        // next one starts. That rules out gaps and overlaps. Rows 54 to 73, for example, are empty
        // and share the offset of row 74.
        for (size_t row = kEscapeRowCount; row-- > 0;) {
            // Offsets run on: an empty row shares the offset of the next filled one.
            if (table[row].wLength == 0) {
                EXPECT_EQ(+table[row].wOffset, next) << "row " << row;
            } else {
                EXPECT_EQ(+table[row].wOffset + table[row].wLength, next) << "row " << row;
                ++filled;
            }
            next = table[row].wOffset;
        }
        EXPECT_EQ(filled, c.filledRows);
    }
}

TEST(EscapeTest, ASnippetBeyondTheBlobIsRefused)
{
    ReplacedTables tables;
    // Row 111 is empty and its offset is the blob's end, 509. A length of 1 makes it end at 510,
    // one byte too far.
    tables.EditRow<EscapeEntry>(kQx7Base + kCapSubEscapeTable, 111, [](EscapeEntry& entry) { entry.wLength = 1; });
    Capabilities qx7(kQx7Model);
    std::vector<EscapeEntry> table(kEscapeRowCount);
    std::vector<BYTE> blob(509);
    EXPECT_EQ(qx7->FillEscapeInfo(table.data(), blob.data()), kLoadFailed);
    EXPECT_EQ(qx7->FillEscapeInfo(nullptr, blob.data()), kMissing);
}

// The table's bytes and the header are changed together, so they agree with each other and only
// the row count is wrong. The caller's array has kEscapeRowCount rows, so another count cannot be
// accepted.
TEST(EscapeTest, AnEscapeTableOfAnotherRowCountIsRefused)
{
    ReplacedTables tables;
    tables.Bytes(kQx7Base + kCapSubEscapeTable).resize(113 * sizeof(EscapeEntry));
    tables.EditRow<CAPHEADER>(kQx7Base + kCapSubHeader, 0, [](CAPHEADER& header) {
        header.escapeTable = {113, 113 * sizeof(EscapeEntry)};
    });
    Capabilities qx7(kQx7Model);
    std::vector<EscapeEntry> table(kEscapeRowCount);
    std::vector<BYTE> blob(509);
    EXPECT_EQ(qx7->FillEscapeInfo(table.data(), blob.data()), kLoadFailed);
}

TEST(SmallTablesTest, HiddenMenuAndTrays)
{
    Capabilities qx7(kQx7Model);
    // Nine rows of 84 bytes.
    ASSERT_EQ(qx7->GetHackerMenuInfoByteSize(), 756);
    std::vector<BYTE> menu(756);
    ASSERT_EQ(qx7->LoadHackerMenuInfo(menu.data(), 756), 1);
    HACKERMENUENTRY row{};
    std::memcpy(&row, menu.data() + 6 * sizeof(row), sizeof(row));
    EXPECT_EQ(+row.wStringId, 1305);
    EXPECT_EQ(+row.bWin9x, 0xFF);
    EXPECT_EQ(+row.bWinNT, 0x01);
    ASSERT_EQ(qx7->GetTrayInfo_PaperType_ByteSize(), 3);
    BYTE tray[3] = {};
    ASSERT_EQ(qx7->LoadTrayInfo_PaperType(tray, 3), 1);
    // The row is packed into three bytes, a little-endian word and a flag byte: 0x00, 0x0C, 0x10.
    EXPECT_EQ(tray[0] | tray[1] << 8, 0x0C00);
    EXPECT_EQ(tray[2], 0x10);
    EXPECT_EQ(qx7->LoadTrayInfo_PaperType(nullptr, 3), 0);
}

TEST(SmallTablesTest, BinaryResources)
{
    Capabilities qx7(kQx7Model);
    // The size is unsigned, so this error value is -4 seen as a DWORD.
    EXPECT_EQ(qx7->GetBinaryResourceSize(0), 0xFFFFFFFCu);
    EXPECT_EQ(qx7->GetBinaryResourceSize(12), 0u);
    EXPECT_EQ(qx7->LoadBinaryResource(0, 48), nullptr);
    EXPECT_EQ(qx7->LoadBinaryResource(kQx7Base + kCapSubHeader, 0), nullptr);
    // The size asked for has to cover the header: 47 bytes are refused, 48 give a pointer.
    EXPECT_EQ(qx7->LoadBinaryResource(kQx7Base + kCapSubHeader, 47), nullptr);
    const auto* header = static_cast<const BYTE*>(qx7->LoadBinaryResource(kQx7Base + kCapSubHeader, 48));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header[0], 15);
}

} // namespace
} // namespace qx::capdb::test
