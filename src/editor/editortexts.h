#pragma once

#include <QString>

// The fixed texts of the script editor and its add-ons, exactly as the user sees them.
namespace EditorTexts {

// The encoding of the open script and its menu.
// %1: the file's name, %2: the characters the encoding lacks.
inline const QString EncodingLacksQuestion = QStringLiteral(
    "Plik %1 jest zapisany w kodowaniu Windows-1250, w którym nie ma znaków: %2. Zapisać cały plik w UTF-8?");
inline const QString ReopenAsUtf8 = QStringLiteral("Otwórz ponownie jako UTF-8");
inline const QString ReopenAsCp1250 = QStringLiteral("Otwórz ponownie jako Windows-1250");
inline const QString SaveAsUtf8 = QStringLiteral("Zapisuj jako UTF-8");
inline const QString SaveAsCp1250 = QStringLiteral("Zapisuj jako Windows-1250");
// %1: the file's name.
inline const QString ReopenDropsEditsQuestion = QStringLiteral(
    "Nie zapisano zmian w pliku %1. Otworzyć go ponownie i porzucić zmiany?");
// %1: the characters, %2: the file's name.
inline const QString SaveAsCp1250Refused = QStringLiteral(
    "W kodowaniu Windows-1250 nie ma znaków: %1. Plik %2 będzie nadal zapisywany w UTF-8.");
// %1: the file's name.
inline const QString MixedEncodingsNotice = QStringLiteral(
    "Plik %1 może mieszać kodowania Windows-1250 i UTF-8: kodowanie zmienisz, klikając jego nazwę na pasku stanu.");
inline const QString EncodingHint = QStringLiteral("Kodowanie pliku");

// A script's file life. %1: the file's name.
inline const QString FileSaveQuestion = QStringLiteral("Nie zapisano zmian w pliku %1? Zapisać zmiany ?");
inline const QString ChangedOutsideQuestion = QStringLiteral("Plik %1 został zmieniony poza edytorem. Zastąpić go?");
inline const QString ChangedOnDiskNotice = QStringLiteral("Plik %1 został zmieniony na dysku przez inny program.");
// %1: the file's name, %2: the reason.
inline const QString VersionNotKept = QStringLiteral("Nie zachowano poprzedniej wersji pliku %1 w historii: %2");
// %1: the file's name.
inline const QString VersionTooLarge = QStringLiteral(
    "Plik %1 jest większy niż 16 MiB: jego poprzednie wersje nie są zachowywane w historii.");
// %1: why the checker process cannot run.
inline const QString FieldCheckOff = QStringLiteral("Sprawdzanie pól NewMission jest wyłączone: %1");

// The recovery of unsaved edits.
// %1: the file's name, %2: its mission folder, %3: the campaign, %4: when its edits were kept.
inline const QString RecoveryQuestion = QStringLiteral("Znaleziono niezapisane zmiany pliku %1 misji %2 w kampanii %3 z %4. Przywrócić je?");
// The same for a file of the campaign itself: %1: the file's name, %2: the campaign, %3: when.
inline const QString CampaignFileRecoveryQuestion = QStringLiteral(
    "Znaleziono niezapisane zmiany pliku %1 kampanii %2 z %3. Przywrócić je?");
// Added to the question when the file on disk is no longer the one the edits began from.
inline const QString RecoveryChangedOnDisk = QStringLiteral(
    "\n\nUwaga: plik %1 na dysku został zmieniony od chwili rozpoczęcia tych zmian.");
inline const QString RecoveryTimeFormat = QStringLiteral("d.MM.yyyy HH:mm:ss");
// %1: the reason the recovery folder cannot be written.
inline const QString RecoveryUnavailable = QStringLiteral("Niezapisane zmiany nie są zabezpieczane na wypadek awarii. %1");
// %1: the recovery folder.
inline const QString RecoveryFolderFailed = QStringLiteral("Nie można zapisać w katalogu \"%1\".");

// The live syntax check. %1: Lua's message; in the status bar %1 is the line.
inline const QString SyntaxErrorNote = QStringLiteral("Błąd składni: %1");
inline const QString SyntaxErrorStatus = QStringLiteral("Błąd składni w wierszu %1: %2");
inline const QString SavedWithSyntaxError = QStringLiteral("Zapisano z błędem składni w wierszu %1");
// Under the last note the editor shows when there are more. %1: how many findings are not shown.
inline const QString MoreFieldWarnings =
    QStringLiteral("Nie pokazano dalszych ostrzeżeń (%1): wszystkie wymienia sprawdzenie kampanii (Sprawdź)");

// The find bar under an editor.
inline const QString FindLabel = QStringLiteral("Szukaj:");
inline const QString ReplaceLabel = QStringLiteral("Zamień na:");
inline const QString MatchCase = QStringLiteral("Aa");
inline const QString MatchCaseHint = QStringLiteral("Uwzględniaj wielkość liter");
inline const QString WholeWord = QStringLiteral("W");
inline const QString WholeWordHint = QStringLiteral("Tylko całe wyrazy");
inline const QString RegularExpression = QStringLiteral(".*");
inline const QString RegularExpressionHint = QStringLiteral("Wyrażenie regularne");
inline const QString FindPreviousHint = QStringLiteral("Poprzednie (Shift+Enter, Shift+F3)");
inline const QString FindNextHint = QStringLiteral("Następne (Enter, F3)");
inline const QString CloseBarHint = QStringLiteral("Zamknij (Esc)");
inline const QString ReplaceOne = QStringLiteral("Zamień");
inline const QString ReplaceAll = QStringLiteral("Zamień wszystko");
inline const QString NoMatches = QStringLiteral("Brak wyników");
// %1: the number of matches.
inline const QString MatchTotal = QStringLiteral("Trafienia: %1");
// %1: the match the selection is on, %2: the number of matches.
inline const QString MatchOfTotal = QStringLiteral("%1 z %2");
// %1: the number of replaced matches.
inline const QString ReplacedCount = QStringLiteral("Zamieniono: %1");
// %1: the toolkit's reason.
inline const QString BadExpression = QStringLiteral("Błąd wyrażenia: %1");
inline const QString ReplaceHint = QStringLiteral("Tekst wstawiany w miejsce trafienia");
inline const QString ReplaceExpressionHint = QStringLiteral(
    "Tekst wstawiany w miejsce trafienia: \\0 to całe trafienie, \\1 - \\9 jego grupy, \\\\ to ukośnik wsteczny");
inline const QString PreviousButtonName = QStringLiteral("Poprzednie");
inline const QString NextButtonName = QStringLiteral("Następne");
inline const QString CloseBarName = QStringLiteral("Zamknij");

// The standard entries of the editor's context menu; the component ships no Polish texts.
inline const QString MenuUndo = QStringLiteral("&Cofnij");
inline const QString MenuRedo = QStringLiteral("&Ponów");
inline const QString MenuCut = QStringLiteral("Wy&tnij");
inline const QString MenuCopy = QStringLiteral("&Kopiuj");
inline const QString MenuPaste = QStringLiteral("Wk&lej");
inline const QString MenuDelete = QStringLiteral("&Usuń");
inline const QString MenuSelectAll = QStringLiteral("Zaznacz &wszystko");

// Go to line.
inline const QString GoToLineCaption = QStringLiteral("Przejdź do wiersza");
// %1: the number of the last line.
inline const QString GoToLinePrompt = QStringLiteral("Numer wiersza (1 - %1):");
// %1: the number of the last line.
inline const QString LineOutOfRange = QStringLiteral("Podaj numer od 1 do %1.");

// The fixes of the field check's findings.
inline const QString NoFixesOnLine = QStringLiteral("W tym wierszu nie ma nic do poprawienia");
inline const QString FixOutdated = QStringLiteral("Skrypt zmienił się od sprawdzenia: poprawki pojawią się po następnym sprawdzeniu");

} // namespace EditorTexts
