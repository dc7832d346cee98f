#pragma once

#include <QString>

// The wizard's own texts around reading a script back, previewing and templates.
namespace WizardTexts {

inline const QString NoLoadMission = QStringLiteral("skrypt nie definiuje funkcji LoadMission, więc nie jest skryptem kreatora");
inline const QString NoAddMission = QStringLiteral("skrypt nie przekazuje zadania do AIM_AddMission, więc nie jest skryptem kreatora");

} // namespace WizardTexts
