/*
 * Supplies the Polish guide text for each wizard tab and the help text behind the "?" buttons.
 * TabHintText picks by tab position, fieldHintText by the button's object name, and for one button
 * also by the mission type. The texts are constant UTF-8 literals that become QStrings only when
 * asked for, with the mission's folder name put in where a text has a mark for it. Nothing here
 * opens a window or keeps state: an empty result from fieldHintText tells the dialog to show no
 * message.
 */
#include "wizard/wizardhints.h"

#include <array>

namespace {

// The index is the tab's position in PageControl1, so moving a tab means moving its text. Adjacent
// literals join into one text and a comma ends it; with a comma missing, two texts would merge and
// the last element would be a null pointer. The size is fixed at 5, so a sixth text needs a new
// size, or it will not compile.
const std::array<const char *, 5> kTabHints = {
    "Witaj. Jeśli nie posiadasz doświadczenia w tworzeniu misji do modułu „Grimwake”, to skorzystaj z tych "
    "podpowiedź aby wykonać prostą misje. Wybierz z listy „Typ zadania” ustawienie numer 1. Teraz przejdź do "
    "następnej zakładki.",
    "Tę zakładkę można pozostawić bez zmian. Warunek będzie automatycznie przypisany. Kolejna misja będzie dostępna "
    "jeżeli ta misja zostanie prawidłowo (lub nie prawidłowo) wykonana. Czyli po M00 będzie M01, po M01 będzie M02 "
    ".itd. Jedyną rzeczą jaką tutaj można zaznaczyć to „Misja musi zostać wykonana prawidłowo (MissionOK)” i kolejna "
    "misja będzie dostępna tylko po prawidłowym wykonaniu tej misji. Przejdź do kolejnej zakładki.",
    "Uzupełniamy dwa pola obowiązkowe „Pozycja początkowa” i „Miejsce ewakuacji”. Po wykonaniu tej czynności "
    "przechodzimy do następnej zakładki.",
    "W tej zakładce obowiązkowo uzupełniamy pole „Zwykłe wojsko”. Podaj ile ma być dostępnych żołnierzy. Pamiętaj "
    "aby umieścić 32 wrogów na mapie. W pole możesz wpisać mniejszą ilość na np. 10, 20 .itp. Dodatkowo można jeszcze "
    "uzupełnić pole „Zapłata”. Ile dostaniemy za prawidłowo wykonane zadanie. Przejdź do kolejnej zakładki.",
    "Tę zakładkę można pominąć. Jeśli tak uczynimy, to w pokoju odpraw nie będzie informacji o zadaniu. Będzie pusta "
    "strona oraz brak zdjęć. Jeśli natomiast chcesz wykonać informacje o misji w pokój odpraw, to uzupełni pola "
    "„Ilość stron w pokoju odpraw” i „Ilość obrazków wyświetlanych w pokoju odpraw”. Więcej informacji na ten temat "
    "znajdziesz w pliku „Torvik edycja kampanii.pdf”.",
};

// Pairs a button's object name with its text. Both pointers refer to string literals, so there is
// nothing to free.
struct FieldHint
{
    const char *button;
    const char *text;
};

// Shared by the eight buttons from SpeedButton22 to SpeedButton29, so a change here reaches all of
// them.
const char kQuoteHint[] = "Opis działania tego parametru znajdziemy w pliku „Torvik edycja kampanii.pdf”.";

// Texts that are returned exactly as they stand. One with a {folder} mark belongs in kFolderHints
// instead, because the mark is not replaced for this table. The names have to match the form's
// buttons; a button in neither table, such as SpeedButton35, shows nothing when clicked. A
// backslash in a path is written doubled.
const FieldHint kFieldHints[] = {
    {"SpeedButton1",
     "Podajemy ilu cywili musimy uratować aby ukończyć zadanie. Jeśli na mapie pozostawiliśmy 10 cywili, to tu "
     "wpisujemy minimalną ilość jaką musimy uratować np. 5. Czyli pięciu możemy stracić, ale pozostałych pięciu "
     "musimy uratować. Możemy wpisać 10 co oznacza że wszystkich musimy uratować."},
    {"SpeedButton5",
     "W zadaniu typ=11, najemnicy muszą udać się do wyznaczonych miejsc według kolejności : "
     "Waypoint1>Waypoint2>Waypoint3>Waypoint4 itd. Te parametry mają też zastosowanie w misjach typ=12, ale tutaj "
     "kolejność nie obowiązuje."},
    {"SpeedButton32",
     "Zaznacz jeżeli misja musi zostać wykonana prawidłowo, aby odblokować kolejną misję. Odznacz jeśli misja nie "
     "musi być prawidłowo wykonana. Gdy zostawimy element nie zaznaczony, a cały oddział polegnie na tej misji, to po "
     "powrocie do bazy i rozmowie z szefem kolejna misja zostanie odblokowana."},
    {"SpeedButton47",
     "Zaznacz jeżeli chcesz, aby misja była ostatnim zadaniem w kampanii. Jeżeli naszą kampanię mamy bardzo "
     "rozbudowaną, to zakończeń możemy przypisać więcej."},
    {"SpeedButton48",
     "Ustaw ile tur ma trwać misja. Opis działania tego parametru znajdziemy w pliku „Torvik edycja kampanii.pdf”."},
    {"SpeedButton50",
     "Dzięki temu parametrowi możemy zdefiniować specjalne zakończenia przegranej kampanii. Wartość wskazuje na plik "
     "png (end1.png, end3.png .itd) w katalogu „loadscreen”."},
    {"SpeedButton49",
     "Dzięki temu parametrowi możemy zdefiniować specjalne zakończenia wygranej kampanii. Wartość wskazuje na plik "
     "png (end1.png, end3.png .itd) w katalogu „loadscreen”."},
    {"SpeedButton30",
     "Akcja, która zostanie wykonana po wygranej misji. Plik lua z akcją musi znajdować się w katalogu misji. Na "
     "przykład 000.lua, 001.lua, 098.lua, 403.lua .itd. Wartość „-1” oznacza brak ustawionej akcji."},
    {"SpeedButton31",
     "Akcja, która zostanie wykonana po przegranej misji. Plik lua z akcją musi znajdować się w katalogu misji. Na "
     "przykład 000.lua, 001.lua, 098.lua, 403.lua .itd. Wartość „-1” oznacza brak ustawionej akcji."},
    {"SpeedButton11",
     "Są to alternatywne punkty desantu dla najemników. Takich nowych punktów możemy przypisać maksymalnie pięć, "
     "minimalnie jeden. Jeśli przypiszemy jeden lub więcej tych punktów, to gra wylosuje nam jeden z tych punktów i "
     "przypisze do niego najemników. W losowaniu bierze udział punkt desantu z parametru \"Pozycje początkowe\"."},
    {"SpeedButton15",
     "Jeśli przypiszemy jeden taki osobny punkt, to gra w tym punkcie umieści jednego najemnika, a pozostałych umieści "
     "w \"Pozycje początkowe\" lub (jeśli mamy zdefiniowane ) w losowych alternatywnych punktach."},
    {"SpeedButton16",
     "Jeśli opcja zaznaczona, to cały sprzęt musimy pozostawić w bazie, a na akcję udajmy się bez wyposażenia. Micky "
     "pozostaje w bazie AIM. Wyposażenie musimy zdobyć na misji np. jakieś skrzynie z wyposażeniem itp."},
    {"SpeedButton7",
     "Te wartości służą do przypisania postaci o ID 71 (Micky) do sektora misji. Jeżeli przypiszemy postać do "
     "wybranego sektora, to Bob poinformuje nas, że cały sprzęt musimy pozostawić u Micka, a wyposażenie dostaniemy "
     "dopiero na misji. Po wykonaniu misji Micky ponownie wróci do bazy AIM."},
    {"SpeedButton6", "Jeśli jest brak zaznaczenia, to domyślny mail z pliku „EMAIL_AIM.edt” jest ignorowany"},
    {"SpeedButton18",
     "Powiązane z plikiem „BinaryData\\EMAIL_AIM_MISSIONS.edt”. Podajemy rekord, który będzie tytułem wiadomości "
     "mail."},
    {"SpeedButton19",
     "Powiązane z plikiem „BinaryData\\EMAIL_AIM_MISSIONS.edt”. Ile rekordów ma zawierać wiadomość. Liczone razem z "
     "tytułem maila. Czyli mamy tytuł rekordu StartEmailRecord = 0, a EndEmailRecord = 4, to wiadomość będzie "
     "składała się z rekordu : 0 (tytuł), 1, 2 i 3. Razem 4 rekordy. Jeżeli StartEmailRecord i EndEmailRecord będzie "
     "zawierać wartość zero, to zostanie użyty domyślny mail z pliku „EMAIL_AIM.edt”."},
    {"SpeedButton20",
     "Ilość stron w pokoju odpraw. 1 - jedna strona, 2 - dwie itd. Strony są pobierane z pliku "
     "„BriefingRoom\\MYY\\mission.edt”. Gdzie YY to numer misji."},
    {"SpeedButton21",
     "Ilość obrazków wyświetlanych w pokoju odpraw. 0 - jeden, 1 - dwa itd. Pliki są pobierane z katalogu "
     "„BriefingRoom\\MYY\\”. Gdzie YY to numer misji, a imageX.png - X - numer obrazu np. image0.png, image1.png "
     "itd."},
    {"SpeedButton22", kQuoteHint},
    {"SpeedButton23", kQuoteHint},
    {"SpeedButton24", kQuoteHint},
    {"SpeedButton25", kQuoteHint},
    {"SpeedButton26", kQuoteHint},
    {"SpeedButton27", kQuoteHint},
    {"SpeedButton28", kQuoteHint},
    {"SpeedButton29", kQuoteHint},
};

// Used for SpeedButton17 under mission type 7. It stays out of kFieldHints because the same button
// has another text under types 8 and 9, and that table allows one text for a name.
const char kEnemyTypeHint[] =
    "Wpisujemy wartości: 1 – tygrysy, 2 – obcy, 3 – cywile, 4 – czołgi. Uwaga! Czołgi muszą być przypisane do wrogiej "
    "armii.";
// Used for SpeedButton17 under mission types 8 and 9, which share this one text.
const char kCivilianGroupHint[] =
    "Wpisujemy domyslny numer grupy „32”. Możemy też wpisać inny numer z pliku „scripts\\CivGroupNames.lua”. Będzie "
    "to grupa którą musimy obronić przed wrogiem. Taką grupe musimy przypisać cywilą umieszczonym na mapie w edytorze "
    "map. Musimy pamiętać o wybraniu w edytorze map cywilą priorytet egzystencji (wykrzyknik) i następnie przypisać "
    "grupę „Cywil” (32) i wybrać przycisk „SMT”. Teraz z pierwszej listy wybierz „Pozostań w sektorze”";

// Texts that name the mission: {folder} marks where its folder name goes.
const FieldHint kFolderHints[] = {
    {"SpeedButton45",
     "Jeżeli dobrze wykonano misję \"{folder}\", to zostanie uaktywniona misja z tego parametru. Jeśli jest -1 i "
     "\"Użyj okna wyboru\" nie jest zaznaczone, to kolejną misją po \"{folder}\" będzie misja o jeden numer większa."},
    {"SpeedButton46",
     "Jeżeli źle wykonano misję \"{folder}\", to zostanie uaktywniona misja z tego parametru. -1 oznacza że parametr "
     "jest nieużywany."},
    {"SpeedButton51",
     "Stosujemy w rozbudowanych kampaniach gdzie mamy możliwość przejścia do dwóch różnych zadań lub po źle wykonanym "
     "wcześniejszym zadaniu. Jeśli wybrano \"Zakończ kampanię gdy misja wygrana\", to w pole \"Źle wykonana\" podajemy "
     "numer misji. Do tej misji przeskoczymy jeśli misja \"{folder}\" zostanie żle wykonana. Wybierając \"Zakończ "
     "kampanię gdy misja przegrana\" będziemy mieli odwrotną sytuację."},
};

} // namespace

