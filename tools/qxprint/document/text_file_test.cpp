// UTF-8 text files: what is taken as text and what is refused as not text.
#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "tools/qxprint/document/text_file.h"

namespace {

using qx::print::DecodeText;
using qx::print::TextError;

// The bytes converted whole from one encoding to another by the system's iconv(3), as the
// iconv command does; nothing where a byte does not convert or the system lacks an encoding.
std::optional<std::string> Iconv(std::string bytes, const std::string& from, const std::string& to)
{
    const iconv_t conversion = ::iconv_open(to.c_str(), from.c_str());
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    char* at = out.data();
    size_t outLeft = out.size();
    const size_t converted = ::iconv(conversion, &in, &inLeft, &at, &outLeft);
    ::iconv_close(conversion);
    if (converted == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The words that refuse the bytes as text.
std::string Refusal(const std::string& bytes)
{
    try {
        DecodeText(bytes, "t.txt");
    } catch (const TextError& error) {
        return error.what();
    }
    return "taken as text";
}

TEST(TextFile, TextIsDecodedWithItsLineAndPageBreaks)
{
    EXPECT_EQ(DecodeText("a\r\nb\rc\n\f\td", "t"), u"a\nb\nc\n\f\td");
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "t"), u"café € \U0001F600");
    EXPECT_EQ(DecodeText("", "t"), u"");
    // A letter stored with a combining mark after it is the one character that holds both,
    // where there is one (Unicode normalisation form C); a character stored whole stays whole,
    // where that form would split or replace it.
    EXPECT_EQ(DecodeText("cafe\xCC\x81 nai\xCC\x88ve A\xCC\x8A q\xCC\x81", "t"),
              u"caf\u00E9 na\u00EFve \u00C5 q\u0301");
    EXPECT_EQ(DecodeText("\xE0\xA5\x98 \xEF\xAC\xAC \xE2\x84\xAB \xE2\x84\xA6 \xE2\x80\x80", "t"),
              u"\u0958 \uFB2C \u212B \u2126 \u2000");
}

TEST(TextFile, BinaryAndMalformedBytesAreRefused)
{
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
    for (const std::string& bytes : cases)
        EXPECT_THROW(DecodeText(bytes, "t"), TextError) << testing::PrintToString(bytes);
}

// Text in another encoding than UTF-8 is refused with words that fit its bytes: an encoding is
// named, with the iconv command that converts from it, only where that command converts the
// whole file and gives the text back; bytes that fit no Western European text are told as of an
// encoding not known, and UTF-8 with a stray byte as such, with where it stands.
TEST(TextFile, TextInAnotherEncodingIsToldOnlyWhatItsBytesSay)
{
    const std::string latin1 = "it is probably Latin-1 (Western European) text; convert it, as with iconv -f latin1 "
                               "-t utf-8 t.txt > t-utf8.txt, and print the new file";
    const std::string windows = "it is probably Windows-1252 (Western European) text; convert it, as with iconv -f "
                                "windows-1252 -t utf-8 t.txt > t-utf8.txt, and print the new file";
    const std::string unknown =
        "t.txt is not UTF-8 text, and text is printed from UTF-8: its encoding is not known (its bytes are not those "
        "of Western European Latin-1 or Windows-1252 text; the program that made it can say which it is); once "
        "known, convert it, as with iconv -f ENCODING -t utf-8 t.txt > t-utf8.txt (iconv -l lists the names of "
        "encodings), and print the new file";
    const std::string notText = "t.txt is neither UTF-8 text nor a PNG, PPM or PGM image";
    const std::string utf16le = "it is probably UTF-16 (little-endian) text without a byte-order mark; convert it, "
                                "as with iconv -f utf-16le -t utf-8 t.txt > t-utf8.txt";
    struct Case {
        const char* what;
        std::string text;   // in UTF-8
        const char* in;     // the encoding the file is in, as iconv names it ("" for the bytes as they stand)
        std::string says;
    };
    const Case cases[] = {
        {"French", "L'été dernier, nous sommes allés à la mer. Le café était très bon, et la crème brûlée aussi.\n"
                   "Où êtes-vous ? Ça va très bien, merci. À bientôt, Hélène\n", "ISO-8859-1", latin1},
        {"French, one short line", "Où est la forêt ?", "ISO-8859-1", latin1},
        {"accents at a word's start, words in capitals", "ÉTÉ À PARIS. Élodie à l'école, Øystein og Åse.\n",
         "ISO-8859-1", latin1},
        {"German", "Größe: Häßliche Äpfel, übermäßig süß, in der Straße\n", "ISO-8859-1", latin1},
        {"Spanish", "¿Dónde está el niño? ¡Mañana será otro día, señor Muñoz!\n", "ISO-8859-1", latin1},
        {"Portuguese", "As ações e as informações são importantes; não há lições fáceis. Coração, pão e mãe.\n",
         "ISO-8859-1", latin1},
        {"Scandinavian", "Blåbærsyltetøy på brødskiva. Ærlig talt, øl og ål. Smörgåsbord i Göteborg.\n",
         "ISO-8859-1", latin1},
        {"Icelandic", "Þjóðfáninn er blár með hvítum og rauðum krossi. Ég fór í báðar búðir.\n", "ISO-8859-1",
         latin1},
        {"Italian", "Perché è così? Più caffè in città, per favore.\n", "ISO-8859-1", latin1},
        {"Finnish", "Määritä todellinen nimesi; jättääksesi kentän ennalleen paina Enteriä. Yö ja työ.\n",
         "ISO-8859-1", latin1},
        {"Catalan", "La col·lecció és a l'església de Sant Joan, però no s'hi pot entrar.\n", "ISO-8859-1",
         latin1},
        {"signs", "Prix : 12 £, 20 °C, © 2024, «citation» § 3, 5 µm, ½ kg, 2 × 3\n", "ISO-8859-1", latin1},
        {"Windows-1252 quotes, dashes and the euro sign",
         "“Quoted” – with dashes — and 5 € … ‘single’ • œuvre, Œdipe, Šárka\n————————————\n", "WINDOWS-1252",
         windows},
        {"Windows-1252, one short line", "5 €", "WINDOWS-1252", windows},
        {"Polish in Latin-2", "Błąd drukarki: brak papieru.\n", "ISO-8859-2", unknown},
        {"Polish in Windows-1250", "Błąd drukarki: brak papieru.\n", "WINDOWS-1250", unknown},
        {"Czech in Latin-2", "Příliš žluťoučký kůň úpěl ďábelské ódy.\n", "ISO-8859-2", unknown},
        {"Slovak in Latin-2, one short line", "Ešte raz, prosím", "ISO-8859-2", unknown},
        {"Western signs among letters", "Don´t miss the col·lecció, n.º 5, 5 µm, 2 m², ¿sí?\n", "ISO-8859-1",
         latin1},
        {"Russian in Windows-1251", "Привет, мир\n", "WINDOWS-1251", unknown},
        {"Russian among English words", "Error 42: файл не найден (file not found)\n", "WINDOWS-1251", unknown},
        {"Russian in KOI8-R", "Привет, мир\n", "KOI8-R", unknown},
        {"Greek", "Καλημέρα κόσμε\n", "ISO-8859-7", unknown},
        {"Chinese in GBK", "你好，世界。打印测试\n", "GBK", unknown},
        {"Chinese among English words", "Printer QX7: 打印 ok, 纸张 A4\n", "GBK", unknown},
        {"Chinese in Big5, a space between characters", "改 變 你 的 finger 訊 息 。 Linux 命 令\n", "BIG5",
         unknown},
        {"Japanese in Shift-JIS", "こんにちは世界。印刷テスト\n", "SHIFT_JIS", unknown},
        {"Japanese in EUC-JP", "こんにちは世界。印刷テスト\n", "EUC-JP", unknown},
        {"Korean", "안녕하세요 세계, 인쇄 시험\n", "EUC-KR", unknown},
        {"Korean among English words", "QX7 프린터 test page\n", "EUC-KR", unknown},
        {"a byte Windows-1252 leaves undefined", "caf\xE9 \x93quoted\x94 \x81 text\n", "", unknown},
        {"UTF-8 with a stray byte", "Zürich, Straße\nPrice: 5 \xA3 über\n", "",
         "t.txt is UTF-8 text but for a byte that is not (at line 2, character 10): correct it in an editor, or save "
         "the text as UTF-8 again from the program that made it, and print it again"},
        {"UTF-8 with stray bytes", "Привет, мир\r\n\xE9t\xE9\n", "",
         "t.txt is UTF-8 text but for 2 bytes that are not (the first at line 2, character 1): correct them"},
        {"UTF-16 without its byte-order mark", "Hello, wörld 😀\r\n", "UTF-16LE", "t.txt is not UTF-8 text, "
         "and text is printed from UTF-8: " + utf16le + ", and print the new file"},
        {"UTF-16 without its byte-order mark, most significant byte first", "Hello, wörld\n", "UTF-16BE",
         "it is probably UTF-16 (big-endian) text without a byte-order mark; convert it, as with iconv -f utf-16be"},
        {"UTF-32 without its byte-order mark", "Hi\n", "UTF-32LE",
         "it is probably UTF-32 (little-endian) text without a byte-order mark; convert it, as with iconv -f utf-32le"},
        {"UTF-16 of two characters, as UTF-32 would be one", "a\n", "UTF-16LE", utf16le},
        {"UTF-16 cut short in a character", std::string("H\0i\0\n", 5), "",
         "t.txt is not text (control character 0 at line 1, character 2)"},
        {"UTF-16 after its mark cut short", std::string("\xFF\xFEH\0i", 5), "", notText},
        {"UTF-16 after its mark holding half a character", std::string("\xFF\xFEH\0\x3D\xD8", 6), "", notText},
    };
    std::string unconverted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> bytes = *c.in == 0 ? c.text : Iconv(c.text, "UTF-8", c.in);
        if (!bytes) {
            unconverted += std::string(" ") + c.in;
            continue;
        }
        const std::string says = Refusal(*bytes);
        EXPECT_NE(says.find(c.says), std::string::npos) << says;
        const size_t command = says.find("iconv -f ");
        if (command == std::string::npos || says.find("iconv -f ENCODING") != std::string::npos)
            continue;
        const size_t from = command + std::string("iconv -f ").size();
        const std::string encoding = says.substr(from, says.find(' ', from) - from);
        EXPECT_EQ(Iconv(*bytes, encoding, "UTF-8"), c.text) << "converted from " << encoding;
    }
    if (!unconverted.empty())
        GTEST_SKIP() << "the cases in these encodings were not checked, as this system's iconv(3) does not write "
                        "them:" << unconverted;
}

TEST(TextFile, MissingAndOversizedFilesAreRefused)
{
    const auto path = std::filesystem::temp_directory_path() / ("qxprint-text-" + std::to_string(::getpid()));
    EXPECT_THROW(qx::print::ReadTextFile(path), TextError);
    std::ofstream(path, std::ios::binary) << "hello\n";
    EXPECT_EQ(qx::print::ReadTextFile(path), u"hello\n");
    std::filesystem::resize_file(path, qx::print::kMaxTextBytes + 1);
    EXPECT_THROW(qx::print::ReadTextFile(path), TextError);
    std::filesystem::remove(path);
}

} // namespace
