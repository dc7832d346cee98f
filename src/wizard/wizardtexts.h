#pragma once

#include <QString>

// The wizard's own texts around reading a script back, previewing and templates.
namespace WizardTexts {

inline const QString NoLoadMission = QStringLiteral("skrypt nie definiuje funkcji LoadMission: to nie jest skrypt kreatora");
inline const QString NoAddMission = QStringLiteral("skrypt nie przekazuje zadania do AIM_AddMission: to nie jest skrypt kreatora");

// The hint panel's status line after the wizard opened on a mission's script.
inline const QString ReadBack = QStringLiteral("Wartości wczytano z pliku Mission.lua tej misji.");
// %1: why, e.g. "wiersz 3: unexpected symbol near '='".
inline const QString NotReadBack =
    QStringLiteral("Pliku Mission.lua nie wczytano (%1), więc kreator zaczyna od wartości początkowych.");
// The small window while a slow script is read back, and its button.
inline const QString ReadingBack = QStringLiteral("Wczytywanie wartości z Mission.lua…");
inline const QString ReadingBackCancel = QStringLiteral("Anuluj");
// After ReadBack: what the wizard shows other than the script writes it.
// %1: the corrected values, e.g. "NumTroops 99999 → 32".
inline const QString Corrected = QStringLiteral("poprawiono: %1");
// %1: the field, %2: the script's value, %3: the value the wizard holds.
inline const QString CorrectedValue = QStringLiteral("%1 %2 → %3");
// %1: the fields set by an expression rather than a number.
inline const QString Computed = QStringLiteral("obliczone: %1");
// %1: the line, %2: the message.
inline const QString AtLine = QStringLiteral("wiersz %1: %2");

// OK on a wizard whose script is the file's bytes already.
inline const QString Unchanged = QStringLiteral("Plik Mission.lua ma już dokładnie tę treść, więc niczego nie zapisano.");

// The preview's note on inputs the script leaves out. %1: the field's name, %2: its number.
inline const QString DroppedQuote = QStringLiteral("%1 = %2: numer cytatu 9 lub mniejszy nie jest zapisywany");
inline const QString DroppedQuoteCount = QStringLiteral("%1: bez liczby cytatów numer cytatu nie jest zapisywany");
inline const QString DroppedChoiceA =
    QStringLiteral("ZadanieA bez ZadanieB: misje okna wyboru są zapisywane tylko obie naraz");
inline const QString DroppedChoiceB =
    QStringLiteral("ZadanieB bez ZadanieA: misje okna wyboru są zapisywane tylko obie naraz");
inline const QString DroppedSectorColumn = QStringLiteral("kolumna Sektora Micka bez wiersza: sektor nie jest zapisywany");
inline const QString DroppedSectorRow = QStringLiteral("wiersz Sektora Micka bez kolumny: sektor nie jest zapisywany");
inline const QString DroppedPictureX = QStringLiteral("X położenie obrazka = 0: nie jest zapisywane");
inline const QString DroppedPictureWithoutY =
    QStringLiteral("X położenie obrazka bez Y: położenie obrazka nie jest zapisywane");
// %1: the notes joined by "; ".
inline const QString DroppedNote = QStringLiteral("Pominięte: %1.");
inline const QString NothingDropped = QStringLiteral("Skrypt zawiera wszystkie wpisane wartości.");
inline const QString PreviewCaption = QStringLiteral("Podgląd pliku Mission.lua");
inline const QString PreviewButton = QStringLiteral("Podgląd");

// Templates.
inline const QString SaveTemplateCaption = QStringLiteral("Zapisz szablon");
inline const QString SaveTemplateLabel = QStringLiteral("Nazwa szablonu:");
inline const QString BadTemplateName = QStringLiteral(
    "Nazwa szablonu nie może być pusta, być \".\" ani \"..\" ani zawierać znaków \"/\" i \"\\\".");
// %1: the template's name.
inline const QString TemplateExists = QStringLiteral("Szablon \"%1\" już istnieje. Czy zastąpić go?");
inline const QString TemplateSaved = QStringLiteral("Zapisano szablon \"%1\".");
inline const QString LoadTemplateCaption = QStringLiteral("Wczytaj szablon");
inline const QString LoadTemplateLabel = QStringLiteral("Szablon lub misja kampanii:");
inline const QString NoTemplates = QStringLiteral("Nie ma zapisanych szablonów ani innych misji w tej kampanii.");
// %1: a template's name, a mission's folder name.
inline const QString TemplateItem = QStringLiteral("Szablon: %1");
inline const QString MissionItem = QStringLiteral("Misja: %1");
inline const QString DeleteTemplateButton = QStringLiteral("Usuń");
inline const QString RenameTemplateButton = QStringLiteral("Zmień nazwę");
// %1: the template's name.
inline const QString DeleteTemplateQuestion = QStringLiteral("Usunąć szablon \"%1\"?");
inline const QString RenameTemplateCaption = QStringLiteral("Zmień nazwę szablonu");
inline const QString RenameTemplateLabel = QStringLiteral("Nowa nazwa szablonu:");
// %1: the chosen item as listed.
inline const QString TemplateLoaded = QStringLiteral("Wartości wczytano z: %1.");
// %1: the chosen item as listed, %2: why.
inline const QString TemplateNotLoaded = QStringLiteral("Nie wczytano (%1): %2; wartości zostały bez zmian.");

} // namespace WizardTexts
