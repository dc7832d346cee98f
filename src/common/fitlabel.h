#pragma once

class QLabel;

// Makes the label's font smaller until its widest line fits, so that no word is cut
// whatever fonts the platform offers.
void fitLinesToWidth(QLabel *label);
