#pragma once

class QWidget;

// Gives the wizard form's controls their ranges, start values, list items and
// labels from the table of wizard controls.
void applyWizardControls(QWidget *form);
