/*
 * Exercises the Reg* functions the way a caller does, through handles, buffers and Windows error
 * codes, against a registry that starts empty for each test. The fixture wraps the longer calls:
 * Create yields a handle the test must close, Set and Query move raw bytes, and SubkeyAt and
 * ValueAt read one name by index. Tests usually write through one handle or spelling and read back
 * through another, so they check what was stored and not what a handle remembers.
 */
#include "platform/store/registry.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/machine_root.h"

namespace {

// Copies the code units in memory order and adds no terminator. The length comes from the view, so
// zeros inside the text are kept; callers that want a closing zero must count it in.
std::vector<BYTE> Utf16Bytes(std::u16string_view text)
{
    std::vector<BYTE> bytes(text.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

class RegistryTest : public testing::Test {
protected:
    // A failed create is recorded without stopping the test and gives back null. The caller owns
    // the handle and closes it.
    HKEY Create(HKEY parent, const char16_t* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }

    LONG Set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data)
    {
        return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    }

    // Asks for the size first, then reads into a buffer of exactly that size. When the first call
    // fails, data keeps its old contents.
    LONG Query(HKEY key, const char16_t* name, DWORD& type, std::vector<BYTE>& data)
    {
        DWORD size = 0;
        LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return status;
        // The filler makes bytes that the second call fails to write show up as a mismatch, where
        // zeros could pass for stored data.
        data.assign(size, 0xCC);
        return RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    }

    // On entry the length counts the whole buffer, zero included; on success it is the name's
    // length without the zero. A failure gives an empty string, so pass status where the reason
    // matters.
    std::u16string SubkeyAt(HKEY key, DWORD index, LONG* status = nullptr)
    {
        char16_t name[256];
        DWORD length = 256;
        LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status)
            *status = result;
        return result == ERROR_SUCCESS ? std::u16string(name, length) : std::u16string();
    }

    // Works like SubkeyAt, but on the value names of the key.
    std::u16string ValueAt(HKEY key, DWORD index, LONG* status = nullptr)
    {
        char16_t name[256];
        DWORD length = 256;
        LONG result = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status)
            *status = result;
        return result == ERROR_SUCCESS ? std::u16string(name, length) : std::u16string();
    }

    // Built anew with the fixture for each test, so keys made by one test are not seen by the
    // next.
    qx::test::ScopedMachineRoot root_;
};

struct TypedValue {
    const char* label;
    DWORD type;
    std::vector<BYTE> data;
};

