// The uninstaller's texts in every language it knows. Languages without a block of their own
// here read English; the blocks that are never chosen stay in their places.
#include "uninstall/language_blocks.h"

namespace vaskorin {
namespace {

// The place of a text is its meaning, and the translations keep the same eleven places: 0 to 2 are
// the title and captions, 3 to 5 the button labels with their access keys after the &, 6 the error
// title and 7 to 10 the messages. Entries 7 and 9 each carry one %s on a line of its own, which a
// translation must keep; 8 and 10 have none. Neighbouring literals without a comma form one
// string, as in entry 7, so a comma lost elsewhere would join two texts and move the later ones
// down a place.
constexpr Texts kEnglish = {
    "Delete Printer Drivers",
    "Select the printer drivers to uninstall:",
    "Printers using this driver:",
    "&Uninstall",
    "&Exit",
    "&Help",
    "Error",
    "The driver files are currently being used by the following drivers:\n%s\nThe printer uninstaller will not "
    "attempt to delete the driver files.",
    "The driver files are no longer in use.  Do you want to delete these files?",
    "The followings files are currently loaded:\n%s\nThey will not be removed.",
    "Do you really want to delete this driver?",
};

// Ten of the eleven entries are taken from kEnglish, so an edit there shows here as well; only
// entry 7 is its own, with a shorter last sentence. kEnglish has to stand above this table, since
// its entries are read at compile time.
constexpr Texts kEnglishUk = {
    kEnglish[0], kEnglish[1], kEnglish[2], kEnglish[3], kEnglish[4], kEnglish[5], kEnglish[6],
    "The driver files are currently being used by the following drivers:\n%s\nThey will not be removed.",
    kEnglish[8], kEnglish[9], kEnglish[10],
};

// Entries 3 and 4 both begin with A, so leaving takes its access key from the s and the three
// labels keep different keys: A, S and H. Two rows of kBlocks point here, and an edit changes
// both.
constexpr Texts kNorwegian = {
    "Slett skriverdrivere",
    "Velg skriverdriverne som skal avinstalleres:",
    "Skrivere som bruker denne driveren:",
    "&Avinstaller",
    "Av&slutt",
    "&Hjelp",
    "Feil",
    "Driverfilene brukes nå av disse driverne:\n%s\nAvinstalleringsprogrammet vil ikke forsøke å slette "
    "driverfilene.",
    "Driverfilene er ikke lenger i bruk. Vil du slette disse filene?",
    "Disse filene er lastet nå:\n%s\nDe blir ikke fjernet.",
    "Vil du virkelig slette denne driveren?",
};

// The space that ends the first half of entry 7 is needed: the halves are joined as they stand,
// and without it "poistaa" and "ohjaintiedostoja" would run together.
constexpr Texts kFinnish = {
    "Poista tulostinohjaimia",
    "Valitse poistettavat tulostinohjaimet:",
    "Tätä ohjainta käyttävät tulostimet:",
    "&Poista asennus",
    "&Lopeta",
    "&Ohje",
    "Virhe",
    "Seuraavat ohjaimet käyttävät ohjaintiedostoja:\n%s\nAsennuksen poisto-ohjelma ei yritä poistaa "
    "ohjaintiedostoja.",
    "Ohjaintiedostot eivät ole enää käytössä. Haluatko poistaa nämä tiedostot?",
    "Seuraavat tiedostot ovat ladattuina:\n%s\nNiitä ei poisteta.",
    "Haluatko varmasti poistaa tämän ohjaimen?",
};

// The access key of entry 4 is the v, because the A is taken by entry 3.
constexpr Texts kSwedish = {
    "Ta bort skrivardrivrutiner",
    "Välj de skrivardrivrutiner som ska avinstalleras:",
    "Skrivare som använder drivrutinen:",
    "&Avinstallera",
    "A&vsluta",
    "&Hjälp",
    "Fel",
    "Drivrutinsfilerna används just nu av följande drivrutiner:\n%s\nAvinstallationsprogrammet försöker inte ta "
    "bort drivrutinsfilerna.",
    "Drivrutinsfilerna används inte längre. Vill du ta bort filerna?",
    "Följande filer är inlästa just nu:\n%s\nDe tas inte bort.",
    "Vill du verkligen ta bort den här drivrutinen?",
};

// As A belongs to entry 3, entry 4 is reached by its s.
constexpr Texts kDanish = {
    "Slet printerdrivere",
    "Vælg de printerdrivere, der skal afinstalleres:",
    "Printere, der bruger denne driver:",
    "&Afinstaller",
    "Af&slut",
    "&Hjælp",
    "Fejl",
    "Driverfilerne bruges i øjeblikket af følgende drivere:\n%s\nAfinstallationsprogrammet forsøger ikke at slette "
    "driverfilerne.",
    "Driverfilerne bruges ikke længere. Vil du slette disse filer?",
    "Følgende filer er indlæst i øjeblikket:\n%s\nDe bliver ikke fjernet.",
    "Vil du virkelig slette denne driver?",
};

// In UTF-8 the umlauts take two bytes each: entry 0 has 22 characters but 23 bytes, so a length in
// bytes is no count of letters.
constexpr Texts kGerman = {
    "Druckertreiber löschen",
    "Zu deinstallierende Druckertreiber auswählen:",
    "Drucker, die diesen Treiber verwenden:",
    "&Deinstallieren",
    "&Beenden",
    "&Hilfe",
    "Fehler",
    "Die Treiberdateien werden zurzeit von folgenden Treibern verwendet:\n%s\nDas Deinstallationsprogramm löscht "
    "die Treiberdateien nicht.",
    "Die Treiberdateien werden nicht mehr verwendet. Möchten Sie diese Dateien löschen?",
    "Folgende Dateien sind zurzeit geladen:\n%s\nSie werden nicht entfernt.",
    "Möchten Sie diesen Treiber wirklich löschen?",
};

// The space before a colon or a question mark is French usage and belongs to the text. Rows 12 and
// 516 share this table, so a wording meant for one of them alone would need a table of its own.
constexpr Texts kFrench = {
    "Supprimer des pilotes d'imprimante",
    "Sélectionnez les pilotes d'imprimante à désinstaller :",
    "Imprimantes utilisant ce pilote :",
    "&Désinstaller",
    "&Quitter",
    "&Aide",
    "Erreur",
    "Les fichiers du pilote sont actuellement utilisés par les pilotes suivants :\n%s\nLe programme de "
    "désinstallation ne tentera pas de supprimer les fichiers du pilote.",
    "Les fichiers du pilote ne sont plus utilisés. Voulez-vous supprimer ces fichiers ?",
    "Les fichiers suivants sont actuellement chargés :\n%s\nIls ne seront pas supprimés.",
    "Voulez-vous vraiment supprimer ce pilote ?",
};

constexpr Texts kDutch = {
    "Printerstuurprogramma's verwijderen",
    "Selecteer de printerstuurprogramma's die u wilt verwijderen:",
    "Printers die dit stuurprogramma gebruiken:",
    "&Verwijderen",
    "&Afsluiten",
    "&Help",
    "Fout",
    "De bestanden van het stuurprogramma worden momenteel gebruikt door de volgende stuurprogramma's:\n%s\nHet "
    "verwijderprogramma probeert de bestanden van het stuurprogramma niet te verwijderen.",
    "De bestanden van het stuurprogramma worden niet meer gebruikt. Wilt u deze bestanden verwijderen?",
    "De volgende bestanden zijn momenteel geladen:\n%s\nZe worden niet verwijderd.",
    "Wilt u dit stuurprogramma echt verwijderen?",
};

constexpr Texts kCzech = {
    "Odstranit ovladače tiskáren",
    "Vyberte ovladače tiskáren, které chcete odinstalovat:",
    "Tiskárny používající tento ovladač:",
    "&Odinstalovat",
    "&Konec",
    "&Nápověda",
    "Chyba",
    "Soubory ovladače právě používají tyto ovladače:\n%s\nOdinstalační program se nepokusí soubory ovladače "
    "odstranit.",
    "Soubory ovladače se již nepoužívají. Chcete tyto soubory odstranit?",
    "Tyto soubory jsou právě načteny:\n%s\nNebudou odstraněny.",
    "Opravdu chcete tento ovladač odstranit?",
};

// The opening question marks of entries 8 and 10 belong to the sentences. Both rows numbered 10
// point to this table.
constexpr Texts kSpanish = {
    "Eliminar controladores de impresora",
    "Seleccione los controladores de impresora que desea desinstalar:",
    "Impresoras que usan este controlador:",
    "&Desinstalar",
    "&Salir",
    "&Ayuda",
    "Error",
    "Los archivos del controlador están siendo utilizados por los siguientes controladores:\n%s\nEl programa de "
    "desinstalación no intentará eliminar los archivos del controlador.",
    "Los archivos del controlador ya no se utilizan. ¿Desea eliminar estos archivos?",
    "Los siguientes archivos están cargados:\n%s\nNo se eliminarán.",
    "¿Desea realmente eliminar este controlador?",
};

// The letters after the & are Cyrillic and take two bytes each in UTF-8: entry 4 has 6 characters
// and 11 bytes. Code looking for the access key therefore has to take a whole character, not the
// next byte.
constexpr Texts kRussian = {
    "Удаление драйверов принтеров",
    "Выберите драйверы принтеров для удаления:",
    "Принтеры, использующие этот драйвер:",
    "&Удалить",
    "&Выход",
    "&Справка",
    "Ошибка",
    "Файлы драйвера сейчас используются следующими драйверами:\n%s\nПрограмма удаления не будет удалять файлы "
    "драйвера.",
    "Файлы драйвера больше не используются. Удалить эти файлы?",
    "Следующие файлы сейчас загружены:\n%s\nОни не будут удалены.",
    "Вы действительно хотите удалить этот драйвер?",
};

constexpr Texts kItalian = {
    "Elimina driver di stampa",
    "Selezionare i driver di stampa da disinstallare:",
    "Stampanti che usano questo driver:",
    "&Disinstalla",
    "&Esci",
    "&Guida",
    "Errore",
    "I file del driver sono attualmente usati dai seguenti driver:\n%s\nIl programma di disinstallazione non "
    "tenterà di eliminare i file del driver.",
    "I file del driver non sono più in uso. Eliminare questi file?",
    "I seguenti file sono attualmente caricati:\n%s\nNon verranno rimossi.",
    "Eliminare veramente questo driver?",
};

// The semicolons inside entries 8 and 10 are the Greek question mark, not stray punctuation. Entry
// 7 is split right after its second line break, so unlike the other tables it needs no space at
// the join. The access key of entry 4 is the ξ, which avoids the accented first letter.
constexpr Texts kGreek = {
    "Διαγραφή προγραμμάτων οδήγησης εκτυπωτή",
    "Επιλέξτε τα προγράμματα οδήγησης εκτυπωτή για κατάργηση:",
    "Εκτυπωτές που χρησιμοποιούν αυτό το πρόγραμμα οδήγησης:",
    "&Κατάργηση",
    "Έ&ξοδος",
    "&Βοήθεια",
    "Σφάλμα",
    "Τα αρχεία του προγράμματος οδήγησης χρησιμοποιούνται αυτή τη στιγμή από τα εξής προγράμματα οδήγησης:\n%s\n"
    "Το πρόγραμμα κατάργησης δεν θα επιχειρήσει να διαγράψει τα αρχεία του προγράμματος οδήγησης.",
    "Τα αρχεία του προγράμματος οδήγησης δεν χρησιμοποιούνται πλέον. Θέλετε να διαγραφούν αυτά τα αρχεία;",
    "Τα εξής αρχεία είναι φορτωμένα αυτή τη στιγμή:\n%s\nΔεν θα καταργηθούν.",
    "Θέλετε σίγουρα να διαγράψετε αυτό το πρόγραμμα οδήγησης;",
};

constexpr Texts kPolish = {
    "Usuwanie sterowników drukarek",
    "Wybierz sterowniki drukarek do odinstalowania:",
    "Drukarki używające tego sterownika:",
    "&Odinstaluj",
    "&Zakończ",
    "&Pomoc",
    "Błąd",
    "Pliki sterownika są obecnie używane przez następujące sterowniki:\n%s\nProgram dezinstalacyjny nie będzie "
    "próbował usunąć plików sterownika.",
    "Pliki sterownika nie są już używane. Czy chcesz usunąć te pliki?",
    "Następujące pliki są obecnie załadowane:\n%s\nNie zostaną usunięte.",
    "Czy na pewno chcesz usunąć ten sterownik?",
};

// The wording is Brazilian, as in "arquivos" and "excluir", and row 22 is the one row that leads
// to it.
constexpr Texts kPortuguese = {
    "Excluir drivers de impressora",
    "Selecione os drivers de impressora a desinstalar:",
    "Impressoras que usam este driver:",
    "&Desinstalar",
    "&Sair",
    "A&juda",
    "Erro",
    "Os arquivos do driver estão sendo usados pelos seguintes drivers:\n%s\nO desinstalador não tentará excluir os "
    "arquivos do driver.",
    "Os arquivos do driver não estão mais em uso. Deseja excluir esses arquivos?",
    "Os seguintes arquivos estão carregados no momento:\n%s\nEles não serão removidos.",
    "Deseja realmente excluir este driver?",
};

// The dotless ı and the dotted i are different letters here, so neither may be replaced by the
// other when a text is edited. The access key of entry 4 is Ç, again more than one byte in UTF-8.
constexpr Texts kTurkish = {
    "Yazıcı Sürücülerini Sil",
    "Kaldırılacak yazıcı sürücülerini seçin:",
    "Bu sürücüyü kullanan yazıcılar:",
    "&Kaldır",
    "&Çıkış",
    "&Yardım",
    "Hata",
    "Sürücü dosyaları şu anda aşağıdaki sürücüler tarafından kullanılıyor:\n%s\nKaldırma programı sürücü "
    "dosyalarını silmeye çalışmayacak.",
    "Sürücü dosyaları artık kullanılmıyor. Bu dosyaları silmek istiyor musunuz?",
    "Aşağıdaki dosyalar şu anda yüklü:\n%s\nKaldırılmayacaklar.",
    "Bu sürücüyü gerçekten silmek istiyor musunuz?",
};

// It has the same eleven places as the other tables, so an index from 0 to 10 stays valid for the
// block numbered 0.
constexpr Texts kEmpty = {"", "", "", "", "", "", "", "", "", "", ""};

// Each row pairs a number with a table, and several rows may share one: 513, 17, 18, 514, 515 and
// 517 all lead to kEnglish. The numbers are not sorted, so a binary search would fail, and they
// are not unique: 20 and 10 each stand twice, with the same table both times, so either row gives
// the same texts. A new language needs its table above this array and a row here.
constexpr LanguageBlock kBlocks[] = {
    {513, &kEnglish},   {512, &kEnglishUk}, {20, &kNorwegian}, {20, &kNorwegian},   {11, &kFinnish},
    {29, &kSwedish},    {6, &kDanish},      {7, &kGerman},     {12, &kFrench},      {19, &kDutch},
    {17, &kEnglish},    {18, &kEnglish},    {514, &kEnglish},  {515, &kEnglish},    {5, &kCzech},
    {10, &kSpanish},    {10, &kSpanish},    {25, &kRussian},   {16, &kItalian},     {516, &kFrench},
    {517, &kEnglish},   {8, &kGreek},       {21, &kPolish},    {22, &kPortuguese},  {31, &kTurkish},
    {0, &kEmpty},
};
// This counts rows, not languages: with 20 and 10 repeated, the 26 rows hold 24 different numbers.
// Adding or dropping a row stops the build until the count is changed too; a changed order or a
// wrong table passes unnoticed.
static_assert(std::size(kBlocks) == 26);

} // namespace

// The span refers to the array itself, which lives as long as the program, so callers may keep it
// and the table pointers in its rows without copying. It gives the rows in their written order,
// repeated ones included.
std::span<const LanguageBlock> LanguageBlocks() { return kBlocks; }

} // namespace vaskorin
