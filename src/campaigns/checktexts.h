#pragma once

#include <QString>

// The texts of the campaign check's findings.
namespace CheckTexts {

// %1: the line, %2: Lua's message.
inline const QString SyntaxError = QStringLiteral("Błąd składni w wierszu %1: %2");
// %1: the message (Lua gave no line).
inline const QString SyntaxErrorNoLine = QStringLiteral("Błąd składni: %1");
inline const QString RuntimeError = QStringLiteral("Błąd wykonania w wierszu %1: %2");
// %1: the message (no line is known).
inline const QString RuntimeErrorNoLine = QStringLiteral("Błąd wykonania: %1");
inline const QString NotLoaded = QStringLiteral("Skrypt nie został wczytany: %1");
inline const QString Stopped = QStringLiteral("Skrypt przerwany: %1");
inline const QString NoLoadMission = QStringLiteral("Skrypt nie ma funkcji LoadMission");
inline const QString NotAdded = QStringLiteral("LoadMission nie wywołuje AIM_AddMission");
// %1: the field (NextMission, NextMission2, NextMission3), %2: its number, %3: the folder it names.
inline const QString MissingNext = QStringLiteral("%1 = %2: nie ma katalogu misji %3");
// %1: the field, %2: its value as the script writes it.
inline const QString NotMissionNumber = QStringLiteral("%1 = %2: to nie jest numer misji");
inline const QString NoScript = QStringLiteral("Brak pliku Mission.lua");
// %1: the reason the system gives.
inline const QString Unreadable = QStringLiteral("Nie można odczytać pliku Mission.lua: %1");
// %1: the first mission.
inline const QString Unreachable = QStringLiteral("Żadna ścieżka od misji %1 nie prowadzi do tej misji");
inline const QString NoMissions = QStringLiteral("Kampania nie ma żadnej misji");

// The fields and global names of a mission script. %1: a field or a name.
inline const QString UnknownField = QStringLiteral("Nieznane pole NewMission.%1");
// Follows another text: %1 is the known field or name nearest to the one written.
inline const QString DidYouMean = QStringLiteral(" (czy chodziło o %1?)");
// Follows the text of the first name that gets no suggestion because there were too many.
inline const QString SuggestionsStopped =
    QStringLiteral(" (bez podpowiedzi dla tej i dalszych nazw: za dużo nazw do porównania)");
// %1: the value, %2 and %3: the range.
inline const QString OutOfRange = QStringLiteral("Wartość %1 poza zakresem %2..%3");
// %1: the value as the script writes it.
inline const QString NotNumber = QStringLiteral("Wartość %1 nie jest liczbą");
inline const QString NotWholeNumber = QStringLiteral("Wartość %1 nie jest liczbą całkowitą");
inline const QString NotTrueOrFalse = QStringLiteral("Wartość %1 nie jest wartością true ani false");
inline const QString TableValue = QStringLiteral("tabela");
inline const QString UndefinedName = QStringLiteral("Nieznana nazwa %1: skrypt jej używa, ale nic jej nie nadaje");
inline const QString UnusedName = QStringLiteral("Zmienna globalna %1 jest ustawiana, ale nigdzie nie czytana");

// The fixes of findings, as a menu offers them after FixEntry. %1: the name or the value written instead.
inline const QString FixEntry = QStringLiteral("Popraw: %1");
inline const QString FixRenameField = QStringLiteral("Zmień na NewMission.%1");
inline const QString FixRenameName = QStringLiteral("Zmień na %1");
inline const QString FixLargest = QStringLiteral("Ustaw %1 — największa wartość");
inline const QString FixSmallest = QStringLiteral("Ustaw %1 — najmniejsza wartość");
inline const QString FixNumber = QStringLiteral("Zmień na liczbę %1");
inline const QString FixTrueFalse = QStringLiteral("Zmień na %1");
// %1: the mission's folder.
inline const QString FixCreateMission = QStringLiteral("Utwórz misję %1");
inline const QString FixChangeLink = QStringLiteral("Zmień na istniejącą misję…");
inline const QString FixLinkFrom = QStringLiteral("Powiąż z…");
inline const QString FixOpenWizard = QStringLiteral("Otwórz w Kreatorze");
// A fix as made. %1: the name before, %2: after.
inline const QString RenamedField = QStringLiteral("NewMission.%1 → NewMission.%2");
inline const QString RenamedName = QStringLiteral("%1 → %2");
// %1: the field, %2: its value before, %3: after.
inline const QString ChangedValue = QStringLiteral("%1 %2 → %3");

// The help on a field. %1: the field; %2, %3: its range.
inline const QString HelpRange = QStringLiteral("Zakres: %1..%2");
inline const QString HelpTrueFalse = QStringLiteral("Wartość: true lub false");
inline const QString HelpMissionType = QStringLiteral("zależnie od typu zadania");

// The kind of a finding, as the command line prints it and the campaign view lists it.
inline const QString ErrorKind = QStringLiteral("błąd");
inline const QString WarningKind = QStringLiteral("ostrzeżenie");

// Why a link cannot be changed in the graph. %1: the field (NextMission, NextMission2, NextMission3).
inline const QString LinkComputed = QStringLiteral("%1 nie jest w skrypcie zwykłą liczbą, a wyliczaną wartością");
inline const QString LinkSetTwice = QStringLiteral("%1 jest ustawiane w skrypcie więcej niż raz");
inline const QString LinkConditional = QStringLiteral("%1 jest ustawiane wewnątrz warunku lub pętli");
inline const QString LinkNotSet = QStringLiteral("Skrypt nie ustawia %1");
inline const QString LinkNoAddMission = QStringLiteral("Skrypt nie ma wiersza AIM_AddMission (NewMission), przed którym można dopisać %1");
inline const QString LinkOutsideLoadMission = QStringLiteral("%1 jest ustawiane poza funkcją LoadMission");

// Why the graph's missions stand in rows instead of Graphviz's layout: the campaign view's status
// line puts it after the check's summary, the command line prints it alone. The last %: the first mission.
inline const QString LayoutStopped = QStringLiteral("układanie zatrzymane: misje w rzędach według odległości od %1");
// %1: the seconds Graphviz had.
inline const QString LayoutTimedOut = QStringLiteral("Graphviz nie ułożył grafu w %1 s: misje w rzędach według odległości od %2");
inline const QString LayoutFailed = QStringLiteral("Graphviz nie zadziałał: misje w rzędach według odległości od %1");
// %1: the graph's missions, %2: its links.
inline const QString LayoutTooLarge = QStringLiteral(
    "Graphviz układałby zbyt długo graf %1 misji i %2 powiązań: misje w rzędach według odległości od %3");

} // namespace CheckTexts