TEST_F(RegistryTest, ValuesComeBackWithTheirTypeAndBytes)
{
    // The explicit lengths keep zeros that a plain literal would lose: "Quality" is 7 characters
    // and 8 with its zero, and the multi-string is 9+1 and 13+1 plus a final zero, 25 in all. The
    // other cases check that no zero is added to a string stored without one, that empty data is
    // accepted, and that an unknown type number is kept as it is.
    const std::vector<TypedValue> cases = {
        {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"string", REG_SZ, Utf16Bytes(std::u16string(u"Quality\0", 8))},
        {"string without zero", REG_SZ, Utf16Bytes(u"QELTAUMD.DLL")},
        {"expandable", REG_EXPAND_SZ, Utf16Bytes(std::u16string(u"%TEMP%\\spool\0", 13))},
        {"multi", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"Tray 1:A4\0Tray 2:Letter\0\0", 25))},
        {"binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x00, 0x7F}},
        {"empty binary", REG_BINARY, {}},
        {"foreign type", 0x1234, {1, 2, 3}},
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Typed");
    for (const TypedValue& value : cases) {
        SCOPED_TRACE(value.label);
        // Widens the label one character at a time, which is right for ASCII labels only.
        std::u16string name(value.label, value.label + std::strlen(value.label));
        ASSERT_EQ(Set(key, name.c_str(), value.type, value.data), ERROR_SUCCESS);
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(Query(key, name.c_str(), type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(data, value.data);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, SmallBufferGivesMoreDataAndTheSizeNeeded)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Test");
    ASSERT_EQ(Set(key, u"Name", REG_BINARY, {1, 2, 3, 4, 5, 6}), ERROR_SUCCESS);

    BYTE buffer[4] = {};
    // Four bytes are offered for a value of six. The call must still report the full size and the
    // type, so that a caller can allocate and try again.
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_BINARY);

    // Without a data buffer the call is a size query, so the zero passed in does not count as a
    // buffer that is too small.
    size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstCase)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\QX\\Ärger");
    ASSERT_EQ(Set(key, u"TreatBlack", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // Differs from the first write in case alone, so it must replace the data, 1 by 2, without
    // adding a second value or changing the stored spelling.
    ASSERT_EQ(Set(key, u"TREATBLACK", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY again = nullptr;
    // The swapped case of Ä and ä checks that matching goes beyond ASCII letters.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\qx\\äRGER", 0, KEY_READ, &again), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(again, u"treatblack", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, (std::vector<BYTE> {2, 0, 0, 0}));
    EXPECT_EQ(ValueAt(again, 0), u"TreatBlack");
    RegCloseKey(again);

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\Qx", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyAt(parent, 0), u"Ärger");
    RegCloseKey(parent);
}

// Both names end in half of a surrogate pair, which has no valid UTF-8 form. A conversion that put
// U+FFFD in place of each would turn them into the same name, and the second write would overwrite
// the first.
TEST_F(RegistryTest, NamesWithUnpairedSurrogatesStayApartAndComeBackUnchanged)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Odd");
    const std::u16string high = {u'x', char16_t(0xD800)};
    const std::u16string low = {u'x', char16_t(0xDC00)};
    ASSERT_EQ(Set(key, high.c_str(), REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, low.c_str(), REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(ValueAt(key, 0), high);
    EXPECT_EQ(ValueAt(key, 1), low);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SubkeysEnumerateByNameAndValuesInWrittenOrder)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Order");
    // Made out of order, so the sorted result below cannot come from the order of creation.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma"})
        RegCloseKey(Create(key, name));
    for (const char16_t* name : {u"zulu", u"Alpha", u"mike"})
        ASSERT_EQ(Set(key, name, REG_DWORD, {0, 0, 0, 0}), ERROR_SUCCESS);
    // Rewriting a value under another case must keep its place at index 0, its first spelling and
    // the count of three.
    ASSERT_EQ(Set(key, u"ZULU", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);

    EXPECT_EQ(SubkeyAt(key, 0), u"Alpha");
    EXPECT_EQ(SubkeyAt(key, 1), u"beta");
    EXPECT_EQ(SubkeyAt(key, 2), u"gamma");
    LONG status = ERROR_SUCCESS;
    SubkeyAt(key, 3, &status);
    EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);

    EXPECT_EQ(ValueAt(key, 0), u"zulu");
    EXPECT_EQ(ValueAt(key, 1), u"Alpha");
    EXPECT_EQ(ValueAt(key, 2), u"mike");
    ValueAt(key, 3, &status);
    EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);

    // The longest names are counted in characters without the zero, 5 for "Alpha" or "gamma",
    // while the longest data is in bytes, 4 for a REG_DWORD.
    DWORD subkeys = 0, values = 0, longestSubkey = 0, longestName = 0, longestData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values,
                               &longestName, &longestData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 3u);
    EXPECT_EQ(longestSubkey, 5u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(longestName, 5u);
    EXPECT_EQ(longestData, 4u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationBuffersTooSmallGiveMoreData)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Small");
    RegCloseKey(Create(key, u"LongName"));
    ASSERT_EQ(Set(key, u"LongValue", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);

    // "LongName" has 8 characters and needs 9 with its zero, so a buffer of 8 is one short.
    // "LongValue" needs 10.
    char16_t name[8];
    DWORD length = 8; // room for 7 characters and the zero
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 8;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // Here the name fits, so the error can come only from the data: 3 bytes into a buffer of 2,
    // with the needed size reported back.
    char16_t wide[16];
    length = 16;
    BYTE data[2];
    DWORD size = sizeof(data);
    EXPECT_EQ(RegEnumValueW(key, 0, wide, &length, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingKeysAndValues)
{
    HKEY parent = Create(HKEY_LOCAL_MACHINE, u"Software\\Doomed");
    HKEY child = Create(parent, u"Child");
    ASSERT_EQ(Set(child, u"Value", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);

    // Refused because Child still exists; a delete does not take subkeys with it.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Doomed"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(child, u"value"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(child, u"value"), ERROR_FILE_NOT_FOUND);
    // Puts the value back so that the child is deleted with a value in it, which must not block
    // the delete.
    ASSERT_EQ(Set(child, u"Value", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(parent, u"CHILD"), ERROR_SUCCESS);

    DWORD type = 0;
    std::vector<BYTE> data;
    // The handle outlives its key: it still counts as a handle, but using it reports the deletion
    // and not a bad handle.
    EXPECT_EQ(Query(child, u"Value", type, data), ERROR_KEY_DELETED);
    // A key made again under the old name starts empty; values of the deleted key must not return.
    HKEY reopened = Create(parent, u"Child");
    EXPECT_EQ(Query(reopened, u"Value", type, data), ERROR_FILE_NOT_FOUND);
    RegCloseKey(reopened);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, BadHandlesPathsAndAccessAreRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // The doubled backslash leaves an empty name in the middle of the path. The open that follows
    // checks that the refused create did not leave "Software" behind.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\\\Twice", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    HKEY readOnly = nullptr;
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software\\ReadOnly"));
    // KEY_READ includes neither the right to set values nor the right to create subkeys, so both
    // calls below must fail although the key exists.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ReadOnly", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(Set(readOnly, u"X", REG_DWORD, {0, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(readOnly, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);

    // A closed handle is dead for a second close and for any other call.
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(readOnly, u"X", REG_DWORD, {0, 0, 0, 0}), ERROR_INVALID_HANDLE);
    // Null data is accepted only with a count of 0; here it claims 4 bytes.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"X", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNew)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // "Control Panel" does not exist yet either, so one call makes both levels. The second call
    // differs in case and must find the same key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"control panel\\international", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

// A path of `levels` keys, each named `name`.
std::u16string Chain(const std::u16string& name, int levels)
{
    // Chain(u"A", 3) gives A\A\A, with no backslash at either end.
    std::u16string path = name;
    for (int level = 1; level < levels; ++level)
        path += u"\\" + name;
    return path;
}

TEST_F(RegistryTest, KeysLieAtMost512LevelsBelowTheirHive)
{
    // The limit itself is allowed. One more level fails even through a handle to the deepest key,
    // which shows that depth is counted from the hive and not from the path passed in.
    HKEY deepest = Create(HKEY_LOCAL_MACHINE, Chain(u"Level", 512).c_str());
    ASSERT_NE(deepest, nullptr);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(deepest, u"Deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegCloseKey(deepest), ERROR_SUCCESS);

    // 513 levels are one too many. The first 512 alone would fit, so looking for the top key
    // proves that the refused create left none of them.
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        EXPECT_EQ(RegCreateKeyExW(hive, Chain(u"Other", 513).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_INVALID_PARAMETER);
        EXPECT_EQ(RegOpenKeyExW(hive, u"Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << "nothing was made";
    }
}

// The user behind HKEY_CURRENT_USER is taken from USER at the time of the call, so changing the
// variable switches users within one process.
TEST_F(RegistryTest, CurrentUserIsPerUserAndMachineIsShared)
{
    const char* previous = std::getenv("USER");
    // Copied at once because setenv may invalidate the pointer that getenv returned. The variable
    // belongs to the whole process, so it is put back at the end, or removed if it was not set.
    std::string saved = previous ? previous : "";
    setenv("USER", "alice", 1);
    ASSERT_EQ(Set(HKEY_CURRENT_USER, u"Who", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(HKEY_LOCAL_MACHINE, u"Who", REG_DWORD, {9, 0, 0, 0}), ERROR_SUCCESS);

    setenv("USER", "bob", 1);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Who", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, u"Who", type, data), ERROR_SUCCESS);

    setenv("USER", "alice", 1);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, u"Who", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, (std::vector<BYTE> {1, 0, 0, 0}));
    if (previous)
        setenv("USER", saved.c_str(), 1);
    else
        unsetenv("USER");
}

TEST_F(RegistryTest, AnotherMachineRootIsAnotherRegistry)
{
    ASSERT_EQ(Set(HKEY_LOCAL_MACHINE, u"Here", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    {
        // While this second root lives, the same hive constant leads to another, empty registry.
        // Leaving the scope brings the first one back with its value intact.
        qx::test::ScopedMachineRoot other;
        EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, u"Here", type, data), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, u"Here", type, data), ERROR_SUCCESS);
}

} // namespace
