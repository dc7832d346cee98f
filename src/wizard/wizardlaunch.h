#pragma once

class TForm1;

// Opens the mission wizard for the mission selected in the main window and,
// when the user confirms it, writes that mission's Mission.lua and shows it.
void LaunchMissionWizard(TForm1 &form1);
