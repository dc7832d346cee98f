#include "wizard/wizardrules.h"

#include <array>

namespace {

using Second = MissionTypeRow::SecondField;

// One row per mission type, 0 (the prompt) to 12.
const std::array<MissionTypeRow, 13> kMissionTypes = {{
    /* 0 prompt */ {false, nullptr, 0, 0, 250, Second::Reset, false, false},
    /* 1 elimination of the enemy */ {false, nullptr, 0, 0, 250, Second::Reset, false, false},
    /* 2 killing an NPC */ {true, "Numer postci NPC (ID)", 0, 0, 254, Second::Unchanged, false, false},
    /* 3 escort or rescue */ {true, "Numer postci NPC (ID)", 0, 0, 254, Second::Unchanged, false, false},
    /* 4 item */ {true, "Numer przedmiotu (ID)", 0, 0, 500000, Second::Unchanged, false, false},
    /* 5 blowing up an object */ {false, nullptr, 0, 0, 250, Second::Reset, false, false},
    /* 6 chosen group */ {true, "Numer Grupy (ID)", 0, 0, 254, Second::Unchanged, false, false},
    /* 7 chosen kind of unit */ {true, "Typ Wroga", 1, 1, 4, Second::Unchanged, false, true},
    /* 8 defence of civilians */ {true, "Numer Grupy (ID)", 32, 0, 254, Second::Civilians, false, true},
    /* 9 escort of civilians */ {true, "Numer Grupy (ID)", 32, 0, 254, Second::Civilians, false, true},
    /* 10 a set point */ {true, "Numer siatki z edytora map", 0, 0, 500000000, Second::Unchanged, false, false},
    /* 11 set points in order */ {false, nullptr, 0, 0, 500000000, Second::Unchanged, true, false},
    /* 12 set points and an item */ {true, "Numer przedmiotu (ID)", 0, 0, 500000000, Second::Unchanged, true, false},
}};

} // namespace

const MissionTypeRow &missionTypeRule(int missionType)
{
    if (missionType < 1 || missionType >= int(kMissionTypes.size()))
        return kMissionTypes[0];
    return kMissionTypes[size_t(missionType)];
}

NextMissionStates nextMissionEnabledStates(bool okOnly, bool choice, bool last, int end)
{
    NextMissionStates s;
    s.TypEndGame = !okOnly && !choice && !last;
    s.ZadanieA2 = !choice && !last && end != 1;
    s.ZadanieB3 = !okOnly && !choice && !last && end != 2;
    s.EndScreenWinID = last || end == 1;
    s.EndScreenLosID = (last && !okOnly) || end == 2;
    s.LosMissionActionID1 = !okOnly && !choice;
    s.GroupBox5 = choice;
    s.EndCampaign = !choice;
    s.ZadanieSpecjalne = choice && !okOnly;
    return s;
}
