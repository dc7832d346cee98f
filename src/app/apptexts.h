#pragma once

#include <QString>

// The fixed texts of the main window and its commands, exactly as the user sees them.
namespace AppTexts {

inline const QString MainCaption = QStringLiteral("Kestrava - Grimwake - Edytor Kampanii v 0.5 - 2018");

inline const QString SaveQuestion = QStringLiteral("Nie zapisano zmian w pliku Mission.lua? Zapisać zmiany ?");
// %1: the name of the file in the plain text editor.
inline const QString FileSaveQuestion = QStringLiteral("Nie zapisano zmian w pliku %1? Zapisać zmiany ?");
inline const QString DescriptionFile = QStringLiteral("Description.txt");
inline const QString NoSettings = QStringLiteral(
    "Program nie ma ustawień: pracuje w katalogu gry, w którym się znajduje.\nKatalog gry: %1");
inline const QString RefreshRefused = QStringLiteral("Nie zapisano zmian w pliku Mission.lua. Zapisz zmiany.");
inline const QString WizardRefused = QStringLiteral(
    "Nie można uruchomić kreatora. Nie zapisano zmian w otwrtym pliku Mission.lua. Zapisz zmiany.");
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
inline const QString MissionExists = QStringLiteral("Taka misja już istnieje.");
inline const QString FolderExists = QStringLiteral("Taki katalog już istnieje.");
// %1: the file's name.
inline const QString ChangedOutsideQuestion = QStringLiteral("Plik %1 został zmieniony poza edytorem. Zastąpić go?");
inline const QString ChangedOnDiskNotice = QStringLiteral("Plik Mission.lua został zmieniony na dysku przez inny program.");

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
inline const ToolButtonText Ustawienia{"ToolButton9", QStringLiteral("Ustawienia"), QStringLiteral("Ustawienia programu")};
inline const ToolButtonText Wyjscie{"ToolButton4", QStringLiteral("Wyjscie"), QStringLiteral("Wyjście z programu")};
inline const ToolButtonText Zapisz{"ToolButton12", QString(), QStringLiteral("Zapisz zmiany w pliku")};
inline const ToolButtonText Odswiez{"ToolButton17", QString(), QStringLiteral("Odśwież listę misji")};

inline const QString MissionTab = QStringLiteral("Mission.lua");
inline const QString ExploreFolder = QStringLiteral("Eksploruj katalog");
inline const QString RenameFolder = QStringLiteral("Zmień nazwę");

// The live syntax check. %1: Lua's message; in the status bar %1 is the line.
inline const QString SyntaxErrorNote = QStringLiteral("Błąd składni: %1");
inline const QString SyntaxErrorStatus = QStringLiteral("Błąd składni w linii %1: %2");
inline const QString SavedWithSyntaxError = QStringLiteral("Zapisano z błędem składni w linii %1");

} // namespace AppTexts
