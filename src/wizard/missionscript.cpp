/*
 * Turns a MissionWizardValues snapshot into the text of a Lua mission script. The table kBody
 * drives the body: each row holds the text of a line, the member its value comes from and a
 * condition that decides whether it is written. missionScriptBytes puts a fixed header in front
 * and the closing call behind. The field list is derived from the same header and table, so names
 * and output stay in step, while droppedInputs repeats some of the conditions by hand to report
 * what they suppress. The conditions read stored enabled states, so setNextMissionEnabledStates
 * has to run on the values before the script is written.
 */
#include "wizard/missionscript.h"

#include "wizard/scriptrows.h"
#include "wizard/wizardrules.h"
#include "wizard/wizardtexts.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

namespace {

using V = MissionWizardValues;

// For rows without a condition. A PointLines row using it still writes nothing when its list is
// empty.
bool always(const V &) { return true; }
// Types 1, 5 and 11 take no value, nor does 0, the prompt. The types typeHasValue2 accepts are all
// in this list, so Value2 is never written without Value1.
bool typeHasValue1(const V &v)
{
    switch (v.ComboBox1) {
    case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 10: case 12:
        return true;
    default:
        return false;
    }
}
bool typeHasValue2(const V &v) { return v.ComboBox1 == 8 || v.ComboBox1 == 9; }
bool equipmentInBase(const V &v) { return v.CheckBox2; }
// Column and row count only as a pair, and only while the equipment does not stay in the base. The
// level has no say, so level 0 is written like any other.
bool equipmentSector(const V &v) { return !v.CheckBox2 && v.SpinEdit12 > 0 && v.ComboBox2 > 0; }
bool mailShown(const V &v) { return v.CheckBox1; }
// One record number other than 0 is enough to write both: with SpinEdit8 = 4 and SpinEdit7 = 0 the
// script gets a start of 4 and an end of 0.
bool mailRecords(const V &v) { return v.CheckBox1 && (v.SpinEdit7 != 0 || v.SpinEdit8 != 0); }
// The first quote number and the count are written together or not at all. The number must be at
// least 10 and the count at least 1; droppedInputs tests the same limits, so change them in both
// places.
bool quoteWin(const V &v) { return v.GusQuoteNumWin > 9 && v.GusNumQuotesWin > 0; }
bool quoteLos(const V &v) { return v.GusQuoteNumLos > 9 && v.GusNumQuotesLos > 0; }
bool quote(const V &v) { return v.GusQuoteNum > 9 && v.GusNumQuotes > 0; }
// Both missions must be set, since either one alone writes neither row. The special mission and
// MissionBox build on this, so they never appear without the pair.
bool choiceMissions(const V &v) { return v.GroupBox5Enabled && v.ZadanieA > 0 && v.ZadanieB > 0; }
bool choiceSpecial(const V &v)
{
    return choiceMissions(v) && v.ZadanieSpecjalneEnabled && v.ZadanieSpecjalne > 0;
}
bool quoteBox(const V &v) { return v.GroupBox5Enabled && v.GusQuoteNumBox > 9 && v.GusNumQuotesBox > 0; }
bool missionBox(const V &v) { return choiceMissions(v) && v.CheckBox4; }
// Text number 0 is valid and is written; only a negative number, such as the default -1, means not
// set. The mission numbers above differ in this, as 0 is left out there.
bool buttonTextA(const V &v) { return v.GroupBox5Enabled && v.ZadanieTekstA >= 0; }
bool buttonTextB(const V &v) { return v.GroupBox5Enabled && v.ZadanieTekstB >= 0; }
bool boxText(const V &v) { return v.GroupBox5Enabled && v.ZadanieText >= 0; }
// Fills NextMission, the key that ZadanieA's row also uses. This row stands later in the table, so
// if both were written Lua would keep this one.
bool nextAfterGood(const V &v) { return v.ZadanieA2Enabled && v.ZadanieA2 > 0; }
bool nextAfterBad(const V &v) { return v.ZadanieB3Enabled && v.ZadanieB3 > 0; }
// Action 0 is a real choice here and gets written; -1 stands for none.
bool winAction(const V &v) { return v.WinMissionActionID1 >= 0; }
bool losAction(const V &v) { return v.LosMissionActionID1 >= 0; }
bool turnLimit(const V &v) { return v.EndTurnValue > 0; }
bool lastMission(const V &v) { return v.EndCampaign; }
bool missionOk(const V &v) { return v.CheckBox3; }
// The exact opposite of missionOk, so one of the two MissionOK rows is written for any values.
bool missionNotOk(const V &v) { return !v.CheckBox3; }
// A value left behind in a disabled control must not reach the script, so the enabled state is
// tested along with the number.
bool endGame(const V &v) { return v.TypEndGameEnabled && v.TypEndGame > 0; }
bool endScreenLos(const V &v) { return v.EndScreenLosIDEnabled && v.EndScreenLosID > 0; }
bool endScreenWin(const V &v) { return v.EndScreenWinIDEnabled && v.EndScreenWinID > 0; }
bool carpQuote(const V &v) { return v.CarpQuoteNum > 9 && v.CarpNumQuotes > 0; }
bool briefingPages(const V &v) { return v.SpinEdit15 > 0; }
bool briefingImages(const V &v) { return v.SpinEdit16 > 0; }
// Neither coordinate may be negative, and a row is written only if its own coordinate is above 0.
// X = 5 with Y = 0 writes just the X row; X = 5 with Y = -1 writes neither.
bool imageX(const V &v) { return v.SpinEdit17 >= 0 && v.SpinEdit18 >= 0 && v.SpinEdit17 > 0; }
bool imageY(const V &v) { return v.SpinEdit17 >= 0 && v.SpinEdit18 >= 0 && v.SpinEdit18 > 0; }

// The function the game calls to load the mission, and the one it hands the mission to.
constexpr const char *kLoadFunction = "LoadMission";
// Used both in the script's closing call and in missionScriptFunctions, so the two cannot differ.
constexpr const char *kAddFunction = "AIM_AddMission";

// The lines that open LoadMission's body, before the rows.
constexpr std::array<const char *, 2> kOpening = {"\tNewMission = {}", "\tNewMission.ID = MissionID"};

// B1 to B51, in the order they are written; each row is also read back by its key.
const std::array<BodyRow, MissionScriptRowCount> kBody = {{
    {"NewMission.Typ = ", RowValue::Number, &V::ComboBox1, always},
    {"NewMission.Value1 = ", RowValue::Number, &V::SpinEdit1, typeHasValue1},
    {"NewMission.Value2 = ", RowValue::Number, &V::SpinEdit2, typeHasValue2},
    {"NewMission.Money = ", RowValue::Number, &V::SpinEdit4, always},
    {"NewMission.NumTroops = ", RowValue::Number, &V::SpinEdit5, always},
    {"NewMission.NumElites = ", RowValue::Number, &V::SpinEdit6, always},
    {"NewMission.InsertMercGridNo = ", RowValue::Number, &V::SpinEdit9, always},
    {"NewMission.ExitMercGridNo = ", RowValue::Number, &V::SpinEdit10, always},
    {"NewMission.MissionItems = true", RowValue::None, nullptr, equipmentInBase, RowGroup::Any, &V::CheckBox2},
    {"NewMission.MercItemsX = ", RowValue::Number, &V::SpinEdit12, equipmentSector},
    {"NewMission.MercItemsY = ", RowValue::Number, &V::ComboBox2, equipmentSector},
    {"NewMission.MercItemsZ = ", RowValue::Number, &V::SpinEdit11, equipmentSector},
    {"NewMission.EmailEnabled = true", RowValue::None, nullptr, mailShown, RowGroup::Any, &V::CheckBox1},
    {"NewMission.StartEmailRecord = ", RowValue::Number, &V::SpinEdit8, mailRecords},
    {"NewMission.EndEmailRecord = ", RowValue::Number, &V::SpinEdit7, mailRecords},
    {"NewMission.Waypoint", RowValue::PointLines, nullptr, always, RowGroup::Any, nullptr, &V::ListBox1},
    {"NewMission.InsertAltMercGridNo", RowValue::PointLines, nullptr, always, RowGroup::Any, nullptr, &V::ListBox2},
    {"NewMission.InMercGridNo", RowValue::PointLines, nullptr, always, RowGroup::Any, nullptr, &V::ListBox3},
    {"NewMission.GusQuoteNumWin = ", RowValue::Number, &V::GusQuoteNumWin, quoteWin},
    {"NewMission.GusNumQuotesWin = ", RowValue::Number, &V::GusNumQuotesWin, quoteWin},
    {"NewMission.GusQuoteNumLos = ", RowValue::Number, &V::GusQuoteNumLos, quoteLos},
    {"NewMission.GusNumQuotesLos = ", RowValue::Number, &V::GusNumQuotesLos, quoteLos},
    {"NewMission.GusQuoteNum = ", RowValue::Number, &V::GusQuoteNum, quote},
    {"NewMission.GusNumQuotes = ", RowValue::Number, &V::GusNumQuotes, quote},
    {"NewMission.NextMission = ", RowValue::MissionReference, &V::ZadanieA, choiceMissions, RowGroup::ChoiceWindow},
    {"NewMission.NextMission2 = ", RowValue::MissionReference, &V::ZadanieB, choiceMissions, RowGroup::ChoiceWindow},
    {"NewMission.NextMission3 = ", RowValue::MissionReference, &V::ZadanieSpecjalne, choiceSpecial, RowGroup::ChoiceWindow},
    {"NewMission.GusQuoteNumBox = ", RowValue::Number, &V::GusQuoteNumBox, quoteBox, RowGroup::ChoiceWindow},
    {"NewMission.GusNumQuotesBox = ", RowValue::Number, &V::GusNumQuotesBox, quoteBox, RowGroup::ChoiceWindow},
    {"NewMission.MissionBox = true", RowValue::None, nullptr, missionBox, RowGroup::ChoiceWindow, &V::CheckBox4},
    {"NewMission.ButtonBoxA = ", RowValue::Number, &V::ZadanieTekstA, buttonTextA, RowGroup::ChoiceWindow},
    {"NewMission.ButtonBoxB = ", RowValue::Number, &V::ZadanieTekstB, buttonTextB, RowGroup::ChoiceWindow},
    {"NewMission.TextBox = ", RowValue::Number, &V::ZadanieText, boxText, RowGroup::ChoiceWindow},
    {"NewMission.NextMission = ", RowValue::MissionReference, &V::ZadanieA2, nextAfterGood, RowGroup::NextAfterFinish},
    {"NewMission.NextMission2 = ", RowValue::MissionReference, &V::ZadanieB3, nextAfterBad, RowGroup::NextAfterFinish},
    {"NewMission.WinMissionActionID1 = ", RowValue::Number, &V::WinMissionActionID1, winAction},
    {"NewMission.LosMissionActionID1 = ", RowValue::Number, &V::LosMissionActionID1, losAction},
    {"NewMission.EndTurnValue = ", RowValue::Number, &V::EndTurnValue, turnLimit},
    {"NewMission.EndCampaign = true", RowValue::None, nullptr, lastMission, RowGroup::Any, &V::EndCampaign},
    {"NewMission.MissionOK = true", RowValue::None, nullptr, missionOk, RowGroup::Any, &V::CheckBox3},
    {"NewMission.MissionOK = false", RowValue::None, nullptr, missionNotOk, RowGroup::Any, &V::CheckBox3},
    {"NewMission.TypEndGame = ", RowValue::Number, &V::TypEndGame, endGame},
    {"NewMission.EndScreenLosID = ", RowValue::Number, &V::EndScreenLosID, endScreenLos},
    {"NewMission.EndScreenWinID = ", RowValue::Number, &V::EndScreenWinID, endScreenWin},
    {"NewMission.CarpQuoteNum = ", RowValue::Number, &V::CarpQuoteNum, carpQuote},
    {"NewMission.CarpNumQuotes = ", RowValue::Number, &V::CarpNumQuotes, carpQuote},
    {"-- Briefing Room", RowValue::None, nullptr, always, RowGroup::Any, nullptr, nullptr, " \t"},
    {"NewMission.BRMaxPages = ", RowValue::Number, &V::SpinEdit15, briefingPages},
    {"NewMission.BRMaxImages = ", RowValue::Number, &V::SpinEdit16, briefingImages},
    {"NewMission.BRImagePositionX = ", RowValue::Number, &V::SpinEdit17, imageX, RowGroup::Any, nullptr, nullptr, "\t",
     &V::SpinEdit18},
    {"NewMission.BRImagePositionY = ", RowValue::Number, &V::SpinEdit18, imageY, RowGroup::Any, nullptr, nullptr, "\t",
     &V::SpinEdit17},
}};

void appendNumber(std::string &out, int n)
{
    // Room for any 32-bit int: the longest, -2147483648, has 11 characters, so the conversion
    // cannot run out of space.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    // to_chars adds no terminating zero, so the length comes from the pointer it returns.
    out.append(digits, result.ptr - digits);
}

// N, then a Lua comment naming the mission folder it refers to: 3 -- skok do misji "BriefingRoom\M03"
void appendMissionReference(std::string &out, int n)
{
    appendNumber(out, n);
    out.append(" -- skok do misji \"BriefingRoom\\M");
    // Folder numbers have at least two digits: 3 becomes M03, while 12 stays M12.
    if (n >= 0 && n <= 9)
        out.append(1, '0');
    appendNumber(out, n);
    out.append(1, '"');
}

void writeHeader(std::string &out)
{
    for (const char *text : {"local DIF_LEVEL_EASY = 1", "local DIF_LEVEL_MEDIUM = 2", "local DIF_LEVEL_HARD = 3",
                             "local DIF_LEVEL_INSANE = 4", "", "SectorY =", "{"})
        out.append(text).append("\r\n");
    // Numbers the sector rows 1 to 16 as A to P: row 3 gives 'A' + 2, so the line reads MAP_ROW_C
    // = 3.
    for (int row = 1; row <= 16; ++row) {
        out.append("\tMAP_ROW_").append(1, char('A' + row - 1)).append(" = ");
        appendNumber(out, row);
        out.append(",\r\n");
    }
    out.append("}\r\n\r\nfunction ").append(kLoadFunction).append("(MissionID)\r\n\r\n");
    // These lines have to precede the body, because its rows assign to fields of NewMission, which
    // must exist as a table by then.
    for (const char *text : kOpening)
        out.append(text).append("\r\n");
}

void writeBody(std::string &out, const V &values)
{
    // Table order is output order, so moving a row in kBody moves its line in the script.
    for (const BodyRow &row : kBody) {
        if (!row.when(values))
            continue;
        switch (row.kind) {
        case RowValue::None:
            // The text is already the whole line, with its true or false; the row's flag member is
            // not read here, as the condition has tested the value.
            out.append(row.indent).append(row.text);
            break;
        case RowValue::Number:
            out.append(row.indent).append(row.text);
            appendNumber(out, values.*row.number);
            break;
        case RowValue::MissionReference:
            out.append(row.indent).append(row.text);
            appendMissionReference(out, values.*row.number);
            break;
        case RowValue::PointLines: {
            int n = 0;
            // Entries are numbered from 1 in list order, so two waypoints give Waypoint1 and
            // Waypoint2.
            for (const QString &entry : values.*row.points) {
                out.append(row.indent).append(row.text);
                appendNumber(out, ++n);
                out.append(" = ");
                // Entries are the decimal texts of the point lists: ASCII, written as they stand.
                for (const QChar c : entry)
                    out.push_back(char(c.unicode()));
                out.append("\r\n");
            }
            // Goes on to the next row, past the line end below: each entry has written its own,
            // and an empty list must not leave a blank line.
            continue;
        }
        }
        out.append("\r\n");
    }
}


} // namespace

