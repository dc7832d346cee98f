#pragma once

struct MissionWizardValues;
struct WizardControl;
class QWidget;

// Gives the wizard form's controls their ranges, start values, list items and
// labels from the table of wizard controls.
void applyWizardControls(QWidget *form);

// Shows in the form's control its value from values, as the table of wizard controls pairs them.
// A control's own change rules run as they would for the user's change.
void showWizardValue(QWidget *form, const WizardControl &control, const MissionWizardValues &values);

// Takes the value of every control the table pairs with a value into values.
void takeWizardValues(const QWidget *form, MissionWizardValues &values);
