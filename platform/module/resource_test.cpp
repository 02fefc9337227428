/*
 * Checks resource and string lookup through the public functions, against a real test module
 * loaded from disk. The fixture loads that module for each test and frees it afterwards, so
 * handles and in-place text must not outlive a test. The expected bytes, languages and strings
 * mirror the tables built into the module, and have to change together with them. The last test
 * uses the test program itself, which has no resources.
 */
#include "platform/module/module_test_fixture.h"
#include "platform/module/resource.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx::module::test {
namespace {

using Bytes = std::vector<unsigned char>;

class Resources : public ::testing::Test {
protected:
    // Runs a handle through load, lock and size as a caller would. A resource that was not found
    // comes back as empty bytes, so comparing with the expected data also catches a failed lookup.
    Bytes DataOf(HRSRC resource) const
    {
        const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module(), resource)));
        const DWORD size = SizeofResource(module(), resource);
        return data ? Bytes(data, data + size) : Bytes();
    }
    HMODULE module() const { return partner_.get(); }

private:
    ScopedModule partner_{kModuleDirA / "libqxtpartner.so"};
};

TEST_F(Resources, NumberedBitmapRoundTrips)
{
    ASSERT_NE(module(), nullptr);
    const HRSRC bitmap = FindResourceW(module(), MAKEINTRESOURCEW(2768), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(DataOf(bitmap), (Bytes{'B', 'M', 1, 2, 3, 4}));
    // Handles are addresses of table entries, so the "#number" spelling must give the identical
    // handle and not just equal data.
    EXPECT_EQ(FindResourceW(module(), u"#2768", u"#2"), bitmap);
    EXPECT_FALSE(FreeResource(LoadResource(module(), bitmap)));
}

TEST_F(Resources, ChoosesTheLanguage)
{
    const Bytes english{1, 0, 3, 3};
    const Bytes german{2, 0, 4, 9};
    const LPCWSTR model = MAKEINTRESOURCEW(555);
    const LPCWSTR id = MAKEINTRESOURCEW(1001);
    EXPECT_EQ(DataOf(FindResourceW(module(), id, model)), english);
    EXPECT_EQ(DataOf(FindResourceExW(module(), model, id, 0)), english);
    EXPECT_EQ(DataOf(FindResourceExW(module(), model, id, 1033)), english);
    EXPECT_EQ(DataOf(FindResourceExW(module(), model, id, 1031)), german);

    // Cleared first, so that the error read below must come from this lookup.
    SetLastError(0);
    EXPECT_EQ(FindResourceExW(module(), model, id, 1036), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST_F(Resources, MatchesNamesAndTypesOrSaysWhatIsMissing)
{
    EXPECT_EQ(DataOf(FindResourceW(module(), u"hacker_menu", RT_MENU)), (Bytes{0x10, 0x20}));
    EXPECT_EQ(DataOf(FindResourceW(module(), MAKEINTRESOURCEW(5), u"#300")), (Bytes{0xAA, 0xBB, 0xCC}));

    struct Missing {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    // "#27x8" has a letter and "#99999" does not fit 16 bits, so both are looked up as text. The
    // type was seen in those rows, which makes the name the missing part; only the last row asks
    // for a type the module lacks.
    const Missing missing[] = {
        {MAKEINTRESOURCEW(2769), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {u"#27x8", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {u"#99999", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {u"HACKER_MENUS", RT_MENU, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(2768), RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Missing& m : missing) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(module(), m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST_F(Resources, AHandleOnlyLoadsFromItsOwnModule)
{
    const HRSRC bitmap = FindResourceW(module(), MAKEINTRESOURCEW(2768), RT_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    // One byte into the entry: still within the table's range, but not the start of any entry.
    const auto misaligned = reinterpret_cast<HRSRC>(reinterpret_cast<char*>(bitmap) + 1);
    const HMODULE program = GetModuleHandleW(nullptr);

    EXPECT_EQ(LoadResource(program, bitmap), nullptr);
    EXPECT_EQ(SizeofResource(program, bitmap), 0u);
    EXPECT_EQ(LoadResource(module(), misaligned), nullptr);
    EXPECT_EQ(LoadResource(module(), nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST_F(Resources, LoadStringWCopiesAtMostSizeMinusOneAndTerminates)
{
    struct Case {
        UINT id;
        int size;
        int result;
        std::u16string text;
    };
    // The size includes the terminator: 6 just holds "Hello", 5 cuts it to "Hell" and 1 leaves
    // room for the terminator alone. 70001 is beyond 16 bits and must not wrap round to a smaller
    // id.
    const Case cases[] = {
        {1, 10, 5, u"Hello"},  {1, 6, 5, u"Hello"},    {1, 5, 4, u"Hell"},
        {1, 1, 0, u""},        {2, 10, 0, u""},        {999, 10, 0, u""},
        {70001, 10, 0, u""},   {100, 32, 11, u"first table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " size " << c.size);
        // Filled with a visible character, so the text can only end where the call put a
        // terminator.
        std::u16string buffer(16, u'#');
        EXPECT_EQ(LoadStringW(module(), c.id, buffer.data(), c.size), c.result);
        EXPECT_EQ(std::u16string(buffer.c_str()), c.text);
    }
}

TEST_F(Resources, LoadStringWWithSizeZeroGivesTheTextInPlace)
{
    LPCWSTR text = nullptr;
    // With size 0 the buffer argument is really the address of a pointer, which receives the
    // location of the text.
    EXPECT_EQ(LoadStringW(module(), 1, reinterpret_cast<LPWSTR>(&text), 0), 5);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 5), u"Hello");
    EXPECT_EQ(LoadStringW(module(), 1, nullptr, 10), 0);
}

TEST_F(Resources, LoadStringANeverCutsACharacter)
{
    // "Grüße €" is 11 bytes of UTF-8: G r ü(2) ß(2) e space €(3).
    const std::string full = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    struct Case {
        int size;
        int result;
        std::string text;
    };
    // Size 11 leaves 10 bytes, which would split the euro sign at bytes 8 to 10, so 8 are copied.
    // Size 5 ends exactly between two characters and keeps 4; size 4 would split the ü and falls
    // back to 2.
    const Case cases[] = {
        {12, 11, full}, {11, 8, full.substr(0, 8)}, {5, 4, full.substr(0, 4)}, {4, 2, "Gr"}, {1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LoadStringA(module(), 10, buffer, c.size), c.result);
        EXPECT_EQ(std::string(buffer), c.text);
    }
}

TEST(ResourcesOfTheProgram, AreNone)
{
    // Prefilled so that the check of buffer[0] shows the buffer is terminated even when no string
    // is found.
    WCHAR buffer[8] = u"#######";
    EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 8), 0);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(2768), RT_BITMAP), nullptr);
}

} // namespace
} // namespace qx::module::test
