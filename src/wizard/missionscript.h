#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <stdexcept>

// A snapshot of the mission wizard's controls, one member per control that
// the script reads, named after it. A default value is what an untouched
// wizard gives.
struct MissionWizardValues
{
    int ComboBox1 = 0;
    int SpinEdit1 = 0;
    int SpinEdit2 = 0;
    int SpinEdit4 = 0;
    int SpinEdit5 = 0;
    int SpinEdit6 = 0;
    int SpinEdit9 = 0;
    int SpinEdit10 = 0;
    bool CheckBox2 = false;
    int SpinEdit12 = 0;
    int ComboBox2 = 0;
    int SpinEdit11 = 0;
    bool CheckBox1 = false;
    int SpinEdit8 = 0;
    int SpinEdit7 = 0;
    QStringList ListBox1;
    QStringList ListBox2;
    QStringList ListBox3;
    int GusQuoteNumWin = 0;
    int GusNumQuotesWin = 0;
    int GusQuoteNumLos = 0;
    int GusNumQuotesLos = 0;
    int GusQuoteNum = 0;
    int GusNumQuotes = 0;
    bool GroupBox5Enabled = false;
    int ZadanieA = -1;
    int ZadanieB = -1;
    int ZadanieSpecjalne = -1;
    bool ZadanieSpecjalneEnabled = false;
    int GusQuoteNumBox = 0;
    int GusNumQuotesBox = 0;
    bool CheckBox4 = false;
    int ZadanieTekstA = -1;
    int ZadanieTekstB = -1;
    int ZadanieText = -1;
    int ZadanieA2 = -1;
    bool ZadanieA2Enabled = true;
    int ZadanieB3 = -1;
    bool ZadanieB3Enabled = true;
    int WinMissionActionID1 = -1;
    int LosMissionActionID1 = -1;
    int EndTurnValue = 0;
    bool EndCampaign = false;
    bool CheckBox3 = false;
    int TypEndGame = 0;
    bool TypEndGameEnabled = true;
    int EndScreenLosID = 0;
    int EndScreenWinID = 0;
    bool EndScreenLosIDEnabled = false;
    bool EndScreenWinIDEnabled = false;
    int CarpQuoteNum = 0;
    int CarpNumQuotes = 0;
    int SpinEdit15 = 0;
    int SpinEdit16 = 0;
    int SpinEdit17 = -1;
    int SpinEdit18 = -1;
};

// A field of NewMission as a line of the generator writes it, with the member
// of the values it comes from.
struct MissionScriptField
{
    enum class Kind {
        Number,           // the member's number
        MissionReference, // a mission number, with the folder it names in a comment
        Flag,             // true or false: the state of a check box
        PointList,        // one field per list entry, the name followed by 1, 2, ...
    };

    QString name; // "Money", "NextMission", "Waypoint"
    Kind kind = Kind::Number;
    int MissionWizardValues::*number = nullptr;
    bool MissionWizardValues::*flag = nullptr;
    const QStringList MissionWizardValues::*points = nullptr;
};

// One entry per line of the generator that sets a field, in the order they are
// written (ID first, from no control); a field that two lines can write appears twice.
const QList<MissionScriptField> &MissionScriptFields();

// Sets the enabled states that the wizard's rules give the next-mission fields for
// the values' check boxes and end option.
void SetNextMissionEnabledStates(MissionWizardValues &values);

// The complete Mission.lua for these values: ASCII, CR LF after every line.
QByteArray MissionScriptBytes(const MissionWizardValues &values);

// The names of MissionScriptFields, each once, in the order they are first written
// ("ID", "Typ", ... "Waypoint" for Waypoint1, 2, ...).
QStringList MissionScriptFieldNames();

// The functions of the script's skeleton: the one it defines and the one it calls.
QStringList MissionScriptFunctions();

// The inputs set in the wizard that the script leaves out by its rules (a quote
// number of 9 or less, one choice-window mission without the other, a sector
// column without a row, picture X 0), each named with the reason.
QStringList DroppedInputs(const MissionWizardValues &values);

// Why a script could not be read back into wizard values: the line of the
// script (from 1, 0 when none is known) and Lua's message or ours.
class MissionScriptError : public std::runtime_error
{
public:
    MissionScriptError(int line, const QString &message);

    int line() const { return m_line; }
    QString message() const { return m_message; }
    // The message with its line in front, when there is one.
    QString describe() const;

private:
    int m_line;
    QString m_message;
};


// Runs the script in the sandbox as LoadMission(missionNumber) and maps the
// table it hands to AIM_AddMission back to the wizard's values: each line the
// generator can write has its way back. Fields the script does not set keep
// the wizard's start values; the enabled states follow the wizard's rules.
// Throws MissionScriptError when the script does not load or run, or never
// hands a table to AIM_AddMission. The script runs in the interactive checker
// process: call this from a worker (ReadMissionScriptWaiting from the window);
// a true *cancel abandons it.
MissionWizardValues ReadMissionScript(const QByteArray &bytes, int missionNumber,
                                      const std::atomic_bool *cancel = nullptr);
