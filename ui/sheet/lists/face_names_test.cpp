// The watermark face list: the screen's TrueType faces, at most seventy, sorted with case
// ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "ui/sheet/lists/face_names.h"
#include "ui/sheet/lists/option_lists.h"

namespace {

constexpr DWORD kTrueType = 4;
constexpr DWORD kRaster = 1;

// Feeds one face to the callback as an enumeration would. At most the 32 characters of lfFaceName
// are copied, so a longer name arrives without a terminator.
int Offer(FaceNames& faces, std::u16string_view face, DWORD type)
{
    LOGFONTW font{};
    std::copy_n(face.begin(), std::min<size_t>(face.size(), std::size(font.lfFaceName)), font.lfFaceName);
    TEXTMETRICW metrics{};
    return FontEnumProc(&font, &metrics, type, reinterpret_cast<LPARAM>(&faces));
}

std::vector<std::u16string> Names(const FaceNames& faces)
{
    return std::vector<std::u16string>(faces.names, faces.names + faces.count);
}

TEST(FaceNames, OnlyTrueTypeFacesAreKeptAndLongNamesEndInsideTheirBuffer)
{
    FaceNames faces;
    EXPECT_EQ(Offer(faces, u"System", kRaster), 1) << "a raster face is passed over";
    // Forty characters fill lfFaceName completely; the callback must keep 31 of them and add the
    // zero itself.
    EXPECT_EQ(Offer(faces, std::u16string(40, u'W'), kTrueType), 1);
    EXPECT_EQ(Names(faces), std::vector<std::u16string>{std::u16string(31, u'W')});
}

TEST(FaceNames, TheFirstSeventyFacesAreKept)
{
    FaceNames faces;
    int answer = 1;
    // The seventieth call fills the last slot and already answers 0, so the loop ends after i = 69
    // and the last name kept ends in 'A' + 69.
    for (int i = 0; i < 75 && answer; ++i)
        answer = Offer(faces, u"Face " + std::u16string(1, static_cast<char16_t>(u'A' + i)), kTrueType);
    EXPECT_EQ(answer, 0) << "the enumeration stops once the list is full";
    EXPECT_EQ(faces.count, kMaxFaceNames);
    EXPECT_EQ(std::u16string(faces.names[kMaxFaceNames - 1]), u"Face " + std::u16string(1, u'A' + 69));
    // This call meets the full-list check before anything is stored, not the check after storing
    // that ended the loop.
    EXPECT_EQ(Offer(faces, u"Late", kTrueType), 0);
    EXPECT_EQ(faces.count, kMaxFaceNames);
}

TEST(FaceNames, SortingIgnoresCase)
{
    FaceNames faces;
    // With case ignored, "Arial" is a prefix of "ARIAL Black" and so must come before it.
    for (const char16_t* face : {u"times", u"Arial", u"courier", u"ARIAL Black", u"Bodoni"})
        Offer(faces, face, kTrueType);
    SortFaceNames(faces);
    EXPECT_EQ(Names(faces),
              (std::vector<std::u16string>{u"Arial", u"ARIAL Black", u"Bodoni", u"courier", u"times"}));
}

TEST(FaceNames, TheOptionListsHoldTheScreensFacesSorted)
{
    qx::window::ResetForTest();
    COptionLists lists;
    // Load is not called: filling the face names needs no settings sheet.
    CNameList* names = lists.GetNameListForKey(9254);
    ASSERT_NE(names, nullptr);
    // The fill has to clear the list first, or this entry would show up in the result.
    names->Add(u"Left over");
    lists.FillFaceNames();
    std::vector<std::u16string> listed;
    for (short i = 0; i < names->GetCount(); ++i) {
        WCHAR name[256] = {};
        short id = 0;
        ASSERT_TRUE(names->GetNameAt(name, &id, i));
        listed.emplace_back(name);
    }
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"Arial", u"Courier New", u"Times New Roman"}));
}

} // namespace
