#pragma once

#include <QString>

// Names of the wizard's icon-only buttons for screen readers and UI automation.
inline const QString HelpButtonName = QStringLiteral("Pomoc");
inline const QString AddPointName = QStringLiteral("Dodaj punkt");
inline const QString RemovePointName = QStringLiteral("Usuń zaznaczony punkt");
inline const QString ClearPointsName = QStringLiteral("Wyczyść listę");

// The guide text of a wizard tab by its position; "Brak tekstu" outside 0 to 4.
QString TabHintText(int position);

// The text a "?" button of the wizard shows, by the button's name, for the
// chosen mission type and the folder of the mission being edited. Empty when
// the button shows nothing.
QString fieldHintText(const QString &buttonName, int missionType, const QString &missionFolder);
