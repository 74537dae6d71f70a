/*
 * Holds one table of viewer strings for each translated language and picks a table from a help
 * file's name. HelpFileLanguageId reads the number after the last underscore of the name's
 * complete base name. TextsForLanguage looks that number up in kLanguages and falls back to the
 * English table, and TextsForHelpFile chains the two. The tables are namespace-scope constexpr
 * objects with static storage, so the references returned stay valid for the whole run. HelpWindow
 * takes them for its actions, the contents pane and the find bar.
 */
#include "pagelight/viewer_texts.h"

#include <QFileInfo>

#include <array>

namespace pagelight {

namespace {

// Designated initializers must follow the declaration order of ViewerTexts, and every table here
// sets the same fields in that order, so a field added to the struct needs an entry in all nine
// tables. Titles and short labels are plain text. Each *_body is an HTML fragment whose %1 takes
// the help file's name inside <code>. unreadable_body has a second slot, %2, after the colon, and
// its template ends the sentence with its own full stop after %2.
constexpr ViewerTexts kEnglish = {
    .back = "Back",
    .forward = "Forward",
    .contents = "Contents",
    .contents_tip = "Show or hide the table of contents",
    .find = "Find",
    .find_next = "Find next",
    .find_previous = "Find previous",
    .close_find_bar = "Close find bar",
    .zoom_out = "Zoom out",
    .actual_size = "Actual size",
    .zoom_in = "Zoom in",
    .quit = "Quit",
    .find_placeholder = "Find in page",
    .previous_match = "Previous match",
    .next_match = "Next match",
    .close = "Close",
    .match_case = "Match case",
    .not_found = "Not found",
    .match_count = "%1 of %2",
    .missing_title = "Help file not found",
    .missing_body =
        "<p>There is no help file <code>%1</code>.</p>"
        "<p>Help files lie beside the program, one for each language that has help. There is none "
        "for this language: it came without help, or its help file was removed. To read the help "
        "in another language, choose that language in the program and open the help again.</p>",
    .not_a_file_title = "Cannot show the help file",
    .not_a_file_body =
        "<p><code>%1</code> is not a help file: it is a folder or a special file.</p>",
    .unreadable_title = "Cannot read the help file",
    .unreadable_body = "<p>The help file <code>%1</code> could not be read: %2.</p>",
    .too_large_title = "Cannot show the help file",
    .too_large_body =
        "<p>The file <code>%1</code> is far larger than any help file, so it is not shown.</p>",
    .empty_title = "Empty help file",
    .empty_body = "<p>The help file <code>%1</code> contains nothing to show.</p>",
    .clear_find_field = "Clear search text",
};

// Long literals are split across lines and joined by the compiler. Where a word follows, a piece
// must end in a space, as "Hilfe " does before "gibt", or the joined text runs two words together.
// Umlauts and ß are written as UTF-8 in the source, and SetActionText reads the labels with
// QString::fromUtf8.
constexpr ViewerTexts kGerman = {
    .back = "Zurück",
    .forward = "Vorwärts",
    .contents = "Inhalt",
    .contents_tip = "Inhaltsverzeichnis ein- oder ausblenden",
    .find = "Suchen",
    .find_next = "Weitersuchen",
    .find_previous = "Rückwärts suchen",
    .close_find_bar = "Suchleiste schließen",
    .zoom_out = "Verkleinern",
    .actual_size = "Originalgröße",
    .zoom_in = "Vergrößern",
    .quit = "Beenden",
    .find_placeholder = "Auf der Seite suchen",
    .previous_match = "Vorheriger Treffer",
    .next_match = "Nächster Treffer",
    .close = "Schließen",
    .match_case = "Groß-/Kleinschreibung beachten",
    .not_found = "Nicht gefunden",
    .match_count = "%1 von %2",
    .missing_title = "Hilfedatei nicht gefunden",
    .missing_body =
        "<p>Die Hilfedatei <code>%1</code> gibt es nicht.</p>"
        "<p>Die Hilfedateien liegen neben dem Programm, eine für jede Sprache, zu der es eine "
        "Hilfe "
        "gibt. Für diese Sprache liegt dort keine: Sie wurde ohne Hilfe geliefert, oder ihre "
        "Hilfedatei wurde entfernt. Um die Hilfe in einer anderen Sprache zu lesen, wählen Sie "
        "diese Sprache im Programm und öffnen Sie die Hilfe erneut.</p>",
    .not_a_file_title = "Die Hilfedatei kann nicht angezeigt werden",
    .not_a_file_body =
        "<p><code>%1</code> ist keine Hilfedatei, sondern ein Ordner oder eine Spezialdatei.</p>",
    .unreadable_title = "Die Hilfedatei kann nicht gelesen werden",
    .unreadable_body = "<p>Die Hilfedatei <code>%1</code> konnte nicht gelesen werden: %2.</p>",
    .too_large_title = "Die Hilfedatei kann nicht angezeigt werden",
    .too_large_body =
        "<p>Die Datei <code>%1</code> ist weit größer als jede Hilfedatei und wird "
        "deshalb nicht angezeigt.</p>",
    .empty_title = "Leere Hilfedatei",
    .empty_body = "<p>Die Hilfedatei <code>%1</code> enthält nichts, was sich anzeigen ließe.</p>",
    .clear_find_field = "Suchtext löschen",
};

constexpr ViewerTexts kFrench = {
    .back = "Précédent",
    .forward = "Suivant",
    .contents = "Sommaire",
    .contents_tip = "Afficher ou masquer le sommaire",
    .find = "Rechercher",
    .find_next = "Rechercher le suivant",
    .find_previous = "Rechercher le précédent",
    .close_find_bar = "Fermer la barre de recherche",
    .zoom_out = "Zoom arrière",
    .actual_size = "Taille réelle",
    .zoom_in = "Zoom avant",
    .quit = "Quitter",
    .find_placeholder = "Rechercher dans la page",
    .previous_match = "Occurrence précédente",
    .next_match = "Occurrence suivante",
    .close = "Fermer",
    .match_case = "Respecter la casse",
    .not_found = "Introuvable",
    .match_count = "%1 sur %2",
    .missing_title = "Fichier d’aide introuvable",
    .missing_body =
        "<p>Le fichier d’aide <code>%1</code> n’existe pas.</p>"
        "<p>Les fichiers d’aide se trouvent à côté du programme, un pour chaque langue dotée d’une "
        "aide. Il n’y en a aucun pour cette langue\u00A0: elle a été fournie sans aide, ou son "
        "fichier d’aide a été supprimé. Pour lire l’aide dans une autre langue, choisissez cette "
        "langue dans le programme, puis ouvrez de nouveau l’aide.</p>",
    .not_a_file_title = "Impossible d’afficher le fichier d’aide",
    .not_a_file_body =
        "<p><code>%1</code> n’est pas un fichier d’aide\u00A0: c’est un dossier ou "
        "un fichier spécial.</p>",
    .unreadable_title = "Impossible de lire le fichier d’aide",
    .unreadable_body = "<p>Le fichier d’aide <code>%1</code> n’a pas pu être lu\u00A0: %2.</p>",
    .too_large_title = "Impossible d’afficher le fichier d’aide",
    .too_large_body =
        "<p>Le fichier <code>%1</code> est bien plus volumineux qu’un fichier "
        "d’aide\u00A0; il n’est donc pas affiché.</p>",
    .empty_title = "Fichier d’aide vide",
    .empty_body = "<p>Le fichier d’aide <code>%1</code> ne contient rien à afficher.</p>",
    .clear_find_field = "Effacer le texte recherché",
};

// Same fields and placeholders as the English table. The slot %2 in unreadable_body sits at the
// end of the sentence, just before the full stop that the template supplies, as in every other
// table.
constexpr ViewerTexts kItalian = {
    .back = "Indietro",
    .forward = "Avanti",
    .contents = "Sommario",
    .contents_tip = "Mostra o nascondi il sommario",
    .find = "Trova",
    .find_next = "Trova successivo",
    .find_previous = "Trova precedente",
    .close_find_bar = "Chiudi la barra di ricerca",
    .zoom_out = "Riduci",
    .actual_size = "Dimensioni effettive",
    .zoom_in = "Ingrandisci",
    .quit = "Esci",
    .find_placeholder = "Trova nella pagina",
    .previous_match = "Risultato precedente",
    .next_match = "Risultato successivo",
    .close = "Chiudi",
    .match_case = "Maiuscole/minuscole",
    .not_found = "Nessun risultato",
    .match_count = "%1 di %2",
    .missing_title = "File della guida non trovato",
    .missing_body =
        "<p>Il file della guida <code>%1</code> non esiste.</p>"
        "<p>I file della guida si trovano accanto al programma, uno per ogni lingua che ha una "
        "guida. Per questa lingua non ce n’è nessuno: è stata fornita senza guida, oppure il suo "
        "file della guida è stato rimosso. Per leggere la guida in un’altra lingua, sceglierla "
        "nel programma e aprire di nuovo la guida.</p>",
    .not_a_file_title = "Impossibile mostrare il file della guida",
    .not_a_file_body =
        "<p><code>%1</code> non è un file della guida: è una cartella o un file speciale.</p>",
    .unreadable_title = "Impossibile leggere il file della guida",
    .unreadable_body =
        "<p>Non è stato possibile leggere il file della guida <code>%1</code>: %2.</p>",
    .too_large_title = "Impossibile mostrare il file della guida",
    .too_large_body =
        "<p>Il file <code>%1</code> è molto più grande di qualsiasi file della "
        "guida, perciò non viene mostrato.</p>",
    .empty_title = "File della guida vuoto",
    .empty_body = "<p>Il file della guida <code>%1</code> non contiene nulla da mostrare.</p>",
    .clear_find_field = "Cancella il testo da cercare",
};

// match_count names %2 before %1 because the total comes first in Japanese. With %1 = 3 and %2 =
// 12 filled in by number, this reads "12 件中 3 件目" where English reads "3 of 12". unreadable_body
// puts %2 in full-width parentheses instead of after a colon, and the sentence then ends with the
// Japanese full stop.
constexpr ViewerTexts kJapanese = {
    .back = "戻る",
    .forward = "進む",
    .contents = "目次",
    .contents_tip = "目次を表示または非表示にします",
    .find = "検索",
    .find_next = "次を検索",
    .find_previous = "前を検索",
    .close_find_bar = "検索バーを閉じる",
    .zoom_out = "縮小",
    .actual_size = "実際のサイズ",
    .zoom_in = "拡大",
    .quit = "終了",
    .find_placeholder = "ページ内を検索",
    .previous_match = "前の一致",
    .next_match = "次の一致",
    .close = "閉じる",
    .match_case = "大文字と小文字を区別",
    .not_found = "見つかりません",
    .match_count = "%2 件中 %1 件目",
    .missing_title = "ヘルプファイルが見つかりません",
    .missing_body =
        "<p>ヘルプファイル <code>%1</code> は存在しません。</p>"
        "<p>ヘルプファイルは、ヘルプのある言語ごとに 1 つずつプログラムと同じフォルダーに置かれて"
        "います。この言語のヘルプファイルはありません。ヘルプなしで提供された言語か、ヘルプファイル"
        "が削除されたかのどちらかです。別の言語のヘルプを読むには、プログラムでその言語を選んでから"
        "、もう一度ヘルプを開いてください。</p>",
    .not_a_file_title = "ヘルプファイルを表示できません",
    .not_a_file_body =
        "<p><code>%1</code> はヘルプファイルではなく、フォルダーまたは特殊なファイルです。</p>",
    .unreadable_title = "ヘルプファイルを読み込めません",
    .unreadable_body = "<p>ヘルプファイル <code>%1</code> を読み込めませんでした（%2）。</p>",
    .too_large_title = "ヘルプファイルを表示できません",
    .too_large_body =
        "<p>ファイル <code>%1</code> はヘルプファイルとしては大きすぎるため、表示しません。</p>",
    .empty_title = "空のヘルプファイル",
    .empty_body = "<p>ヘルプファイル <code>%1</code> には表示する内容がありません。</p>",
    .clear_find_field = "検索文字列を消去",
};

// Reached only through id 1043 in kLanguages, so a help file named with any other number never
// shows these strings. missing_body uses the informal form of address throughout.
constexpr ViewerTexts kDutch = {
    .back = "Terug",
    .forward = "Vooruit",
    .contents = "Inhoud",
    .contents_tip = "Inhoudsopgave tonen of verbergen",
    .find = "Zoeken",
    .find_next = "Volgende zoeken",
    .find_previous = "Vorige zoeken",
    .close_find_bar = "Zoekbalk sluiten",
    .zoom_out = "Uitzoomen",
    .actual_size = "Werkelijke grootte",
    .zoom_in = "Inzoomen",
    .quit = "Afsluiten",
    .find_placeholder = "Zoeken op deze pagina",
    .previous_match = "Vorige overeenkomst",
    .next_match = "Volgende overeenkomst",
    .close = "Sluiten",
    .match_case = "Hoofdlettergevoelig",
    .not_found = "Niet gevonden",
    .match_count = "%1 van %2",
    .missing_title = "Helpbestand niet gevonden",
    .missing_body =
        "<p>Het helpbestand <code>%1</code> bestaat niet.</p>"
        "<p>De helpbestanden staan naast het programma, één voor elke taal met help. Voor deze "
        "taal staat er geen: de taal is zonder help geleverd, of het helpbestand is verwijderd. "
        "Wil je de help in een andere taal lezen, kies dan die taal in het programma en open de "
        "help opnieuw.</p>",
    .not_a_file_title = "Helpbestand kan niet worden weergegeven",
    .not_a_file_body =
        "<p><code>%1</code> is geen helpbestand, maar een map of een speciaal bestand.</p>",
    .unreadable_title = "Helpbestand kan niet worden gelezen",
    .unreadable_body = "<p>Het helpbestand <code>%1</code> kon niet worden gelezen: %2.</p>",
    .too_large_title = "Helpbestand kan niet worden weergegeven",
    .too_large_body =
        "<p>Het bestand <code>%1</code> is veel groter dan welk helpbestand ook en "
        "wordt daarom niet weergegeven.</p>",
    .empty_title = "Leeg helpbestand",
    .empty_body = "<p>Het helpbestand <code>%1</code> bevat niets om weer te geven.</p>",
    .clear_find_field = "Zoektekst wissen",
};

// Reached only through id 1046. Any id that kLanguages does not list gets the English table, not
// this one.
constexpr ViewerTexts kPortugueseBrazil = {
    .back = "Voltar",
    .forward = "Avançar",
    .contents = "Sumário",
    .contents_tip = "Mostrar ou ocultar o sumário",
    .find = "Localizar",
    .find_next = "Localizar próxima",
    .find_previous = "Localizar anterior",
    .close_find_bar = "Fechar a barra de localização",
    .zoom_out = "Diminuir zoom",
    .actual_size = "Tamanho real",
    .zoom_in = "Aumentar zoom",
    .quit = "Sair",
    .find_placeholder = "Localizar na página",
    .previous_match = "Ocorrência anterior",
    .next_match = "Próxima ocorrência",
    .close = "Fechar",
    .match_case = "Diferenciar maiúsculas e minúsculas",
    .not_found = "Não encontrado",
    .match_count = "%1 de %2",
    .missing_title = "Arquivo de ajuda não encontrado",
    .missing_body =
        "<p>O arquivo de ajuda <code>%1</code> não existe.</p>"
        "<p>Os arquivos de ajuda ficam ao lado do programa, um para cada idioma que tem ajuda. "
        "Não há nenhum para este idioma: ele foi fornecido sem ajuda, ou o arquivo de ajuda foi "
        "removido. Para ler a ajuda em outro idioma, escolha esse idioma no programa e abra a "
        "ajuda novamente.</p>",
    .not_a_file_title = "Não é possível exibir o arquivo de ajuda",
    .not_a_file_body =
        "<p><code>%1</code> não é um arquivo de ajuda: é uma pasta ou um arquivo especial.</p>",
    .unreadable_title = "Não é possível ler o arquivo de ajuda",
    .unreadable_body = "<p>Não foi possível ler o arquivo de ajuda <code>%1</code>: %2.</p>",
    .too_large_title = "Não é possível exibir o arquivo de ajuda",
    .too_large_body =
        "<p>O arquivo <code>%1</code> é muito maior do que qualquer arquivo de "
        "ajuda, por isso não é exibido.</p>",
    .empty_title = "Arquivo de ajuda vazio",
    .empty_body = "<p>O arquivo de ajuda <code>%1</code> não contém nada para exibir.</p>",
    .clear_find_field = "Limpar o texto da pesquisa",
};

// The toolbar shows the text of Back, Forward, Contents and Find beside their icons, so these four
// labels appear in full on it. The zoom buttons show only "−" and "+" and take zoom_out and
// zoom_in as their accessible names instead.
constexpr ViewerTexts kRussian = {
    .back = "Назад",
    .forward = "Вперёд",
    .contents = "Содержание",
    .contents_tip = "Показать или скрыть содержание",
    .find = "Найти",
    .find_next = "Найти следующее",
    .find_previous = "Найти предыдущее",
    .close_find_bar = "Закрыть панель поиска",
    .zoom_out = "Уменьшить",
    .actual_size = "Исходный размер",
    .zoom_in = "Увеличить",
    .quit = "Выход",
    .find_placeholder = "Найти на странице",
    .previous_match = "Предыдущее совпадение",
    .next_match = "Следующее совпадение",
    .close = "Закрыть",
    .match_case = "Учитывать регистр",
    .not_found = "Не найдено",
    .match_count = "%1 из %2",
    .missing_title = "Файл справки не найден",
    .missing_body =
        "<p>Файла справки <code>%1</code> не существует.</p>"
        "<p>Файлы справки лежат рядом с программой, по одному для каждого языка, у которого есть "
        "справка. Для этого языка файла там нет: язык поставляется без справки, или его файл "
        "справки был удалён. Чтобы прочитать справку на другом языке, выберите этот язык в "
        "программе и снова откройте справку.</p>",
    .not_a_file_title = "Не удаётся показать файл справки",
    .not_a_file_body = "<p><code>%1</code> — не файл справки, а папка или специальный файл.</p>",
    .unreadable_title = "Не удаётся прочитать файл справки",
    .unreadable_body = "<p>Не удалось прочитать файл справки <code>%1</code>: %2.</p>",
    .too_large_title = "Не удаётся показать файл справки",
    .too_large_body =
        "<p>Файл <code>%1</code> намного больше любого файла справки, поэтому он "
        "не показан.</p>",
    .empty_title = "Пустой файл справки",
    .empty_body = "<p>В файле справки <code>%1</code> нет ничего, что можно показать.</p>",
    .clear_find_field = "Очистить текст поиска",
};

// Last in kLanguages and reached through 3082 alone. The linear scan in TextsForLanguage gets here
// after nine comparisons, which costs nothing noticeable with ten entries.
constexpr ViewerTexts kSpanish = {
    .back = "Atrás",
    .forward = "Adelante",
    .contents = "Contenido",
    .contents_tip = "Mostrar u ocultar el contenido",
    .find = "Buscar",
    .find_next = "Buscar siguiente",
    .find_previous = "Buscar anterior",
    .close_find_bar = "Cerrar la barra de búsqueda",
    .zoom_out = "Alejar",
    .actual_size = "Tamaño real",
    .zoom_in = "Acercar",
    .quit = "Salir",
    .find_placeholder = "Buscar en la página",
    .previous_match = "Coincidencia anterior",
    .next_match = "Coincidencia siguiente",
    .close = "Cerrar",
    .match_case = "Coincidir mayúsculas y minúsculas",
    .not_found = "No encontrado",
    .match_count = "%1 de %2",
    .missing_title = "No se encuentra el archivo de ayuda",
    .missing_body =
        "<p>El archivo de ayuda <code>%1</code> no existe.</p>"
        "<p>Los archivos de ayuda están junto al programa, uno por cada idioma que tiene ayuda. "
        "Para este idioma no hay ninguno: se distribuyó sin ayuda o se eliminó su archivo de "
        "ayuda. Para leer la ayuda en otro idioma, elija ese idioma en el programa y vuelva a "
        "abrir la ayuda.</p>",
    .not_a_file_title = "No se puede mostrar el archivo de ayuda",
    .not_a_file_body =
        "<p><code>%1</code> no es un archivo de ayuda: es una carpeta o un archivo especial.</p>",
    .unreadable_title = "No se puede leer el archivo de ayuda",
    .unreadable_body = "<p>No se pudo leer el archivo de ayuda <code>%1</code>: %2.</p>",
    .too_large_title = "No se puede mostrar el archivo de ayuda",
    .too_large_body =
        "<p>El archivo <code>%1</code> es mucho más grande que cualquier archivo "
        "de ayuda, por lo que no se muestra.</p>",
    .empty_title = "Archivo de ayuda vacío",
    .empty_body = "<p>El archivo de ayuda <code>%1</code> no contiene nada que mostrar.</p>",
    .clear_find_field = "Borrar el texto de búsqueda",
};

// Pairs a numeric id with one of the tables above. Several ids may share one set of strings:
// kLanguages lists ten pairs, and two of them point at the English table.
struct LanguageTexts {
  // Compared for equality with the number that HelpFileLanguageId returns. The ids in kLanguages
  // are distinct, so the first match is also the only one.
  int language_id;
  // Points at a namespace-scope constexpr table that is never owned or freed, so references taken
  // from it stay valid.
  const ViewerTexts* texts;
};

// The ids are those the help files are named with.
constexpr std::array kLanguages = {
    LanguageTexts{1033, &kEnglish}, LanguageTexts{2057, &kEnglish},
    LanguageTexts{1031, &kGerman},  LanguageTexts{1036, &kFrench},
    LanguageTexts{1040, &kItalian}, LanguageTexts{1041, &kJapanese},
    LanguageTexts{1043, &kDutch},   LanguageTexts{1046, &kPortugueseBrazil},
    LanguageTexts{1049, &kRussian}, LanguageTexts{3082, &kSpanish},
};

}  // namespace

// Takes the number after the last underscore of the file name without its final suffix, or 0 when
// there is none. "help_1031.md" gives 1031, while "help.md", "help_de.md", "help_-5.md" and
// "help_1031.old.md" all give 0; the stem of the last one ends in "1031.old".
int HelpFileLanguageId(const QString& path) {
  const QString stem = QFileInfo(path).completeBaseName();
  // The last underscore counts, so a name such as "user_guide_1036.md" still yields 1036.
  const qsizetype separator = stem.lastIndexOf(u'_');
  if (separator < 0)
    return 0;
  bool isNumber = false;
  // toInt sets isNumber to false for text such as "de" or "1031.old", and the parsed value is then
  // discarded.
  const int id = stem.mid(separator + 1).toInt(&isNumber);
  // Zero and negative numbers fold into 0, the value that means no language; TextsForLanguage
  // answers it with English.
  return isNumber && id > 0 ? id : 0;
}

// Scans kLanguages in order and returns the first table whose id matches. An id that is not
// listed, 0 included, gets the English table; this is also what ShowUsage receives when it passes
// 0.
const ViewerTexts& TextsForLanguage(int languageId) {
  for (const LanguageTexts& language : kLanguages) {
    if (language.language_id == languageId)
      return *language.texts;
  }
  // Reached for any id without an entry. English then stands in for every untranslated language,
  // so each caller still gets a complete table.
  return kEnglish;
}

// Combines the two lookups: "help_1036.md" yields the French table, while "help_9999.md" and
// "help.md" yield the English one.
const ViewerTexts& TextsForHelpFile(const QString& path) {
  return TextsForLanguage(HelpFileLanguageId(path));
}

// Lists every id in kLanguages in table order, including ids that share a table. The result has
// ten entries, with both 1033 and 2057 for English.
std::vector<int> TranslatedLanguageIds() {
  std::vector<int> ids;
  for (const LanguageTexts& language : kLanguages)
    ids.push_back(language.language_id);
  return ids;
}

}  // namespace pagelight
