#pragma once

#include <QString>

// What the mission type decides in the wizard: the caption, value and range
// of the first type field, whether the second one (civilians to save) is
// used, and whether the waypoint list and the first field's "?" are shown.
struct MissionTypeRow
{
    enum class SecondField {
        Reset,     // hidden, 0 in 0 to 250
        Unchanged, // hidden, value and range left as they were
        Civilians, // shown, 1 in 1 to 32, with its caption
    };

    bool firstFieldShown;
    const char *firstCaption; // nullptr: the caption stays as it was
    int firstValue;
    int firstMinimum;
    int firstMaximum;
    SecondField secondField;
    bool waypointsShown;
    bool firstHintShown;
};

// The row of a mission type index; anything outside 1 to 12 is the prompt row.
const MissionTypeRow &missionTypeRule(int missionType);

inline const QString CiviliansCaption = QStringLiteral("Ilu cywili uratować, aby ukończyć zadanie.");
inline constexpr int CiviliansMinimum = 1;
inline constexpr int CiviliansMaximum = 32;

// The enabled states that the next-mission options leave, from: the mission
// must be finished correctly (okOnly), the choice window is used (choice), the
// mission is the last one (last), and the item of TypEndGame (end).
struct NextMissionStates
{
    bool TypEndGame;
    bool ZadanieA2;
    bool ZadanieB3;
    bool EndScreenWinID;
    bool EndScreenLosID;
    bool LosMissionActionID1;
    bool GroupBox5;
    bool EndCampaign;
    bool ZadanieSpecjalne;
};

NextMissionStates nextMissionEnabledStates(bool okOnly, bool choice, bool last, int end);
