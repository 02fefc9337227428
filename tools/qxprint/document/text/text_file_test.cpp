// UTF-8 text files: what is taken as text and what is refused as not text.
#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <sstream>

#include "tests/support/private_folder.h"
#include "tools/qxprint/document/text/text_file.h"

namespace {

using qx::print::DecodeText;
using qx::print::TextError;

// The bytes converted whole from one encoding to another by the system's iconv(3), as the
// iconv command does; nothing where a byte does not convert or the system lacks an encoding.
std::optional<std::string> Iconv(std::string bytes, const std::string& from, const std::string& to)
{
    // iconv_open takes the target encoding first and the source second, the reverse of this
    // function's parameters.
    const iconv_t conversion = ::iconv_open(to.c_str(), from.c_str());
    // Failure is told by the value -1 cast to the handle type, not by null, and leaves nothing to
    // close.
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // One byte can become four, as an ASCII letter does in UTF-32, so four times the input is
    // enough room. The eight bytes more keep the buffer from being empty when the input is.
    std::string out(bytes.size() * 4 + 8, '\0');
    // iconv moves both pointers and counts down both sizes as it goes, and it wants a pointer to
    // writable input, which is why the bytes are taken by value.
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    char* at = out.data();
    size_t outLeft = out.size();
    const size_t converted = ::iconv(conversion, &in, &inLeft, &at, &outLeft);
    ::iconv_close(conversion);
    // The value -1 covers a byte or character that does not convert, input that ends within a
    // character, and a full buffer. In each case part of the text may already be written, so the
    // output is dropped whole.
    if (converted == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // What is left of the room is cut off. For "é", two bytes in UTF-8, the buffer has 16 bytes;
    // Latin-1 writes one, 15 are left, and the string ends up one byte long.
    out.resize(out.size() - outLeft);
    return out;
}

// The words that refuse the bytes of the file named as text.
std::string Refusal(const std::string& bytes, const std::string& name = "t.txt")
{
    // Only TextError counts as a refusal. Another exception leaves this function and fails the
    // test that called it.
    try {
        DecodeText(bytes, name);
    } catch (const TextError& error) {
        return error.what();
    }
    // Text that is accepted gives these words instead of an exception, so that a search for the
    // expected refusal fails and prints what happened.
    return "taken as text";
}

TEST(TextFile, TextIsDecodedWithItsLineAndPageBreaks)
{
    // One input covers the four breaks and the tab: "\r\n" becomes one '\n', a lone '\r' becomes
    // '\n' too, and the form feed and the tab stay as they are.
    EXPECT_EQ(DecodeText("a\r\nb\rc\n\f\td", "t"), u"a\nb\nc\n\f\td");
    // The literal is split after the byte-order mark because "c", "a" and "f" are hex digits,
    // which the escape \xBF would otherwise take in. The mark does not reach the text, and the
    // last character, four bytes in UTF-8, comes back as a surrogate pair.
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "t"), u"café € \U0001F600");
    EXPECT_EQ(DecodeText("", "t"), u"");
    // A letter stored with a combining mark after it is the one character that holds both,
    // where there is one (Unicode normalisation form C); a character stored whole stays whole,
    // where that form would split or replace it.
    EXPECT_EQ(DecodeText("cafe\xCC\x81 nai\xCC\x88ve A\xCC\x8A q\xCC\x81", "t"),
              u"caf\u00E9 na\u00EFve \u00C5 q\u0301");
    // The spaces make each of these characters a cluster of its own, which is returned without
    // being normalised. Normalising the whole text at once would turn U+212B into U+00C5 and split
    // U+0958 in two.
    EXPECT_EQ(DecodeText("\xE0\xA5\x98 \xEF\xAC\xAC \xE2\x84\xAB \xE2\x84\xA6 \xE2\x80\x80", "t"),
              u"\u0958 \uFB2C \u212B \u2126 \u2000");
}

TEST(TextFile, BinaryAndMalformedBytesAreRefused)
{
    // The first case is given its length because a plain literal would end at its first NUL, and
    // "\x7F" stands apart from "ELF" because E is a hex digit. Those two and the last are plain
    // ASCII, so it is their control characters that must refuse them. The others break UTF-8
    // itself: C0 AF is '/' written in two bytes, ED A0 80 would be U+D800, and F4 90 80 80 would
    // be U+110000.
    const std::string cases[] = {
        std::string("PK\x03\x04\x00\x00", 6), // NUL and control bytes: a binary file
        "\x7F" "ELF",                         // DEL
        "abc\x80",                            // a stray continuation byte
        "\xC3",                               // cut short
        "\xC0\xAF",                           // overlong
        "\xED\xA0\x80",                       // a surrogate
        "\xF4\x90\x80\x80",                   // past U+10FFFF
        "bell\x07",
    };
    // The type of the exception is what counts here; the words of the refusals are checked by the
    // tests further down. The bytes are printed escaped, since several of them would not show in a
    // log.
    for (const std::string& bytes : cases)
        EXPECT_THROW(DecodeText(bytes, "t"), TextError) << testing::PrintToString(bytes);
}

// A file's text, the encoding its bytes are in, and what its refusal must say.
struct Case {
    // Goes into the trace of a failure, where it is what tells the cases of a table apart.
    const char* what;
    // Also what an offered command must give back, byte for byte. Where the bytes are taken as
    // they stand, this holds those bytes, which need not be UTF-8.
    std::string text;   // in UTF-8
    // A name this system's iconv does not know leaves the case unchecked rather than failed.
    const char* in;     // the encoding the file is in, as iconv names it ("" for the bytes as they stand)
    // Looked for anywhere within the refusal, so a case can give the whole message or just the
    // part that matters to it.
    std::string says;
    // The mark is put on after the text is converted, so it stands as the three bytes EF BB BF
    // whatever encoding follows it.
    bool marked = false; // UTF-8's byte-order mark before the bytes
};

// The words that name what t.txt probably is ("Latin-1 (Western European) text"), with the
// command that converts it from the encoding iconv names.
std::string Probably(const std::string& what, const std::string& iconvName)
{
    // The same frame serves UTF-16, UTF-32 and the Latin encodings, whose refusals share these
    // words. The new file's name holds while the folder the tests run in has no t-utf8.txt: the
    // refusal looks on the disk, and would offer t-utf8-2.txt if there were one.
    return "t.txt is not UTF-8 text, and text is printed from UTF-8: it is probably " + what +
           "; convert it, as with iconv -f " + iconvName + " -t utf-8 t.txt > t-utf8.txt, and print the new file";
}

