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
// %1: the line, %2: the message.
inline const QString AtLine = QStringLiteral("wiersz %1: %2");

// OK on a wizard whose script is the file's bytes already.
inline const QString Unchanged = QStringLiteral("Plik Mission.lua ma już dokładnie tę treść, więc niczego nie zapisano.");

} // namespace WizardTexts