// Gives out the table the writer itself uses, so code that reads a script back matches the same
// texts in the same order.
const std::array<BodyRow, MissionScriptRowCount> &missionScriptRows()
{
    return kBody;
}

// The enabled members are plain stored values: changing CheckBox3, CheckBox4, EndCampaign or
// TypEndGame does not update them. Call this again after such a change, or the conditions work
// with the old states.
void setNextMissionEnabledStates(MissionWizardValues &values)
{
    const NextMissionStates s =
        nextMissionEnabledStates(values.CheckBox3, values.CheckBox4, values.EndCampaign, values.TypEndGame);
    values.GroupBox5Enabled = s.GroupBox5;
    values.ZadanieSpecjalneEnabled = s.ZadanieSpecjalne;
    values.ZadanieA2Enabled = s.ZadanieA2;
    values.ZadanieB3Enabled = s.ZadanieB3;
    values.TypEndGameEnabled = s.TypEndGame;
    values.EndScreenLosIDEnabled = s.EndScreenLosID;
    values.EndScreenWinIDEnabled = s.EndScreenWinID;
}

const QList<MissionScriptField> &missionScriptFields()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference and to pointers into the list.
    static const QList<MissionScriptField> fields = [] {
        QList<MissionScriptField> list;
        const QLatin1String prefix("NewMission.");
        // The header sets the mission's number, from no control.
        std::string header;
        // Taken from the real header text, so a field added to kOpening shows up here without a
        // second edit.
        writeHeader(header);
        for (const QByteArray &line : QByteArray::fromStdString(header).split('\n')) {
            const QByteArray text = line.trimmed();
            // "NewMission = {}" has no dot after the name and is passed over. For "NewMission.ID =
            // MissionID" the space is at 13 and the prefix is 11 long, which leaves the two
            // letters "ID".
            if (text.startsWith(prefix.data()) && text.contains(" = "))
                list.append({QString::fromLatin1(text.mid(prefix.size(), text.indexOf(' ') - prefix.size())),
                             MissionScriptField::Kind::Number});
        }
        for (const BodyRow &row : kBody) {
            const QLatin1String text(row.text);
            // Skips rows that set no field, such as the Briefing Room comment.
            if (!text.startsWith(prefix))
                continue;
            const QLatin1String rest = text.sliced(prefix.size());
            MissionScriptField field;
            // "Money = " has its space at 5, giving "Money". The text of a point list has no
            // space, so indexOf returns -1, which is raised to 0 here, and the next step sets the
            // name from the whole rest.
            field.name = QString(rest.first(std::max<qsizetype>(0, rest.indexOf(QLatin1Char(' ')))));
            if (row.kind == RowValue::PointLines)
                field.name = rest;
            // Copied for every kind: a row leaves the pointers it does not use null, so a reader
            // should go by kind to pick the right one.
            field.number = row.number;
            field.flag = row.flag;
            field.points = row.points;
            switch (row.kind) {
            case RowValue::None:
                field.kind = MissionScriptField::Kind::Flag;
                break;
            case RowValue::Number:
                field.kind = MissionScriptField::Kind::Number;
                break;
            case RowValue::MissionReference:
                field.kind = MissionScriptField::Kind::MissionReference;
                break;
            case RowValue::PointLines:
                field.kind = MissionScriptField::Kind::PointList;
                break;
            }
            list.append(field);
        }
        return list;
    }();
    return fields;
}