// ENCODING stands in the command where a real name would, for the person to fill in. The check of
// offered commands stops at that word, so for cases expecting this message the words are what is
// tested.
const std::string kUnknown =
    "t.txt is not UTF-8 text, and text is printed from UTF-8: its encoding is not known (its bytes do not tell which "
    "it is; the program that made it can say); once known, convert it, as with iconv -f ENCODING -t utf-8 t.txt > "
    "t-utf8.txt (iconv -l lists the names of encodings), and print the new file";

// Whether each case's refusal says what it must, and an iconv command it offers gives back the
// whole text, as iconv(3) converts (from after the byte-order mark where the command takes the
// bytes from there). The test is told skipped where this system's iconv(3) does not write an
// encoding, naming those whose cases were not checked.
void ExpectToldAsTheyAre(std::span<const Case> cases)
{
    // Gathers the encodings that could not be written, so that one missing encoding does not keep
    // the cases after it from being checked.
    std::string unconverted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name takes the text as the file's bytes without converting. This is how a case
        // holds bytes that no conversion would produce, such as a stray byte within UTF-8.
        std::optional<std::string> bytes = *c.in == 0 ? c.text : Iconv(c.text, "UTF-8", c.in);
        // Nothing comes back either when the text has a character the encoding lacks. A new case
        // must therefore use letters its encoding can write, or it is counted here as not checked.
        if (!bytes) {
            unconverted += std::string(" ") + c.in;
            continue;
        }
        if (c.marked)
            bytes->insert(0, "\xEF\xBB\xBF");
        // The name is left at its default, t.txt, which the expected messages and the search for
        // the tail command below both spell out.
        const std::string says = Refusal(*bytes);
        EXPECT_NE(says.find(c.says), std::string::npos) << says;
        // Where the refusal offers a command for each byte order, one of them gives the text back.
        std::string offered;
        // One command that gives the text back is enough, and it stays true whatever the commands
        // after it do.
        bool givesText = false;
        // Each search starts one character past the last find, so it reaches the second command
        // where a refusal offers one for each byte order. The hint "iconv -l" does not match, as
        // the search includes the "-f".
        for (size_t command = says.find("iconv -f "); command != std::string::npos;
             command = says.find("iconv -f ", command + 1)) {
            // The name runs from after "iconv -f " to the next space: "iconv -f utf-16le -t utf-8"
            // gives "utf-16le".
            const size_t from = command + std::string("iconv -f ").size();
            const std::string encoding = says.substr(from, says.find(' ', from) - from);
            if (encoding == "ENCODING")
                break;
            // tail -c +4 begins its output at the fourth byte, so three are skipped, the length of
            // UTF-8's byte-order mark. The same must be done here, or the mark's bytes would be
            // converted as letters and the text would not match.
            const size_t skipped = says.find("tail -c +4 t.txt | iconv") != std::string::npos ? 3 : 0;
            // A conversion that fails gives an empty optional, which compares unequal to the text,
            // so a command that stops at a byte it cannot convert counts as not giving the text
            // back.
            givesText = givesText || Iconv(bytes->substr(skipped), encoding, "UTF-8") == c.text;
            offered += " " + encoding;
        }
        // A refusal with no command to try, such as the one for stray bytes, passes here on its
        // words alone. Where real encodings were named, at least one must give the text back, and
        // a failure lists those tried.
        EXPECT_TRUE(offered.empty() || givesText) << "converted from" << offered;
    }
    // The skip comes last, after the cases that could be checked have been. It returns from this
    // function only, so a test should call it as its last step. A failure recorded before it still
    // fails the test, as GoogleTest puts failure above skipping.
    if (!unconverted.empty())
        GTEST_SKIP() << "the cases in these encodings were not checked, as this system's iconv(3) does not write "
                        "them:" << unconverted;
}

