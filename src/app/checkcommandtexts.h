#pragma once

#include "campaigns/checktexts.h"

#include <QString>

// The fixed texts of the campaign check run from the command line.
namespace CheckCommandTexts {

inline const QString Usage = QStringLiteral(
    "Użycie: grimwake-editor --check KAMPANIA [--format=json] [--graph=PLIK.svg|PLIK.png]\n"
    "        grimwake-editor --fix KAMPANIA [--dry-run] [--format=json] [--graph=PLIK.svg|PLIK.png]\n"
    "        grimwake-editor --lsp\n"
    "\n"
    "Sprawdza skrypty i powiązania misji kampanii bez okna. Wypisuje po jednej uwadze w wierszu,\n"
    "ŚCIEŻKA:WIERSZ: RODZAJ: TEKST (rodzaj: błąd albo ostrzeżenie), a na końcu podsumowanie.\n"
    "\n"
    "  --check KAMPANIA  nazwa kampanii w katalogu Data/Campaigns/ gry albo ścieżka do katalogu kampanii\n"
    "  --fix KAMPANIA    najpierw poprawia w skryptach to, co pewne (literówki w nazwach pól i zmiennych,\n"
    "                    wartości spoza zakresu kreatora), zachowując poprzednie wersje w historii;\n"
    "                    wypisuje ŚCIEŻKA:WIERSZ: poprawiono: ZMIANA, potem pozostałe uwagi\n"
    "  --dry-run         z --fix: wypisuje zmiany jako różnice (unified diff) i niczego nie zapisuje\n"
    "  --format=text     wynik jako wiersze tekstu (domyślnie)\n"
    "  --format=json     wynik jako jeden dokument JSON\n"
    "  --graph=PLIK      zapisuje też graf misji do pliku .svg albo .png\n"
    "  --lsp             serwer języka (Language Server Protocol) dla innych edytorów, na standardowym\n"
    "                    wejściu i wyjściu\n"
    "  --help            wyświetla tę pomoc\n"
    "\n"
    "Kod wyjścia: 0 - brak uwag, 1 - tylko ostrzeżenia, 2 - co najmniej jeden błąd,\n"
    "3 - nie można odczytać kampanii, błędne argumenty, nie można uruchomić sprawdzania skryptów\n"
    "albo --fix nie zapisał poprawionego pliku.\n");

// The kinds of a finding in a text line, the words the campaign view's list shows too.
inline const QString &Error = CheckTexts::ErrorKind;
inline const QString &Warning = CheckTexts::WarningKind;

// Wrong arguments; each is followed by SeeHelp. %1: the argument.
inline const QString UnknownOption = QStringLiteral("Nieznana opcja: %1");
inline const QString UnexpectedArgument = QStringLiteral("Nieoczekiwany argument: %1");
inline const QString RepeatedOption = QStringLiteral("Opcja %1 podana więcej niż raz");
inline const QString NoCampaignGiven = QStringLiteral("Nie podano kampanii: --check KAMPANIA");
inline const QString UnknownFormat = QStringLiteral("Nieznany format wyniku: %1 (text albo json)");
inline const QString BadGraphFile = QStringLiteral("Plik grafu musi mieć rozszerzenie .svg albo .png: %1");
inline const QString DryRunWithoutFix = QStringLiteral("Opcja --dry-run działa tylko z --fix");
inline const QString DryRunAsJson = QStringLiteral("Opcja --dry-run wypisuje różnice jako tekst, nie z --format=json");
inline const QString SeeHelp = QStringLiteral("Pomoc: grimwake-editor --help");

// The campaign cannot be read. %1: the campaign as given.
inline const QString NoCampaign = QStringLiteral("Nie ma kampanii %1");
inline const QString NoBriefingRoom = QStringLiteral("Kampania %1 nie ma katalogu BriefingRoom");

// What --fix did. %1: the change ("NewMission.Mony → NewMission.Money").
inline const QString Fixed = QStringLiteral("poprawiono: %1");
// A script --fix did not write. %1: its path, %2: why.
inline const QString NotFixed = QStringLiteral("%1: nie poprawiono: %2");
inline const QString ChangedDuringFix = QStringLiteral("plik został zmieniony w czasie sprawdzania");
inline const QString GoneDuringFix = QStringLiteral("plik zniknął w czasie sprawdzania");
// After a diff's last line that has no line end.
inline const QString NoLineEnd = QStringLiteral("\\ Brak znaku końca wiersza na końcu pliku");

} // namespace CheckCommandTexts
