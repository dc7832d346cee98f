#pragma once

#include <QString>

// The fixed texts of the main window and its commands, exactly as the user sees them.
namespace AppTexts {

inline const QString MainCaption = QStringLiteral("Kestrava - Grimwake - Edytor Kampanii v 0.5 - 2018");

inline const QString DescriptionFile = QStringLiteral("Description.txt");
// Captions of the plain text editor: of Missions.lua, and of Description.txt, which names its file.
inline const QString EditorCaption = QStringLiteral("Edytor");
inline const QString DescriptionEditorCaption = QStringLiteral("Edytor - Description.txt");
inline const QString NoSettings = QStringLiteral(
    "Program nie ma ustawień: pracuje w katalogu gry, w którym się znajduje.\nKatalog gry: %1");
inline const QString RefreshRefused = QStringLiteral("Nie zapisano zmian w pliku Mission.lua. Zapisz zmiany.");
inline const QString WizardRefused = QStringLiteral(
    "Nie można uruchomić kreatora. Nie zapisano zmian w otwrtym pliku Mission.lua. Zapisz zmiany.");
// %1: the mission's folder name.
inline const QString WizardCaption = QStringLiteral("Kreator Zadania dla \"%1\"");
inline const QString ReplaceScriptQuestion = QStringLiteral(
    "W katalogu \"%1\" znajduje się już plik \"Mission.lua\". Czy zastąpić go?");
inline const QString AddRefused = QStringLiteral(
    "Nie można dodać nowej misji. Nie zapisano zmian w otwrtym pliku Mission.lua. Zapisz zmiany.");
inline const QString RenameRefused = QStringLiteral(
    "Nie można zmienić nazwy katalogu. Nie zapisano zmian w pliku Mission.lua. Zapisz zmiany w pliku.");
inline const QString DeleteRefused = QStringLiteral(
    "Nie można usunąć misji. Nie zapisano zmian w otwartym pliku Mission.lua. Zapisz zmiany.");
inline const QString DeleteQuestion = QStringLiteral("Usunąć misję \"%1\"? Katalog misji zostanie przeniesiony do kosza.");
inline const QString TrashFailed = QStringLiteral("Nie można przenieść katalogu \"%1\" do kosza.");
inline const QString ExploreFailed = QStringLiteral("Nie można otworzyć katalogu \"%1\".");
inline const QString RenameCaption = QStringLiteral("Zmień nazwę katalogu");
// %1: the folder, %2: the reason the system gives.
inline const QString RenameFailed = QStringLiteral("Nie można zmienić nazwy katalogu \"%1\": %2");
// %1: the missions whose links named the renamed one, %2: its old name, %3: its new name.
inline const QString RelinkQuestion = QStringLiteral("Misje %1 prowadzą do misji %2. Zmienić ich powiązania na %3?");
// %1: the new folder's name, %2: the reason.
inline const QString HistoryNotMoved = QStringLiteral(
    "Nie przeniesiono historii plików misji do katalogu \"%1\": %2. Jej wersje są w Historii kampanii.");
inline const QString MissionExists = QStringLiteral("Taka misja już istnieje.");
inline const QString FolderExists = QStringLiteral("Taki katalog już istnieje.");

// %1: file name, %2: mission folder, %3: when, %4: where the text was put.
inline const QString LeftJournalSaved = QStringLiteral(
    "Znaleziono niezapisane zmiany pliku %1 misji %2 z %3, której nie ma już w kampanii. Zapisano je w pliku:\n%4");

struct ToolButtonText
{
    const char *name;
    QString caption;
    QString hint;
};

inline const ToolButtonText Kampanie{"ToolButton1", QStringLiteral("Kampanie"), QStringLiteral("Wczytaj wybraną kampanię")};
inline const ToolButtonText Kreator{"ToolButton5", QStringLiteral("Kreator"),
                                    QStringLiteral("Utwórz plik zadania Mission.lua przy pomocy kreatora zadań.")};
inline const ToolButtonText DodajMisje{"ToolButton6", QStringLiteral("Dodaj misje"), QStringLiteral("Dodaj nową misję")};
inline const ToolButtonText UsunMisje{"ToolButton8", QStringLiteral("Usuń misje"), QStringLiteral("Usuń wybraną misję")};
inline const ToolButtonText MissionsLua{"ToolButton13", QStringLiteral("Missions.lua"), QStringLiteral("Edytuj plik Missions.lua")};
inline const ToolButtonText DescriptionTxt{"ToolButton18", QStringLiteral("Description.txt"),
                                           QStringLiteral("Edytuj plik Description.txt")};
inline const ToolButtonText Sprawdz{"ToolButton19", QStringLiteral("Sprawdź"),
                                    QStringLiteral("Sprawdź skrypty i powiązania misji kampanii")};
inline const ToolButtonText Ustawienia{"ToolButton9", QStringLiteral("Ustawienia"), QStringLiteral("Ustawienia programu")};
inline const ToolButtonText Wyjscie{"ToolButton4", QStringLiteral("Wyjscie"), QStringLiteral("Wyjście z programu")};
inline const ToolButtonText Zapisz{"ToolButton12", QString(), QStringLiteral("Zapisz zmiany w pliku")};
inline const ToolButtonText Odswiez{"ToolButton17", QString(), QStringLiteral("Odśwież listę misji")};

inline const QString MissionTab = QStringLiteral("Mission.lua");
inline const QString ExploreFolder = QStringLiteral("Eksploruj katalog");
inline const QString RenameFolder = QStringLiteral("Zmień nazwę");

// The campaign view. %1 in the caption: the campaign's folder name.
inline const QString CampaignViewCaption = QStringLiteral("Sprawdzenie kampanii %1");
inline const QString Checking = QStringLiteral("Sprawdzanie skryptów kampanii...");
inline const QString CheckSummary = QStringLiteral("Misje: %1, powiązania: %2, uwagi: %3");
// The check's summary, then why Graphviz did not lay the graph out (the layout's note).
inline const QString SummaryWithNote = QStringLiteral("%1; %2");
inline const QString NoFindings = QStringLiteral("Nie znaleziono błędów.");
// %1: the mission, %2: the kind (błąd, ostrzeżenie), %3: the finding.
inline const QString FindingEntry = QStringLiteral("%1: %2: %3");
// A finding of the whole campaign. %1: the kind, %2: the finding.
inline const QString CampaignFindingEntry = QStringLiteral("%1: %2");
// After a mission's last entry when it has more findings than the list shows. %1: the mission,
// %2: how many are not shown.
inline const QString MoreFindingsEntry = QStringLiteral("%1: nie pokazano dalszych uwag (%2)");
// %1: the mission, %2: what its script printed (the tooltip holds all of it).
inline const QString OutputEntry = QStringLiteral("%1: print: %2");
// Editing links in the graph: the menu of a drop, the menu of an arrow, and why an edit is refused.
inline const QString LinkGood = QStringLiteral("Następna misja (prawidłowo wykonana)");
inline const QString LinkBad = QStringLiteral("Następna misja (źle wykonana)");
inline const QString LinkButtonA = QStringLiteral("Przycisk A");
inline const QString LinkButtonB = QStringLiteral("Przycisk B");
inline const QString LinkSpecial = QStringLiteral("Misja specjalna");
inline const QString RemoveLink = QStringLiteral("Usuń powiązanie");
// The menu of a mission's node. %1: the field, %2: the mission it leads to.
inline const QString OpenMission = QStringLiteral("Otwórz misję");
inline const QString LinkTo = QStringLiteral("Powiąż z…");
inline const QString RemoveLinkTo = QStringLiteral("Usuń powiązanie %1 → %2");
// The line over the graph, and what it says while a link is being made from %1.
inline const QString GraphHint = QStringLiteral(
    "Przeciągnij od jednej misji do drugiej, aby je powiązać. Prawy przycisk na misji lub strzałce: więcej poleceń.");
inline const QString LinkingHint = QStringLiteral("Kliknij misję, do której ma prowadzić %1 (Esc: anuluj).");
// Taking back a link edit. %1: the mission, %2: the reason.
inline const QString UndoRefused = QStringLiteral("Nie można cofnąć zmiany powiązania misji %1: %2.");
inline const QString UndoChangedSince = QStringLiteral("plik Mission.lua zmienił się od tej zmiany");
// %1: the mission, %2: the reason.
inline const QString LinkRefused = QStringLiteral(
    "Nie można zmienić powiązań misji %1 w grafie: %2.\n\nOtworzyć misję %1 w Kreatorze?");
// %1: the folder name.
inline const QString LinkNoNumber = QStringLiteral("nazwa katalogu %1 nie jest literą M i numerem misji");
inline const QString LinkToItself = QStringLiteral("misja nie może prowadzić do samej siebie");
inline const QString LinkChoiceButton = QStringLiteral("okno wyboru misji potrzebuje obu przycisków, A i B");
inline const QString LinkUnsaved = QStringLiteral("misja ma niezapisane zmiany w edytorze");
inline const QString LinkChangedOutside = QStringLiteral("plik Mission.lua zmienił się od sprawdzenia kampanii");
// %1: the mission's folder name.
inline const QString LinkQuestion = QStringLiteral("Zmienić powiązanie w pliku Mission.lua misji \"%1\"?");
// The fixes in the findings list. %1: the mission's folder name.
inline const QString FixQuestion = QStringLiteral("Poprawić plik Mission.lua misji \"%1\"?");
inline const QString FixOutdated =
    QStringLiteral("Skrypt misji %1 zmienił się od sprawdzenia kampanii: poprawka nie pasuje do niego. Kampania zostanie sprawdzona ponownie.");
inline const QString ChangeLinkCaption = QStringLiteral("Zmień na istniejącą misję");
// %1: the field (NextMission, NextMission2, NextMission3), %2: the mission.
inline const QString ChangeLinkPrompt = QStringLiteral("Misja, do której ma prowadzić %1 misji %2:");
inline const QString LinkFromCaption = QStringLiteral("Powiąż z misją");
inline const QString LinkFromPrompt = QStringLiteral("Misja i powiązanie, które ma prowadzić do misji %1:");
// %1: the mission, %2: its link ("Następna misja (prawidłowo wykonana)").
inline const QString LinkFromEntry = QStringLiteral("%1: %2");
inline const QString FindMissionPlaceholder = QStringLiteral("Znajdź misję");
inline const QString GraphOverviewTip = QStringLiteral("Cały graf: kliknij, aby pokazać to miejsce");
inline const QString MissingFolderNode = QStringLiteral("brak katalogu");
inline const QString UnknownTypeNode = QStringLiteral("typ nieznany");
inline const QString ExportPngCaption = QStringLiteral("Zapisz graf misji jako PNG");
inline const QString ExportSvgCaption = QStringLiteral("Zapisz graf misji jako SVG");
inline const QString PngFilter = QStringLiteral("Obraz PNG (*.png)");
inline const QString SvgFilter = QStringLiteral("Rysunek SVG (*.svg)");

// Find in the campaign.
inline const QString CampaignSearchMenu = QStringLiteral("Szukaj w kampanii");
inline const QString CampaignSearchLabel = QStringLiteral("Szukaj w kampanii:");
inline const QString StartSearch = QStringLiteral("Szukaj");
inline const QString StopSearch = QStringLiteral("Zatrzymaj");
inline const QString ResultMission = QStringLiteral("Misja");
inline const QString ResultLine = QStringLiteral("Wiersz");
inline const QString ResultText = QStringLiteral("Tekst");
inline const QString Searching = QStringLiteral("Szukam...");
// %1: the number of results.
inline const QString SearchDone = QStringLiteral("Wyniki: %1");
// %1: the number of results found before the stop.
inline const QString SearchStopped = QStringLiteral("Zatrzymano. Wyniki: %1");
// Follows the number of results. %1: the number of scripts that could not be read.
inline const QString NotRead = QStringLiteral(", nie odczytano: %1");
// A script that could not be read. %1: its path within the campaign, %2: the reason.
inline const QString UnreadScript = QStringLiteral("%1: %2");
// %1: the most results the list shows.
inline const QString TooManyResults = QStringLiteral("Pokazano pierwsze %1 wyników.");

// The local history of the scripts.
inline const QString FileHistoryCaption = QStringLiteral("Historia pliku");
inline const QString CampaignHistoryCaption = QStringLiteral("Historia kampanii");
// %1: the file's name.
inline const QString FileHistoryTitle = QStringLiteral("Historia pliku %1");
// %1: the campaign.
inline const QString CampaignHistoryTitle = QStringLiteral("Historia kampanii %1");
inline const QString RestoreVersion = QStringLiteral("Przywróć");
inline const QString CloseHistory = QStringLiteral("Zamknij");
inline const QString HistoryDateColumn = QStringLiteral("Data");
inline const QString HistoryTimeColumn = QStringLiteral("Godzina");
inline const QString HistorySizeColumn = QStringLiteral("Rozmiar");
inline const QString HistoryCauseColumn = QStringLiteral("Zastąpiona przez");
inline const QString HistoryFileColumn = QStringLiteral("Plik");
inline const QString HistoryDateFormat = QStringLiteral("d.MM.yyyy");
inline const QString HistoryTimeFormat = QStringLiteral("HH:mm:ss");
// %1: the number of bytes.
inline const QString HistorySize = QStringLiteral("%1 B");
inline const QString NoVersions = QStringLiteral("Nie ma zachowanych wersji.");
inline const QString NoMissingFiles = QStringLiteral("Nie ma zachowanych wersji plików usuniętych misji.");
// Above the difference: what it compares.
inline const QString VersionAgainstEditor = QStringLiteral(
    "Na czerwono wiersze wybranej wersji, których nie ma w edytorze; na zielono wiersze edytora, których nie ma w tej wersji.");
inline const QString VersionOfMissingFile = QStringLiteral("Wybrana wersja pliku, którego już nie ma:");
// Under the number of the mission the version goes to.
inline const QString RestoreIntoMissionHint = QStringLiteral("Wybrana wersja zostanie zapisana jako\nplik Mission.lua nowej misji o tym numerze.");
// %1: the mission folder made for the version.
inline const QString RestoredIntoFolder = QStringLiteral("Przywrócono wersję pliku Mission.lua do nowej misji \"%1\".");
// What replaced a kept version, in the order of VersionCause.
inline const QString VersionCauses[] = {
    QStringLiteral("Zapis"),
    QStringLiteral("Kreator"),
    QStringLiteral("Zamiana"),
    QStringLiteral("Widok kampanii"),
    QStringLiteral("Zastąpiono plik zmieniony przez inny program"),
    QStringLiteral("Inny program"),
    QStringLiteral("Usunięcie misji"),
    QStringLiteral("Zmiana nazwy misji"),
    QStringLiteral("Poprawka"),
};
// %1: the link's path. A link planted among the program's own data is never followed.
inline const QString DataLinkLeft = QStringLiteral("Pominięto dowiązanie w danych programu: %1");

} // namespace AppTexts
