#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A snapshot of the mission wizard's controls, one member per control that
// the script reads, named after it. A default value is what an untouched
// wizard gives.
struct MissionWizardValues
{
    int ComboBox1 = 0; // the mission type: 0 the prompt, 1 to 12 the types in list order
    int SpinEdit1 = 0; // the first value of the type (Value1)
    int SpinEdit2 = 0; // the second value of the type (Value2)
    int SpinEdit4 = 0; // the payment for the mission (Money)
    int SpinEdit5 = 0; // regular enemy troops (NumTroops)
    int SpinEdit6 = 0; // elite enemy troops (NumElites)
    int SpinEdit9 = 0; // the mercenaries' start position, a map grid number
    int SpinEdit10 = 0; // the evacuation point, a map grid number
    bool CheckBox2 = false; // all equipment stays in the base (MissionItems)
    int SpinEdit12 = 0; // the equipment sector's column, 0 to 16
    int ComboBox2 = 0; // the equipment sector's row: 0 none, 1 to 16 the rows A to P
    int SpinEdit11 = 0; // the equipment sector's level, 0 to 3
    bool CheckBox1 = false; // the mail about the new mission is shown (EmailEnabled)
    int SpinEdit8 = 0; // the first mail record (StartEmailRecord)
    int SpinEdit7 = 0; // the last mail record (EndEmailRecord)
    QStringList ListBox1; // the waypoints
    QStringList ListBox2; // the alternative start positions
    QStringList ListBox3; // the drop-in points, one per mercenary
    int GusQuoteNumWin = 0; // the first quote of the dialogue on "Dialog Gusa 1"
    int GusNumQuotesWin = 0; // how many quotes it has
    int GusQuoteNumLos = 0; // the same on "Dialog Gusa 2"
    int GusNumQuotesLos = 0; // how many quotes it has
    int GusQuoteNum = 0; // the same on "Dialog Gusa 3"
    int GusNumQuotes = 0; // how many quotes it has
    bool GroupBox5Enabled = false; // the choice window's group (GroupBox5) is enabled
    int ZadanieA = -1; // the mission behind choice button A; -1 not set
    int ZadanieB = -1; // the mission behind choice button B; -1 not set
    int ZadanieSpecjalne = -1; // the optional special mission; -1 not set
    bool ZadanieSpecjalneEnabled = false; // its spin edit is enabled
    int GusQuoteNumBox = 0; // the first quote set in the choice window's group
    int GusNumQuotesBox = 0; // how many quotes it has
    bool CheckBox4 = false; // the choice window is used (MissionBox)
    int ZadanieTekstA = -1; // the text number of button A; -1 not set
    int ZadanieTekstB = -1; // the text number of button B; -1 not set
    int ZadanieText = -1; // the text number of the choice window's message; -1 not set
    int ZadanieA2 = -1; // the mission made available after a correct finish; -1 not set
    bool ZadanieA2Enabled = true; // its spin edit is enabled
    int ZadanieB3 = -1; // the mission made available after a bad finish; -1 not set
    bool ZadanieB3Enabled = true; // its spin edit is enabled
    int WinMissionActionID1 = -1; // the action script run after a won mission; -1 none
    int LosMissionActionID1 = -1; // the action script run after a lost mission; -1 none
    int EndTurnValue = 0; // how many turns the mission lasts; 0 no limit
    bool EndCampaign = false; // the mission is the campaign's last
    bool CheckBox3 = false; // the mission must be finished correctly (MissionOK)
    int TypEndGame = 0; // 0 unused, 1 the campaign ends when the mission is won, 2 when it is lost
    bool TypEndGameEnabled = true; // its list is enabled
    int EndScreenLosID = 0; // the end-screen picture of a lost campaign
    int EndScreenWinID = 0; // the end-screen picture of a won campaign
    bool EndScreenLosIDEnabled = false; // its spin edit is enabled
    bool EndScreenWinIDEnabled = false; // its spin edit is enabled
    int CarpQuoteNum = 0; // the first quote of the dialogue on "Dialog Howarda"
    int CarpNumQuotes = 0; // how many quotes it has
    int SpinEdit15 = 0; // the briefing room's pages
    int SpinEdit16 = 0; // the briefing room's pictures
    int SpinEdit17 = -1; // the X position of the briefing room's picture; -1 not set
    int SpinEdit18 = -1; // its Y position; -1 not set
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
const QList<MissionScriptField> &missionScriptFields();

// Sets the enabled states that the wizard's rules give the next-mission fields for
// the values' check boxes and end option.
void setNextMissionEnabledStates(MissionWizardValues &values);

// The complete Mission.lua for these values: ASCII, CR LF after every line.
QByteArray missionScriptBytes(const MissionWizardValues &values);

// The names of missionScriptFields, each once, in the order they are first written
// ("ID", "Typ", ... "Waypoint" for Waypoint1, 2, ...).
QStringList missionScriptFieldNames();

// The functions of the script's skeleton: the one it defines and the one it calls.
QStringList missionScriptFunctions();

// The inputs set in the wizard that the script leaves out by its rules (a quote
// number of 9 or less, one choice-window mission without the other, a sector
// column without a row, picture X 0), each named with the reason.
QStringList droppedInputs(const MissionWizardValues &values);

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