// Positions 0 to 4 give a guide text. Others, such as 5 or the -1 that a tab widget reports when
// it has no current page, give the fallback text instead of reading outside the array.
QString TabHintText(int position)
{
    if (position < 0 || position >= int(kTabHints.size()))
        return QStringLiteral("Brak tekstu");
    return QString::fromUtf8(kTabHints[size_t(position)]);
}

// Looks for the button first among the type-dependent texts, then in the fixed ones and last in
// those that name the mission. missionType matters only for SpeedButton17 and missionFolder only
// for kFolderHints. The comparison is exact, including case.
QString fieldHintText(const QString &buttonName, int missionType, const QString &missionFolder)
{
    if (buttonName == QLatin1String("SpeedButton17")) {
        // missionType is ComboBox1's index, where 0 is the prompt, so 7 is the seventh type in the
        // list. Inserting a type before it would shift these numbers.
        if (missionType == 7)
            return QString::fromUtf8(kEnemyTypeHint);
        if (missionType == 8 || missionType == 9)
            return QString::fromUtf8(kCivilianGroupHint);
        // Ends the search here: under type 3, for example, SpeedButton17 has no text, and the
        // dialog then stays silent.
        return QString();
    }
    for (const FieldHint &hint : kFieldHints) {
        if (buttonName == QLatin1String(hint.button))
            return QString::fromUtf8(hint.text);
    }
    // replace() changes every mark in the text: with the folder M03, both marks in SpeedButton45's
    // text become M03. It works on the new QString, so the table keeps its marks for the next
    // call.
    for (const FieldHint &hint : kFolderHints) {
        if (buttonName == QLatin1String(hint.button))
            return QString::fromUtf8(hint.text).replace(QStringLiteral("{folder}"), missionFolder);
    }
    // Also the result for an empty button name, which the dialog passes when a click has no
    // sender.
    return QString();
}