// Bytes no text holds, as a compressed file or a photograph's data has them: the same for every
// run.
std::string ScrambledBytes(size_t count)
{
    std::string bytes;
    // A fixed start makes the bytes repeat from run to run, so a failure can be seen again. The
    // type is unsigned because the multiplication overflows, which wraps around for unsigned
    // numbers and is undefined for signed ones.
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245 + 12345;
        // The highest eight bits are taken because the low bits of such a generator repeat after a
        // few steps; its lowest byte alone would come round every 256. The first state is
        // 0xD3DC167E, so the first byte is 0xD3.
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

// Text in another encoding than UTF-8 is refused with words that fit its bytes: an encoding is
// named, with the iconv command that converts from it, only where that command converts the
// whole file and gives the text back; UTF-16 and UTF-32 without a byte-order mark in any script
// by the byte order of their spaces and line breaks, bytes that fit no text as no text, bytes
// that do not tell as of an encoding not known, and UTF-8 with a stray byte as such, with where
// it stands.
TEST(TextFile, TextInAnotherEncodingIsToldOnlyWhatItsBytesSay)
{
    // This wording belongs to bytes that fit no text at all, so it also proves that no encoding
    // was guessed at for them.
    const std::string notText = "t.txt is neither UTF-8 text nor a PNG, PPM or PGM image";
    // These words stand both in the refusal of bytes that are no text and in that of a control
    // character within UTF-8, so the cases that use them accept either.
    const std::string binary = "print it from the program that made it";
    // The byte order belongs to the name in the message and the matching iconv name to the
    // command. The two must agree, since the wrong order converts to other characters.
    const std::string utf16 = Probably("UTF-16 (little-endian) text without a byte-order mark", "utf-16le");
    const std::string utf16be = Probably("UTF-16 (big-endian) text without a byte-order mark", "utf-16be");
    const std::string utf32 = Probably("UTF-32 (little-endian) text without a byte-order mark", "utf-32le");
    const std::string utf32be = Probably("UTF-32 (big-endian) text without a byte-order mark", "utf-32be");
    // "May be" where the others say "probably": with no space or line break in the bytes, the
    // refusal must not claim more than that they would read as such text.
    const std::string mayBe = "t.txt is not UTF-8 text, and text is printed from UTF-8: it may be ";
    // Expected where the bytes read as text in one byte order but not in the other, so that the
    // refusal can name that order and offer one command.
    const std::string maybeUtf16 = mayBe + "UTF-16 (little-endian) text without a byte-order mark, with no space or "
                                           "line break to tell for sure; if it is, convert it, as with iconv -f "
                                           "utf-16le -t utf-8 t.txt > t-utf8.txt, and print the new file";
    const std::string maybeUtf16be = mayBe + "UTF-16 (big-endian) text without a byte-order mark, with no space or "
                                             "line break to tell for sure; if it is, convert it, as with iconv -f "
                                             "utf-16be -t utf-8 t.txt > t-utf8.txt, and print the new file";
    const std::string maybeUtf16Either =
        mayBe + "UTF-16 text without a byte-order mark, with no space or line break to tell its byte order; if it "
                "is, convert it, as with iconv -f utf-16le -t utf-8 t.txt > t-utf8.txt (little-endian) or iconv -f "
                "utf-16be -t utf-8 t.txt > t-utf8.txt (big-endian), whichever gives its letters, and print the new "
                "file";
    const std::string maybeUtf32 = mayBe + "UTF-32 (little-endian) text without a byte-order mark, with no space or "
                                           "line break to tell for sure; if it is, convert it, as with iconv -f "
                                           "utf-32le -t utf-8 t.txt > t-utf8.txt";
    // Counts from 0 to 1023 with each number cut to its low byte, which gives the 256 byte values
    // in order four times over, NUL and the other control bytes among them.
    std::string ramp;
    for (int i = 0; i < 1024; ++i)
        ramp.push_back(static_cast<char>(i));
    // Some cases turn on a few bytes. "a\n" in UTF-16 is 61 00 0A 00, which as UTF-32 would be the
    // one character U+A0061. 一 is 00 4E, which reads as "N" with the bytes swapped. "H\0i\0\n" cut
    // to five bytes is valid UTF-8, so it is refused for the NUL at character 2. The bytes 3D D8
    // are half of a surrogate pair. In "Price: 5 \xA3" the stray byte is the tenth character of
    // its line, counted in characters and not in bytes.
    const Case cases[] = {
        {"Russian in Windows-1251", "Привет, мир\n", "WINDOWS-1251", kUnknown},
        {"Russian in Windows-1251, two short words", "Да, на", "WINDOWS-1251", kUnknown},
        {"Russian among English words", "Error 42: файл не найден (file not found)\n", "WINDOWS-1251", kUnknown},
        {"Russian in KOI8-R", "Привет, мир\n", "KOI8-R", kUnknown},
        {"Greek", "Καλημέρα κόσμε\n", "ISO-8859-7", kUnknown},
        {"Chinese in GBK", "你好，世界。打印测试\n", "GBK", kUnknown},
        {"Chinese in GBK, of an even length", "你好，世界。打印测试\r\n", "GBK", kUnknown},
        {"Chinese among English words", "Printer QX7: 打印 ok, 纸张 A4\n", "GBK", kUnknown},
        {"Chinese in Big5, a space between characters", "改 變 你 的 finger 訊 息 。 Linux 命 令\n", "BIG5",
         kUnknown},
        {"Chinese in Big5, of an even length", "你好嗎？\r\n", "BIG5", kUnknown},
        {"Japanese in Shift-JIS", "こんにちは世界。印刷テスト\n", "SHIFT_JIS", kUnknown},
        {"Japanese in Shift-JIS, of an even length", "こんにちは世界。印刷テスト\r\n", "SHIFT_JIS", kUnknown},
        {"Japanese in EUC-JP", "こんにちは世界。印刷テスト\n", "EUC-JP", kUnknown},
        {"Korean", "안녕하세요 세계, 인쇄 시험\n", "EUC-KR", kUnknown},
        {"Korean, of an even length", "안녕하세요\r\n", "EUC-KR", kUnknown},
        {"Korean among English words", "QX7 프린터 test page\n", "EUC-KR", kUnknown},
        {"a byte Windows-1252 leaves undefined", "caf\xE9 \x93quoted\x94 \x81 text\n", "", kUnknown},
        {"UTF-8 with a stray byte", "Zürich, Straße\nPrice: 5 \xA3 über\n", "",
         "t.txt is UTF-8 text but for a byte that is not (at line 2, character 10): correct it in an editor, or save "
         "the text as UTF-8 again from the program that made it, and print it again"},
        {"UTF-8 with stray bytes", "Привет, мир\r\n\xE9t\xE9\n", "",
         "t.txt is UTF-8 text but for 2 bytes that are not (the first at line 2, character 1): correct them"},
        {"UTF-16 without its byte-order mark", "Hello, wörld 😀\r\n", "UTF-16LE", utf16},
        {"UTF-16 without its byte-order mark, most significant byte first", "Hello, wörld\n", "UTF-16BE", utf16be},
        {"UTF-32 without its byte-order mark", "Hi\n", "UTF-32LE", utf32},
        {"UTF-16 of two characters, as UTF-32 would be one", "a\n", "UTF-16LE", utf16},
        {"Russian in UTF-16", "Привет, мир\n", "UTF-16LE", utf16},
        {"Russian in UTF-16, most significant byte first", "Привет, мир\n", "UTF-16BE", utf16be},
        {"Russian in UTF-16, one word", "Привет\n", "UTF-16LE", utf16},
        {"Greek in UTF-16", "Καλημέρα κόσμε\n", "UTF-16LE", utf16},
        {"Arabic in UTF-16", "مرحبا بالعالم\n", "UTF-16BE", utf16be},
        {"Hindi in UTF-16", "नमस्ते दुनिया\n", "UTF-16LE", utf16},
        {"Chinese in UTF-16", "你好，世界。打印测试\n", "UTF-16LE", utf16},
        {"Chinese in UTF-16, most significant byte first", "你好，世界。打印测试\n", "UTF-16BE", utf16be},
        {"Chinese in UTF-16, whose 一 reads as N in the other byte order",
         "一月一日，我们一起去了一个地方，一路上一直很开心。\n", "UTF-16LE", utf16},
        {"Japanese in UTF-16", "こんにちは世界。印刷テスト\r\n", "UTF-16LE", utf16},
        {"Korean in UTF-16", "안녕하세요 세계, 인쇄 시험\n", "UTF-16BE", utf16be},
        {"Russian in UTF-32", "Привет, мир\n", "UTF-32LE", utf32},
        {"Chinese in UTF-32, most significant byte first", "你好\n", "UTF-32BE", utf32be},
        {"Russian in UTF-16, one word without a line break", "Добрый", "UTF-16LE", maybeUtf16},
        {"Russian in UTF-16, one word without a line break, most significant byte first", "Добрый", "UTF-16BE",
         maybeUtf16be},
        {"Greek in UTF-16, one word without a line break", "Καλημέρα", "UTF-16LE", maybeUtf16},
        {"Chinese in UTF-16, one line without a space", "你好世界，打印测试。", "UTF-16LE", maybeUtf16},
        {"Chinese in UTF-16, one line without a space, most significant byte first", "你好世界，打印测试。",
         "UTF-16BE", maybeUtf16be},
        {"Japanese in UTF-16, one line without a space", "こんにちは世界。", "UTF-16LE", maybeUtf16},
        {"Russian in UTF-32, one word without a line break", "Добрый", "UTF-32LE", maybeUtf32},
        {"Chinese in UTF-16, one word of no control byte, which Mac OS Roman reads as signs and letters", "谢谢你",
         "UTF-16LE", kUnknown},
        {"UTF-16 cut short in a character", std::string("H\0i\0\n", 5), "",
         "t.txt is not text (control character 0 at line 1, character 2)"},
        {"UTF-16 after its mark cut short", std::string("\xFF\xFEH\0i", 5), "", notText},
        {"UTF-16 after its mark holding half a character", std::string("\xFF\xFEH\0\x3D\xD8", 6), "", notText},
        {"scrambled bytes", ScrambledBytes(4096), "", binary},
        {"a few scrambled bytes", ScrambledBytes(64), "", binary},
        {"a picture's raw pixels", ramp, "", binary},
    };
    // The table mixes cases that offer a command with cases that offer none; both go through the
    // same check, which tells them apart by the words of the refusal.
    ExpectToldAsTheyAre(cases);
}

// Text in a one-byte encoding of Latin script keeps its hint where its letters and words say
// which encoding it is in: real Western European text in Latin-1 or Windows-1252, long or one
// short line, and Central European, Latin-9 and Turkish text where their letters show; text
// whose bytes fit two encodings that give them other letters is told as of an encoding not
// known, never as one whose command would change its letters.
TEST(TextFile, LatinTextIsNamedOnlyWhereItsLettersSay)
{
    // The names after -f are compared letter for letter, capitals included, so "latin1" and
    // "WINDOWS-1257" must be written just as the refusal prints them.
    const std::string latin1 = Probably("Latin-1 (Western European) text", "latin1");
    const std::string windows = Probably("Windows-1252 (Western European) text", "windows-1252");
    // Told from Windows-1252 by bytes: the euro sign is A4 in Latin-9 and 80 in Windows-1252, and
    // "œ" is BD in the one and 9C in the other.
    const std::string latin9 = Probably("Latin-9 (Western European with the euro sign) text", "ISO-8859-15");
    const std::string latin2 = Probably("Latin-2 (Central European) text", "ISO-8859-2");
    const std::string windows1250 = Probably("Windows-1250 (Central European) text", "windows-1250");
    const std::string latin5 = Probably("Latin-5 (Turkish) text", "ISO-8859-9");
    // Also expected for the texts written in Latin-7 (ISO-8859-13). That is right as long as their
    // letters have the same bytes in both encodings, and converting them back from Windows-1257
    // checks it.
    const std::string windows1257 = Probably("Windows-1257 (Baltic) text", "WINDOWS-1257");
    const std::string latin4 = Probably("Latin-4 (Baltic) text", "ISO-8859-4");
    const std::string latin3 = Probably("Latin-3 (South European) text", "ISO-8859-3");
    const std::string latin8 = Probably("Latin-8 (Celtic) text", "ISO-8859-14");
    // Also expected for the texts written in code page 437, on the same terms: their letters must
    // come back whole when converted from code page 850.
    const std::string dos850 = Probably("DOS code page 850 (Western European) text", "CP850");
    const std::string mac = Probably("Mac OS Roman (Western European) text", "MACINTOSH");
    // Used in both Latin-2 and Windows-1250, which share most Polish letters but not all: "ś" is
    // B6 in the first and 9C in the second, "ą" is B1 and B9. The same words must therefore lead
    // to two different names.
    const std::string polishLong = "Zażółć gęślą jaźń. W Łodzi pada deszcz, a w Krakowie świeci słońce.\n"
                                   "Proszę zamknąć okno, bo jest zimno. Żaden z nich nie wiedział, że drukarka się "
                                   "zepsuła.\n";
    // A case expects the unknown encoding where its bytes spell something in two encodings. The
    // "ę" of "Zamknięte" is EA, which Latin-1 reads as "ê"; "ş" in Latin-2 and "ș" in Latin-10 are
    // both BA; the "ş" of "şoföre" is FE, Icelandic's "þ" in Latin-1. Changing one word of a text
    // can thus change its answer. The encoding named may differ from the one written, as for
    // Estonian in Windows-1257, where Latin-1 gives the same letters. The last three cases put
    // UTF-8's mark before the bytes.
    const Case cases[] = {
        {"Spanish, «¿…?»", "«¿Vienes mañana?», preguntó ella.", "ISO-8859-1", latin1},
        {"Spanish, ¡¿", "¡¿Qué dices?!", "ISO-8859-1", latin1},
        {"Spanish, «¡…!»", "«¡Cuidado con el perro!», gritó Andrés.", "ISO-8859-1", latin1},
        {"Spanish, ñ", "¡Feliz cumpleaños!", "ISO-8859-1", latin1},
        {"Spanish", "¿Dónde está el niño? ¡Mañana será otro día, señor Muñoz!\n", "ISO-8859-1", latin1},
        {"Spanish, long",
         "¿Dónde estabas anoche? preguntó su madre. «¡No lo sé!», contestó el niño, y salió corriendo.\n"
         "¿Quién sabe qué pasará mañana? Los señores López y Muñoz llegarán a las ocho, ¿verdad?\n",
         "ISO-8859-1", latin1},
        {"Spanish in Windows-1252", "—¿Dónde estabas anoche? —preguntó su madre.\n“¡No lo sé!”, contestó el niño… y "
         "salió corriendo.\n", "WINDOWS-1252", windows},
        {"Spanish in Windows-1252, one short line", "“¡Hola!”, dijo.", "WINDOWS-1252", windows},
        {"Icelandic, þú", "Hvað segir þú?", "ISO-8859-1", latin1},
        {"Icelandic, þá", "Þá förum við heim.", "ISO-8859-1", latin1},
        {"Icelandic, ð and þ alone", "Það er gott veður í dag.", "ISO-8859-1", latin1},
        {"Icelandic", "Þjóðfáninn er blár með hvítum og rauðum krossi. Ég fór í báðar búðir.\n", "ISO-8859-1",
         latin1},
        {"Icelandic, long", "Ég veit ekki hvað þú átt við, en þá förum við á morgun. Þjóðfáninn er blár með hvítum "
         "og rauðum krossi.\nÞú ert velkominn hvenær sem er; það er ekkert mál.\n", "ISO-8859-1", latin1},
        {"Icelandic in Windows-1252", "„Hvað heitir þú?“ spurði hún.", "WINDOWS-1252", windows},
        {"French in Windows-1252, “À", "“À demain”, dit-il.", "WINDOWS-1252", windows},
        {"French, çà", "Il courait çà et là dans le jardin.", "ISO-8859-1", latin1},
        {"French, one short line", "Où est la forêt ?", "ISO-8859-1", latin1},
        {"French, è alone", "Très bien, merci.", "ISO-8859-1", latin1},
        {"French", "L'été dernier, nous sommes allés à la mer. Le café était très bon, et la crème brûlée aussi.\n"
                   "Où êtes-vous ? Ça va très bien, merci. À bientôt, Hélène\n", "ISO-8859-1", latin1},
        {"French in Windows-1252", "Qu’est-ce que tu as dit à ta sœur ?", "WINDOWS-1252", windows},
        {"French in Windows-1252, long", "“À quoi bon ?” demanda-t-elle. L’œuvre de sa sœur était là, çà et là des "
         "taches… Il n’y a rien à faire ; c’est la vie.\nÉvidemment, le cœur a ses raisons que la raison ne connaît "
         "point.\n", "WINDOWS-1252", windows},
        {"accents at a word's start, words in capitals", "ÉTÉ À PARIS. Élodie à l'école, Øystein og Åse.\n",
         "ISO-8859-1", latin1},
        {"German", "Größe: Häßliche Äpfel, übermäßig süß, in der Straße\n", "ISO-8859-1", latin1},
        {"German, one short line", "Grüße aus Köln", "ISO-8859-1", latin1},
        {"German in Windows-1252", "„Schön“, sagte er.", "WINDOWS-1252", windows},
        {"German in Windows-1252, long", "Die Straße war überfüllt, und die Größe der Menschenmenge überraschte "
         "alle. Äpfel und Birnen wurden auf dem Markt verkauft.\nMüller sagte: „Das ist schön.“\n", "WINDOWS-1252",
         windows},
        {"Portuguese", "As ações e as informações são importantes; não há lições fáceis. Coração, pão e mãe.\n",
         "ISO-8859-1", latin1},
        {"Portuguese, one short line", "Não sei se ele já chegou à estação.", "ISO-8859-1", latin1},
        {"Portuguese, long", "As informações estão disponíveis no site. A população não concordou com as decisões "
         "do governo, e as manifestações começaram à tarde.\nÉ preciso ter paciência e coração.\n", "ISO-8859-1",
         latin1},
        {"Portuguese in Windows-1252", "“Você está bem?”, perguntou ela.", "WINDOWS-1252", windows},
        {"Scandinavian", "Blåbærsyltetøy på brødskiva. Ærlig talt, øl og ål. Smörgåsbord i Göteborg.\n",
         "ISO-8859-1", latin1},
        {"Danish", "Jeg har købt et rødt æble på torvet.", "ISO-8859-1", latin1},
        {"Norwegian, long", "Blåbærsyltetøy på brødskiva er godt. Ærlig talt, jeg liker øl og ål.\nVi så på "
         "fjellene og gikk på ski hele dagen.\n", "ISO-8859-1", latin1},
        {"Swedish", "Smörgåsbord i Göteborg är väldigt gott.", "ISO-8859-1", latin1},
        {"Swedish, å alone", "Hur mår du?", "ISO-8859-1", latin1},
        {"Swedish in Windows-1252", "”Hej då”, sa hon.", "WINDOWS-1252", windows},
        {"Italian", "Perché è così? Più caffè in città, per favore.\n", "ISO-8859-1", latin1},
        {"Finnish", "Määritä todellinen nimesi; jättääksesi kentän ennalleen paina Enteriä. Yö ja työ.\n",
         "ISO-8859-1", latin1},
        {"Estonian in Latin-1", "Ma ei tea, kas see on õige või mitte.", "ISO-8859-1", latin1},
        {"Catalan", "La col·lecció és a l'església de Sant Joan, però no s'hi pot entrar.\n", "ISO-8859-1",
         latin1},
        {"English with French words and a pound sign", "The café serves crème brûlée for £5.", "ISO-8859-1",
         latin1},
        {"signs", "Prix : 12 £, 20 °C, © 2024, «citation» § 3, 5 µm, ½ kg, 2 × 3\n", "ISO-8859-1", latin1},
        {"Western signs among letters", "Don´t miss the col·lecció, n.º 5, 5 µm, 2 m², ¿sí?\n", "ISO-8859-1",
         latin1},
        {"Windows-1252 quotes, dashes and the euro sign",
         "“Quoted” – with dashes — and 5 € … ‘single’ • œuvre, Œdipe, Šárka\n————————————\n", "WINDOWS-1252",
         windows},
        {"Windows-1252, one short line", "5 €", "WINDOWS-1252", windows},
        {"Polish in Latin-2 whose letters are Latin-1's", "Zamknięte okno", "ISO-8859-2", kUnknown},
        {"Polish in Windows-1250 whose letters are Latin-1's", "Zamknięte okno", "WINDOWS-1250", kUnknown},
        {"Polish in Latin-2, Łódź", "Łódź", "ISO-8859-2", latin2},
        {"Polish in Latin-2, one short line", "Jadę jutro do Łodzi.", "ISO-8859-2", latin2},
        {"Polish in Latin-2", "Błąd drukarki: brak papieru.\n", "ISO-8859-2", latin2},
        {"Polish in Latin-2, ę alone", "Dziękuję bardzo.", "ISO-8859-2", kUnknown},
        {"Polish in Latin-2, ś and ć", "Cześć, co słychać?", "ISO-8859-2", latin2},
        {"Polish in Latin-2, long", polishLong, "ISO-8859-2", latin2},
        {"Polish in Windows-1250", "Błąd drukarki: brak papieru.\n", "WINDOWS-1250", windows1250},
        {"Polish in Windows-1250, ś and ć", "Cześć, co słychać?", "WINDOWS-1250", windows1250},
        {"Polish in Windows-1250, long", polishLong, "WINDOWS-1250", windows1250},
        {"Czech in Latin-2", "Příliš žluťoučký kůň úpěl ďábelské ódy.\n", "ISO-8859-2", latin2},
        {"Czech in Latin-2, one short line", "Děkuji, dobrý den.", "ISO-8859-2", latin2},
        {"Czech in Windows-1250, long", "Tiskárna hlásí chybu: došel papír. Prosím, vložte papír a zkuste to "
         "znovu.\nŘeknu vám, že to není snadné.\n", "WINDOWS-1250", windows1250},
        {"Slovak in Latin-2, one short line", "Ešte raz, prosím", "ISO-8859-2", latin2},
        {"Slovak in Windows-1250", "Ešte raz, prosím, ďakujem.", "WINDOWS-1250", windows1250},
        {"Hungarian in Latin-2", "Árvíztűrő tükörfúrógép", "ISO-8859-2", latin2},
        {"Hungarian in Latin-2, ű alone", "Hol van a tűzoltó?", "ISO-8859-2", latin2},
        {"Hungarian in Latin-2, ő alone", "Az erő legyen veled.", "ISO-8859-2", latin2},
        {"Hungarian in Latin-2, long", "A nyomtató üzenete: kérjük, töltsön be papírt. Ő is tudja, hogy a tűz erős "
         "volt.\nKöszönöm szépen, a levelet holnap küldöm el.\n", "ISO-8859-2", latin2},
        {"Croatian in Latin-2", "Čaša vode, molim. Đak je žedan.", "ISO-8859-2", latin2},
        {"Croatian in Windows-1250", "Čaša vode, molim. Đak je žedan.", "WINDOWS-1250", windows1250},
        {"Slovene in Windows-1250", "Žiga je šel v šolo.", "WINDOWS-1250", windows1250},
        {"Romanian in Latin-2, whose bytes are Latin-10's for ș and ț", "Aceasta este o încercare. Ştiinţa şi "
         "tehnica.", "ISO-8859-2", kUnknown},
        {"Romanian in Windows-1250, „quoted”", "Ea a spus „mulţumesc” şi a plecat.", "WINDOWS-1250", windows1250},
        {"Romanian in Latin-10, whose bytes are Latin-2's for ş and ţ",
         "Știința și tehnica avansează rapid în țara noastră.", "ISO-8859-16", kUnknown},
        {"Latvian in Windows-1257", "Labrīt! Kā jums klājas?", "WINDOWS-1257", windows1257},
        {"Latvian in Windows-1257, š", "Viņš iedeva konfektes sešiem bērniem.", "WINDOWS-1257", windows1257},
        {"Latvian in Latin-7", "Šodien ir ļoti auksts, tāpēc paliksim mājās.", "ISO-8859-13", windows1257},
        {"Latvian in Latin-4", "Lūdzu, izdrukājiet šo lapu vēlreiz.", "ISO-8859-4", latin4},
        {"Lithuanian in Windows-1257", "Vaistinė yra už kampo, šalia pašto.", "WINDOWS-1257", windows1257},
        {"Lithuanian in Latin-7", "Spausdintuvas praneša, kad baigėsi popierius.", "ISO-8859-13", windows1257},
        {"Lithuanian in Latin-4", "Šuo loja ant katės, kuri sėdi ant tvoros.", "ISO-8859-4", kUnknown},
        {"Estonian in Windows-1257", "Ta on töötanud õpetajana juba kakskümmend aastat.", "WINDOWS-1257", latin1},
        {"Estonian in Latin-4", "Šokolaad ja žele on laste lemmikud.", "ISO-8859-4", latin4},
        {"Maltese in Latin-3", "Illum il-ġurnata sabiħa ħafna.", "ISO-8859-3", latin3},
        {"Maltese in Latin-3, għ", "Grazzi tal-għajnuna, kont ġentili ħafna.", "ISO-8859-3", latin3},
        {"Esperanto in Latin-3", "Mi ne scias, kie estas mia ŝlosilo.", "ISO-8859-3", latin3},
        {"Esperanto in Latin-3, ŭ and ĉ", "Morgaŭ ni veturos per trajno al la ĉefurbo.", "ISO-8859-3", latin3},
        {"Welsh in Latin-8", "Mae tŷ fy nain ar lan y môr.", "ISO-8859-14", latin8},
        {"Welsh in Latin-8, ŵ", "Mae'r dŵr yn yr afon yn oer iawn.", "ISO-8859-14", kUnknown},
        {"Welsh in Latin-1", "Mae'r trên i Gaerdydd yn hwyr heddiw.", "ISO-8859-1", latin1},
        {"German in DOS code page 850", "Übung macht den Meister, sagte mein Großvater immer.", "CP850", dos850},
        {"German in DOS code page 437", "Größere Änderungen müssen vorher besprochen werden.", "CP437", dos850},
        {"German in Mac OS Roman", "Ich möchte zwei Karten für das Konzert kaufen.", "MACINTOSH", mac},
        {"French in DOS code page 850", "Il fait très froid aujourd'hui, nous restons à la maison.", "CP850", dos850},
        {"French in DOS code page 437", "Où est la gare, s'il vous plaît ?", "CP437", dos850},
        {"French in Mac OS Roman", "Ma sœur habite à Marseille et travaille à l'hôpital.", "MACINTOSH", mac},
        {"Swedish in DOS code page 850", "I morgon åker vi tåg till Göteborg.", "CP850", dos850},
        {"Swedish in DOS code page 437", "Kan du säga vad klockan är?", "CP437", dos850},
        {"Swedish in Mac OS Roman", "Det är väldigt kallt idag, så vi stannar hemma.", "MACINTOSH", mac},
        {"Spanish in Mac OS Roman", "Según el informe, la reunión empieza a las nueve.", "MACINTOSH", mac},
        {"Spanish in DOS code page 850", "Mañana vamos en tren a Sevilla.", "CP850", dos850},
        {"Spanish in DOS code page 437", "¿Podría decirme qué hora es?", "CP437", dos850},
        {"Spanish in Mac OS Roman, ñ and ó that Windows-1252 reads as dashes within words",
         "Mi padre lee el periódico mientras mi madre prepara la cena.", "MACINTOSH", kUnknown},
        {"Spanish in Mac OS Roman, ñ that Windows-1250 reads as a dash among Romanian's words",
         "Este verano nos vamos de vacaciones a la montaña.", "MACINTOSH", kUnknown},
        {"Spanish, ¡ alone, which Latin-7 reads as ”", "¡Muchas gracias por tu ayuda!", "ISO-8859-1", kUnknown},
        {"Spanish, á that DOS reads as ß in a name", "El tren a Cádiz sale a las siete.", "ISO-8859-1", latin1},
        {"German, nouns that DOS reads with Estonian's õ", "Im Herbst fallen die Blätter von den Bäumen.",
         "ISO-8859-1", latin1},
        {"German in DOS code page 850, ß that Mac OS Roman reads as a middle dot",
         "Die Straße ist wegen Bauarbeiten gesperrt.", "CP850", dos850},
        {"French, à that Mac OS Roman reads as a dagger", "Le magasin est ouvert de neuf heures à vingt heures.",
         "ISO-8859-1", latin1},
        {"Esperanto in Latin-3, ĉ that DOS reads as µ", "Kiom kostas ĉi tiu libro?", "ISO-8859-3", latin3},
        {"Lithuanian in Latin-4, š that Latin-1 reads as ¹", "Kiek kainuoja ši knyga?", "ISO-8859-4", kUnknown},
        {"Welsh, â alone that Mac OS Roman reads as a low quote",
         "Prynodd y ferch flodau i'w mam o'r siop ar y stryd fawr, ac aeth â nhw adre.", "ISO-8859-1", kUnknown},
        {"French in Latin-9", "Le cœur a ses raisons. Prix : 5 €.", "ISO-8859-15", latin9},
        {"French in Latin-9, one word", "cœur", "ISO-8859-15", latin9},
        {"French in Latin-9, the euro sign alone, which Mac OS Roman reads as §", "Total : 5 €", "ISO-8859-15",
         kUnknown},
        {"French in Latin-9, Œ and è", "Œuvres complètes", "ISO-8859-15", kUnknown},
        {"Estonian in Latin-9", "Žürii otsus oli šokeeriv.", "ISO-8859-15", latin9},
        {"Estonian in Latin-9, long", "Žürii otsus oli šokeeriv, aga keegi ei vaielnud. Šotimaal sajab sageli "
         "vihma.\nMa ei tea, kas see on õige või mitte.\n", "ISO-8859-15", latin9},
        {"Turkish in Latin-5", "Lütfen şoföre söyleyin.", "ISO-8859-9", latin5},
        {"Turkish in Latin-5, one word as Icelandic would be", "şoföre", "ISO-8859-9", kUnknown},
        {"Turkish in Latin-5, one short line", "Teşekkür ederim", "ISO-8859-9", latin5},
        {"Turkish in Latin-5, ı", "Günaydın, nasılsın?", "ISO-8859-9", latin5},
        {"Turkish in Latin-5, long", "Yazıcı kağıt bitti diyor. Lütfen kağıdı yerleştirin ve tekrar deneyin.\n"
         "Bugün hava çok güzel, değil mi? Şoföre söyle, biraz beklesin.\n", "ISO-8859-9", latin5},
        {"Latin-1 after UTF-8's byte-order mark", "Où est la forêt ?", "ISO-8859-1",
         "t.txt is not UTF-8 text, and text is printed from UTF-8: it begins with UTF-8's byte-order mark, but the "
         "rest is probably Latin-1 (Western European) text; convert the rest, as with tail -c +4 t.txt | iconv -f "
         "latin1 -t utf-8 > t-utf8.txt, and print the new file", true},
        {"Latin-2 after UTF-8's byte-order mark", "Cześć, co słychać?", "ISO-8859-2",
         "but the rest is probably Latin-2 (Central European) text; convert the rest, as with tail -c +4 t.txt | "
         "iconv -f ISO-8859-2 -t utf-8 > t-utf8.txt", true},
        {"an encoding not known after UTF-8's byte-order mark", "Привет, мир\n", "WINDOWS-1251",
         "t.txt is not UTF-8 text, and text is printed from UTF-8: it begins with UTF-8's byte-order mark, but its "
         "encoding is not known (its bytes do not tell which it is; the program that made it can say); once known, "
         "convert the rest, as with tail -c +4 t.txt | iconv -f ENCODING -t utf-8 > t-utf8.txt", true},
    };
    // For the cases with a named encoding this also runs the conversion back, so a name that
    // merely looks plausible but changes a letter fails.
    ExpectToldAsTheyAre(cases);
}

// The exit status of the command run by sh in the folder, as a person runs it there.
int RunInFolder(const std::string& command, const std::filesystem::path& folder)
{
    // A child process does the work so that changing the folder there leaves the test's own
    // working folder as it was.
    const pid_t child = ::fork();
    if (child == 0) {
        // The command is handed to sh as one argument, so sh alone reads its quotes. If the folder
        // or the shell cannot be reached, the child ends with 127; _exit keeps it from running on
        // into the tests or writing out buffers copied from the parent.
        if (::chdir(folder.c_str()) == 0)
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Starts at a value other than 0, so that a wait that fails is not taken for a command that
    // worked.
    int status = -1;
    ::waitpid(child, &status, 0);
    // This is the status as waitpid encodes it: 0 for a normal exit with 0, but 256 on Linux for
    // an exit with 1. Callers should compare it with 0 and not with other exit codes.
    return status;
}

std::string Contents(const std::filesystem::path& path)
{
    std::ostringstream contents;
    // A file that is not there adds no characters, so the result is empty and a comparison with
    // the expected text fails instead of throwing.
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
}

// The command a refusal offers runs as printed in a shell, from the folder the file was named
// in, whatever its name holds (quotes, a command of the shell's, a line break, a leading -): it
// writes the whole text as UTF-8 into the new file beside it, and makes nothing else.
TEST(TextFile, TheOfferedCommandRunsAsPrintedWhateverTheName)
{
    const qx::test::PrivateFolder folder("qxprint-text-");
    // Needed by the last case, whose name has a folder in it: an ofstream does not create the
    // folders on its path.
    std::filesystem::create_directory(folder / "a folder");
    // "Cześć, co słychać?" spelled in bytes. Its letters are enough for Latin-2 to be named, and
    // its spaces and line break are what the byte order of the UTF-16 copy is told by.
    const std::string text = "Cze\xC5\x9B\xC4\x87, co s\xC5\x82ycha\xC4\x87?\n";
    const std::optional<std::string> latin2 = Iconv(text, "UTF-8", "ISO-8859-2");
    const std::optional<std::string> utf16 = Iconv(text, "UTF-8", "UTF-16LE");
    // Both are needed by the table below, which dereferences them.
    if (!latin2 || !utf16)
        GTEST_SKIP() << "this system's iconv(3) does not write ISO-8859-2 or UTF-16LE";
    // Between them the cases take each form of command: plain iconv for Latin-2 and UTF-16, and
    // tail piped into iconv after a byte-order mark, with a leading "-" tried in both. A shell
    // that ran part of the second name would make "ran" or "ran.txt". "-utf8" goes before the
    // extension, or at the end of a name without one.
    const struct {
        std::string name;
        std::string bytes;
        std::string converted;
    } cases[] = {
        {"-x.txt", *latin2, "-x-utf8.txt"},
        {"it's $(touch ran) `touch ran`; >ran.txt", *latin2, "it's $(touch ran) `touch ran`; >ran-utf8.txt"},
        {"two\nlines", *utf16, "two\nlines-utf8"},
        {"-marked", "\xEF\xBB\xBF" + *latin2, "-marked-utf8"},
        {"a folder/it's marked.txt", "\xEF\xBB\xBF" + *latin2, "a folder/it's marked-utf8.txt"},
    };
    // Gathers what should be in the folder, to be compared with what is there once the commands
    // have run.
    std::set<std::filesystem::path> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the command reads it.
        std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
        // The name is relative, as a person in that folder would give it. The look for an earlier
        // converted file therefore happens in the folder the tests run in, and the expected names
        // hold while none of them exists there.
        const std::string says = Refusal(c.bytes, c.name);
        // The command is cut out between two fixed phrases of the message. The file's name comes
        // before the first of them, so a name in the table must hold neither phrase.
        const size_t from = says.find("as with ");
        const size_t to = says.find(", and print the new file");
        // This has to stop the test: with the first phrase missing, adding 8 to npos would wrap
        // round to 7, and another stretch of the message would be run as a command.
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << says;
        // The 8 is the length of "as with ", so the command begins right after it.
        const std::string command = says.substr(from + 8, to - from - 8);
        EXPECT_EQ(RunInFolder(command, folder.Path()), 0) << command;
        EXPECT_EQ(Contents(folder / c.converted), text) << command;
        made.insert({folder / c.name, folder / c.converted});
    }
    // The listing below includes folders as well as files, so the folder made at the start has to
    // be counted too.
    made.insert(folder / "a folder");
    // Lists the folder and what is below it after the last command, so a file made by any of them
    // shows up, wherever in the folder it went.
    const std::set<std::filesystem::path> found(std::filesystem::recursive_directory_iterator(folder.Path()), {});
    EXPECT_EQ(found, made);
}

// The command a refusal offers names a file that is not there yet: an earlier conversion the
// person may have edited, and a link that leads nowhere, which the shell's > would follow, are
// kept as they are.
TEST(TextFile, TheOfferedCommandReplacesNoFile)
{
    const qx::test::PrivateFolder folder("qxprint-text-");
    const std::string text = "Cze\xC5\x9B\xC4\x87, co s\xC5\x82ycha\xC4\x87?\n";
    const std::optional<std::string> latin2 = Iconv(text, "UTF-8", "ISO-8859-2");
    if (!latin2)
        GTEST_SKIP() << "this system's iconv(3) does not write ISO-8859-2";
    // The file itself must exist as well as its bytes, since the offered command reads it from the
    // disk.
    std::ofstream(folder / "notes.txt", std::ios::binary) << *latin2;
    // Holds other words than the conversion would write, so that being overwritten would show.
    std::ofstream(folder / "notes-utf8.txt", std::ios::binary) << "edited\n";
    // The link's target is not created, so a check that follows links would call the name free.
    // The refusal looks at the link itself and counts the name as taken.
    std::filesystem::create_symlink(folder / "gone", folder / "notes-utf8-2.txt");
    // The name carries the folder's path here, so the look for files already there happens in this
    // folder and not in the one the tests run in.
    const std::string says = Refusal(*latin2, (folder / "notes.txt").string());
    const size_t from = says.find("as with ");
    const size_t to = says.find(", and print the new file");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << says;
    const std::string command = says.substr(from + 8, to - from - 8);
    // The names are tried in turn: notes-utf8.txt is a file, notes-utf8-2.txt is the link, and
    // notes-utf8-3.txt is the first that is free.
    EXPECT_NE(command.find("notes-utf8-3.txt"), std::string::npos) << command;
    EXPECT_EQ(RunInFolder(command, folder.Path()), 0) << command;
    EXPECT_EQ(Contents(folder / "notes-utf8-3.txt"), text);
    EXPECT_EQ(Contents(folder / "notes-utf8.txt"), "edited\n");
    // Writing through the link would have created the file it points to.
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

TEST(TextFile, MissingAndOversizedFilesAreRefused)
{
    const qx::test::PrivateFolder folder("qxprint-text-");
    const auto path = folder / "text";
    // Nothing has been written yet, so asking for the file's size fails, and that error must come
    // out as a TextError and not as a filesystem exception.
    EXPECT_THROW(qx::print::ReadTextFile(path), TextError);
    std::ofstream(path, std::ios::binary) << "hello\n";
    // The same path is read once with good content, which shows that the refusals around it come
    // from the state of the file and not from its name or folder.
    EXPECT_EQ(qx::print::ReadTextFile(path), u"hello\n");
    // Grows the file to 16,777,217 bytes, one more than the limit, without the test writing them
    // out. The size is compared before the file is opened, so none of it is read; a file of
    // exactly 16,777,216 bytes would pass that comparison.
    std::filesystem::resize_file(path, qx::print::kMaxTextBytes + 1);
    EXPECT_THROW(qx::print::ReadTextFile(path), TextError);
}

} // namespace
