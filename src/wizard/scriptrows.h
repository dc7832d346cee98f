#pragma once

#include "wizard/missionscript.h"

#include <QStringList>

#include <array>
#include <cstddef>

// Inside src/wizard only: the rows of LoadMission's body, which the generator writes and the
// read-back reads by the same table.

// What follows a row's key text.
enum class RowValue { None, Number, MissionReference, PointLines };

// NextMission and NextMission2 are written by the choice window's rows and by
// the rows of the next mission after a finish; the wizard's rules never enable
// both groups, so a script is read as using the choice window exactly when a
// line that only that window writes is there.
enum class RowGroup { Any, ChoiceWindow, NextAfterFinish };

struct BodyRow
{
    const char *text;
    RowValue kind;
    int MissionWizardValues::*number;
    bool (*when)(const MissionWizardValues &);
    RowGroup group = RowGroup::Any;
    // A line without a value stands for this check box (its text ends in its state).
    bool MissionWizardValues::*flag = nullptr;
    QStringList MissionWizardValues::*points = nullptr;
    const char *indent = "\t";
    // Read back without this partner's line: the partner is 0, which admits the
    // line without writing one of its own.
    int MissionWizardValues::*partner = nullptr;
};

constexpr std::size_t MissionScriptRowCount = 51;

// B1 to B51, in the order they are written.
const std::array<BodyRow, MissionScriptRowCount> &missionScriptRows();
