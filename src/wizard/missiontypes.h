#pragma once

#include <QString>

#include <array>

// The wizard's captions of the mission types (NewMission.Typ 1 to 12), as its
// type list shows them.
inline const std::array<QString, 12> MissionTypeCaptions = {
    QStringLiteral("(1) Eliminacja wroga"),
    QStringLiteral("(2) Zabicie NPC'ka"),
    QStringLiteral("(3) Eskorta\\Ratunek"),
    QStringLiteral("(4) Przedmiot – (kradzież\\odzyskanie)"),
    QStringLiteral("(5) Wysadzenie obiektu (ta opcja tymczasowo nie działa prawidłowo!)"),
    QStringLiteral("(6) Eliminacja wybranej grupy"),
    QStringLiteral("(7) Eliminacja wybranego typu jednostek"),
    QStringLiteral("(8) Obrona cywili"),
    QStringLiteral("(9) Eskorta cywili"),
    QStringLiteral("(10) dojście do wyznaczonego punktu"),
    QStringLiteral("(11) dojście do wyznaczonych punktów (według kolejności)"),
    QStringLiteral("(12) dojście do wyznaczonych punktów i pozostawienie w nich wybranego przedmiotu (np. ładunek "
                   "wybuchowy)."),
};

// The caption of a type, or an empty text for a number outside 1 to 12.
inline QString missionTypeCaption(int type)
{
    return type >= 1 && type <= int(MissionTypeCaptions.size()) ? MissionTypeCaptions[size_t(type - 1)] : QString();
}
