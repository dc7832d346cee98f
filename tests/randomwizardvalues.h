/*
 * Draws sets of wizard inputs from a seeded generator, so a test that fails with one seed fails
 * the same way on the next run. Each draw advances the one generator, which makes the order of
 * draws part of the sequence: adding, dropping or moving one changes the values that come after
 * it. Fields that depend on others are drawn after them, and the enabled states are worked out
 * last.
 */
#pragma once

#include "wizard/missionscript.h"
#include "wizard/wizardrules.h"

#include <QRandomGenerator>

// Value sets that the wizard itself can produce: numbers within their fields'
// ranges (often at the ends, and at 9 and 10 where the script's conditions
// turn), a mission type chosen, and the check boxes, the end option and the
// enabled states as the wizard's rules leave them.
class RandomWizardValues
{
public:
    explicit RandomWizardValues(quint32 seed) : m_random(seed) {}

    MissionWizardValues next()
    {
        MissionWizardValues v;
        v.ComboBox1 = range(1, 12);
        // The type's row decides the next two fields: a first field that is not shown takes the
        // row's fixed value, and a type without civilians gets 0, both without a draw.
        const MissionTypeRow &type = missionTypeRule(v.ComboBox1);
        v.SpinEdit1 = type.firstFieldShown ? number(type.firstMinimum, type.firstMaximum) : type.firstValue;
        v.SpinEdit2 = type.secondField == MissionTypeRow::SecondField::Civilians ? number(1, 32) : 0;
        v.SpinEdit4 = number(0, 50000000);
        v.SpinEdit5 = number(0, 32);
        v.SpinEdit6 = number(0, 32);
        v.SpinEdit9 = number(0, 50000000);
        v.SpinEdit10 = number(0, 50000000);
        v.CheckBox2 = coin();
        v.SpinEdit12 = number(0, 16);
        v.ComboBox2 = number(0, 16);
        v.SpinEdit11 = number(0, 3);
        v.CheckBox1 = coin();
        v.SpinEdit8 = v.CheckBox1 ? number(0, 1000000) : 0;
        v.SpinEdit7 = v.CheckBox1 ? number(0, 1000000) : 0;
        if (type.waypointsShown)
            v.ListBox1 = points(10);
        v.ListBox2 = points(5);
        v.ListBox3 = points(10);
        v.GusQuoteNumWin = number(0, 500000);
        v.GusNumQuotesWin = number(0, 500000);
        v.GusQuoteNumLos = number(0, 500000);
        v.GusNumQuotesLos = number(0, 500000);
        v.GusQuoteNum = number(0, 500000);
        v.GusNumQuotes = number(0, 500000);
        v.CarpQuoteNum = number(0, 500000);
        v.CarpNumQuotes = number(0, 500000);

        v.CheckBox3 = coin();
        v.CheckBox4 = coin();
        // The coin is only tossed while CheckBox4 is off, so the two are never set together.
        v.EndCampaign = !v.CheckBox4 && coin();
        v.TypEndGame = v.CheckBox3 || v.CheckBox4 || v.EndCampaign ? 0 : range(0, 2);
        v.ZadanieA = number(-1, 254);
        v.ZadanieB = number(-1, 254);
        v.ZadanieSpecjalne = number(-1, 254);
        v.GusQuoteNumBox = number(0, 5000000);
        v.GusNumQuotesBox = number(0, 5000000);
        v.ZadanieTekstA = number(-1, 5000000);
        v.ZadanieTekstB = number(-1, 5000000);
        v.ZadanieText = number(-1, 5000000);
        v.ZadanieA2 = number(-1, 254);
        v.ZadanieB3 = number(-1, 254);
        v.WinMissionActionID1 = number(-1, 50000000);
        v.LosMissionActionID1 = number(-1, 50000000);
        v.EndTurnValue = number(0, 50000000);
        v.EndScreenLosID = number(0, 50000000);
        v.EndScreenWinID = number(0, 50000000);
        v.SpinEdit15 = number(0, 254);
        v.SpinEdit16 = number(0, 254);
        v.SpinEdit17 = number(-1, 254);
        v.SpinEdit18 = number(-1, 254);
        // Has to stay after the draws above, since it sets the enabled states from the values in
        // v.
        setNextMissionEnabledStates(v);
        return v;
    }

private:
    bool coin() { return m_random.bounded(2) == 1; }
    // Both ends are included: range(0, 2) adds 0, 1 or 2 to 0. A high below low would break the
    // bound.
    int range(int low, int high) { return low + int(m_random.bounded(quint32(high - low + 1))); }

    // Half of the time a value where something turns: an end of the range, 0, 9 or 10.
    int number(int low, int high)
    {
        if (coin())
            return range(low, high);
        const int turns[] = {low, high, low + 1, 0, 9, 10};
        const int n = turns[m_random.bounded(6)];
        // A turn outside the range becomes low. For number(0, 3) the turns are 0, 3, 1, 0, 9 and
        // 10, so four of the six give 0.
        return n < low || n > high ? low : n;
    }

    QStringList points(int most)
    {
        QStringList entries;
        // The length is drawn once, before the entries, and may be 0, which leaves the list empty.
        for (int n = range(0, most); n > 0; --n)
            entries << QString::number(number(0, 500000000));
        return entries;
    }

    QRandomGenerator m_random;
};
