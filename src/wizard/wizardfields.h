#pragma once

#include "wizard/missionscript.h"

#include <QList>
#include <QString>
#include <QStringList>

// The wizard's controls that hold a mission's values: each spin edit's range
// and start value, each drop-down list's items, the label the form shows with
// a control and its "?" button. The form takes its ranges, start values, items
// and labels from here, and so do the script check and the editor's help.
struct WizardControl
{
    enum class Kind { SpinEdit, DropDown, CheckBox, PointList };

    const char *name = nullptr; // the control's object name
    Kind kind = Kind::SpinEdit;
    int minimum = 0;            // a spin edit's range; a drop-down: the first item the wizard accepts
    int maximum = 0;
    int start = 0;
    const char *labelWidget = nullptr; // the label, group box or check box that shows the label
    const char *label = nullptr;       // UTF-8; nullptr where the mission type sets it
    const char *hintButton = nullptr;  // the "?" button beside it
    const char *numberField = nullptr; // a point list: the spin edit whose value it takes
    int MissionWizardValues::*number = nullptr;
    bool MissionWizardValues::*flag = nullptr;
    QStringList MissionWizardValues::*points = nullptr;
};

const QList<WizardControl> &wizardControls();

// The control of that name, nullptr when the table has none.
const WizardControl *findWizardControl(const QString &name);

// The items of a drop-down list, in order.
QStringList wizardListItems(const QString &name);

// The range of values the wizard can give a control: a spin edit's range, a
// drop-down's accepted items, a point list's number field's range.
struct WizardRange
{
    int minimum;
    int maximum;
};
WizardRange wizardControlRange(const WizardControl &control);
