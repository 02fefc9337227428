#include "tools/qxprint/document/encodings/latin_languages.h"

#include <array>

namespace qx::print {
namespace {

using enum LatinFamily;

// Danish, Norwegian and Swedish are one language here: their texts name one another's places
// and people, and no encoding tells them apart. The DOS and Mac code pages are weighed for the
// languages of Western Europe's PCs and Macs, not Estonian's, Faroese's or Welsh's, whose
// letters they hold as well (õ, ð, â) but whose texts were written in others.
constexpr std::array kLanguages = std::to_array<LatinLanguage>({
    // English, with the letters of the words it borrows (café, naïve, façade, über).
    {Western | DosAndMac, U"àâçéèêëïñôöüæœ",
     U"the and of to in is it you that with for on are as be this was not at by from or have an but"},
    // French
    {Western | DosAndMac, U"àâæçéèêëîïôœùûüÿ",
     U"à où là très être été déjà ça çà a le la les de des du un une et est en que qui pas pour dans il elle ne "
     U"au aux sur avec ce cette mais nous vous je on bien merci"},
    // German
    {Western | DosAndMac, U"äöüßé",
     U"der die das und ist nicht ein eine zu den mit von sich auf für im dem des auch es ich sie wir über"},
    // Spanish
    {Western | DosAndMac, U"áéíóúñü",
     U"a o el la los las de del y que en un una es no por con para se lo su al como más pero sí muy ya qué está"},
    // Portuguese
    {Western | DosAndMac, U"áâãàçéêíóôõúü",
     U"o a os as de do da dos das e que em um uma é não à por com para se no na ao mais mas já são"},
    // Italian
    {Western | DosAndMac, U"àèéìíîòóùú",
     U"a o il lo la gli le di del che e è un una per non in con si ma più"},
    // Catalan
    {Western | DosAndMac, U"àçèéíïòóúü", U"a el la els les de del i que en un una és no per amb als"},
    // Dutch
    {Western | DosAndMac, U"áàéèëïóöüêô", U"de het een en van is dat niet op te in met voor zijn"},
    // Danish, Norwegian and Swedish
    {Western | DosAndMac, U"åäæöøéüóô",
     U"og i er det at en et til som på med for ikke den har jeg så och är att ett för inte jag du å ö ø"},
    // Finnish
    {Western | DosAndMac, U"åäöšž", U"ja on ei se että oli hän ovat"},
    // Icelandic: þ begins words, ð never does.
    {Western | DosAndMac, U"áðéíóúýþæö", U"og að er á í það ekki sem við hann þú ég um þá æ", U"", U"", U"ð",
     U"þ"},
    // Faroese
    {Western, U"áðíóúýæø", U"og at er á í tað ikki sum við hann tú eg um", U"", U"", U"ð"},
    // Estonian, in Western and Baltic encodings alike
    {Western | Baltic, U"äöõüšž", U"ja on ei see et ka oli kas mis või ma sa ta nad aga kui oma"},
    // Latvian
    {Baltic, U"āčēģīķļņšūž",
     U"un ir ar no uz par kā ka bet vai es tu viņš viņa mēs jūs viņi tas tā to šis šī nav jā nē arī kas kur ļoti "
     U"vēl bija būs jums man mums lūdzu paldies"},
    // Lithuanian
    {Baltic, U"ąčęėįšųūž",
     U"ir yra su iš į kad ar bet tai kaip jis ji aš tu mes jūs jie o nes dar čia kur kas labai taip ne buvo bus "
     U"mano jūsų ačiū prašau"},
    // Polish: before a vowel it writes "ci", "ni", "si", "zi" for ć, ń, ś, ź.
    {CentralEuropean, U"ąćęłńóśźż",
     U"i w z na nie do się to jest że o jak po co ale tak od za dla są już", U"ćńśź", U"aeiouyąęó"},
    // Czech
    {CentralEuropean, U"áčďéěíňóřšťúůýž", U"a je v se na to že s z o do ale jak by jsem jsou není při"},
    // Slovak, less its rare ĺ and ŕ: Latin-2 has them where Latin-1 has å and à.
    {CentralEuropean, U"áäčďéíľňóôšťúýž", U"a je v sa na to že s z o do ale ako by som nie"},
    // Hungarian
    {CentralEuropean, U"áéíóöőúüű", U"a az és hogy nem is egy van meg de ez csak mint volt ő"},
    // Slovene, Croatian and Bosnian
    {CentralEuropean, U"čćđšž", U"i in je u v se na da za su so ne od što"},
    // Romanian, in the cedilla letters Latin-2 has, and in the letters with a comma below of Latin-10
    {CentralEuropean, U"ăâîşţ",
     U"şi în de la cu o un nu pe că este sunt să din mai ce care pentru a i au ai am fi fost sau dar mi se te "
     U"le lui ei"},
    {SouthEastEuropean, U"ăâîșț",
     U"și în de la cu o un nu pe că este sunt să din mai ce care pentru a i au ai am fi fost sau dar mi se te "
     U"le lui ei"},
    // Maltese
    {SouthEuropean, U"ċġħżàèìòù",
     U"il u ta li hu hi huma jien int mhux għal ma minn fuq dan din kien kienet ukoll iżda biex għax ħafna"},
    // Esperanto
    {SouthEuropean, U"ĉĝĥĵŝŭ",
     U"la kaj de en estas mi vi li ŝi ni ili al ne por kun sed ĉu ĉi tiu tio kio kiu estis ankaŭ"},
    // Welsh: ŵ and ŷ in Latin-8 alone
    {Western | Celtic, U"âêîôûŵŷëïáéà",
     U"a ac â yn y yr mae i o ar ei eu ond hi fe ni chi nhw wedi bod roedd dydd gyda hefyd am"},
    // Turkish: ğ never begins a word.
    {Turkish, U"çğıöşüâîû",
     U"bir ve bu da de için ile ne mi çok daha gibi değil lütfen teşekkür ederim evet hayır şimdi", U"", U"", U"ğ"},
});

// The encodings' reader keeps a language in a bit of a 32-bit word.
static_assert(kLanguages.size() <= 32);

} // namespace

std::span<const LatinLanguage> LatinLanguages()
{
    return kLanguages;
}

} // namespace qx::print