QByteArray missionScriptBytes(const MissionWizardValues &values)
{
    // Built in a standard string: its appends are far cheaper than QByteArray's.
    std::string out;
    // Only saves reallocations; a longer script still grows the string.
    out.reserve(4096);
    writeHeader(out);
    writeBody(out, values);
    // Comes last because the game is handed the table only after all its fields are set; the "end"
    // closes the function the header opened.
    out.append("\t").append(kAddFunction).append(" (NewMission)\r\n\r\nend\r\n");
    return QByteArray(out.data(), qsizetype(out.size()));
}

QStringList missionScriptFieldNames()
{
    QStringList names;
    for (const MissionScriptField &field : missionScriptFields()) {
        // NextMission, NextMission2 and MissionOK each have two rows in the table; only the first
        // place counts for the order.
        if (!names.contains(field.name))
            names.append(field.name);
    }
    return names;
}

QStringList missionScriptFunctions()
{
    return {QLatin1String(kLoadFunction), QLatin1String(kAddFunction)};
}

QStringList droppedInputs(const MissionWizardValues &v)
{
    QStringList dropped;
    // used says whether the quote's group takes part at all, so a disabled choice window reports
    // nothing.
    struct Quote { const char *name; int number; int count; bool used; };
    const Quote quotes[] = {
        {"GusQuoteNumWin", v.GusQuoteNumWin, v.GusNumQuotesWin, true},
        {"GusQuoteNumLos", v.GusQuoteNumLos, v.GusNumQuotesLos, true},
        {"GusQuoteNum", v.GusQuoteNum, v.GusNumQuotes, true},
        {"GusQuoteNumBox", v.GusQuoteNumBox, v.GusNumQuotesBox, v.GroupBox5Enabled},
        {"CarpQuoteNum", v.CarpQuoteNum, v.CarpNumQuotes, true},
    };
    for (const Quote &q : quotes) {
        // A count of 2 with number 5 is reported as a number too low, and number 12 with count 0
        // as a missing count. A pair left at 0 and 0 was never filled in and stays silent.
        if (q.used && q.count > 0 && q.number <= 9)
            dropped << WizardTexts::DroppedQuote.arg(QLatin1String(q.name)).arg(q.number);
        else if (q.used && q.count <= 0 && q.number > 9)
            dropped << WizardTexts::DroppedQuoteCount.arg(QLatin1String(q.name));
    }
    // True when exactly one of the two missions is set, the case in which choiceMissions drops it;
    // the message goes by the one that was filled in.
    if (v.GroupBox5Enabled && (v.ZadanieA > 0) != (v.ZadanieB > 0))
        dropped << (v.ZadanieA > 0 ? WizardTexts::DroppedChoiceA : WizardTexts::DroppedChoiceB);
    // The same one-without-the-other test for the sector. With the equipment kept in the base the
    // sector is not asked for, so nothing is reported.
    if (!v.CheckBox2 && (v.SpinEdit12 > 0) != (v.ComboBox2 > 0))
        dropped << (v.SpinEdit12 > 0 ? WizardTexts::DroppedSectorColumn : WizardTexts::DroppedSectorRow);
    // The default of -1 means untouched and gives no message, unlike a 0 that was entered.
    if (v.SpinEdit17 == 0)
        dropped << WizardTexts::DroppedPictureX;
    else if (v.SpinEdit17 > 0 && v.SpinEdit18 < 0)
        dropped << WizardTexts::DroppedPictureWithoutY;
    return dropped;
}

// The text is kept twice: what() returns it as UTF-8 without the line number, while message() and
// describe() work from the QString.
MissionScriptError::MissionScriptError(int line, const QString &message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message)
{
}

QString MissionScriptError::describe() const
{
    // The line number is filled in first, so that a "%1" inside the message is not taken for a
    // placeholder.
    return m_line > 0 ? WizardTexts::AtLine.arg(m_line).arg(m_message) : m_message;
}
