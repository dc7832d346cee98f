#include "wizard/missionscript.h"

#include "lua/scriptchecker.h"
#include "wizard/wizardrules.h"
#include "wizard/wizardtexts.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using V = MissionWizardValues;

// What follows a row's key text.
enum class Value { None, Number, MissionReference, PointLines };

// NextMission and NextMission2 are written by the choice window's rows and by
// the rows of the next mission after a finish; the wizard's rules never enable
// both groups, so a script is read as using the choice window exactly when a
// line that only that window writes is there.
enum class Group { Any, ChoiceWindow, NextAfterFinish };

struct BodyRow
{
    const char *text;
    Value kind;
    int V::*number;
    bool (*when)(const V &);
    Group group = Group::Any;
    // A line without a value stands for this check box (its text ends in its state).
    bool V::*flag = nullptr;
    QStringList V::*points = nullptr;
    const char *indent = "\t";
    // Read back without this partner's line: the partner is 0, which admits the
    // line without writing one of its own.
    int V::*partner = nullptr;
};

bool always(const V &) { return true; }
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
bool equipmentSector(const V &v) { return !v.CheckBox2 && v.SpinEdit12 > 0 && v.ComboBox2 > 0; }
bool mailShown(const V &v) { return v.CheckBox1; }
bool mailRecords(const V &v) { return v.CheckBox1 && (v.SpinEdit7 != 0 || v.SpinEdit8 != 0); }
bool quoteWin(const V &v) { return v.GusQuoteNumWin > 9 && v.GusNumQuotesWin > 0; }
bool quoteLos(const V &v) { return v.GusQuoteNumLos > 9 && v.GusNumQuotesLos > 0; }
bool quote(const V &v) { return v.GusQuoteNum > 9 && v.GusNumQuotes > 0; }
bool choiceMissions(const V &v) { return v.GroupBox5Enabled && v.ZadanieA > 0 && v.ZadanieB > 0; }
bool choiceSpecial(const V &v)
{
    return choiceMissions(v) && v.ZadanieSpecjalneEnabled && v.ZadanieSpecjalne > 0;
}
bool quoteBox(const V &v) { return v.GroupBox5Enabled && v.GusQuoteNumBox > 9 && v.GusNumQuotesBox > 0; }
bool missionBox(const V &v) { return choiceMissions(v) && v.CheckBox4; }
bool buttonTextA(const V &v) { return v.GroupBox5Enabled && v.ZadanieTekstA >= 0; }
bool buttonTextB(const V &v) { return v.GroupBox5Enabled && v.ZadanieTekstB >= 0; }
bool boxText(const V &v) { return v.GroupBox5Enabled && v.ZadanieText >= 0; }
bool nextAfterGood(const V &v) { return v.ZadanieA2Enabled && v.ZadanieA2 > 0; }
bool nextAfterBad(const V &v) { return v.ZadanieB3Enabled && v.ZadanieB3 > 0; }
bool winAction(const V &v) { return v.WinMissionActionID1 >= 0; }
bool losAction(const V &v) { return v.LosMissionActionID1 >= 0; }
bool turnLimit(const V &v) { return v.EndTurnValue > 0; }
bool lastMission(const V &v) { return v.EndCampaign; }
bool missionOk(const V &v) { return v.CheckBox3; }
bool missionNotOk(const V &v) { return !v.CheckBox3; }
bool endGame(const V &v) { return v.TypEndGameEnabled && v.TypEndGame > 0; }
bool endScreenLos(const V &v) { return v.EndScreenLosIDEnabled && v.EndScreenLosID > 0; }
bool endScreenWin(const V &v) { return v.EndScreenWinIDEnabled && v.EndScreenWinID > 0; }
bool carpQuote(const V &v) { return v.CarpQuoteNum > 9 && v.CarpNumQuotes > 0; }
bool briefingPages(const V &v) { return v.SpinEdit15 > 0; }
bool briefingImages(const V &v) { return v.SpinEdit16 > 0; }
bool imageX(const V &v) { return v.SpinEdit17 >= 0 && v.SpinEdit18 >= 0 && v.SpinEdit17 > 0; }
bool imageY(const V &v) { return v.SpinEdit17 >= 0 && v.SpinEdit18 >= 0 && v.SpinEdit18 > 0; }

// The function the game calls to load the mission, and the one it hands the mission to.
constexpr const char *kLoadFunction = "LoadMission";
constexpr const char *kAddFunction = "AIM_AddMission";

// The lines that open LoadMission's body, before the rows.
constexpr std::array<const char *, 2> kOpening = {"\tNewMission = {}", "\tNewMission.ID = MissionID"};

// B1 to B51, in the order they are written; each row is also read back by its key.
const std::array<BodyRow, 51> kBody = {{
    {"NewMission.Typ = ", Value::Number, &V::ComboBox1, always},
    {"NewMission.Value1 = ", Value::Number, &V::SpinEdit1, typeHasValue1},
    {"NewMission.Value2 = ", Value::Number, &V::SpinEdit2, typeHasValue2},
    {"NewMission.Money = ", Value::Number, &V::SpinEdit4, always},
    {"NewMission.NumTroops = ", Value::Number, &V::SpinEdit5, always},
    {"NewMission.NumElites = ", Value::Number, &V::SpinEdit6, always},
    {"NewMission.InsertMercGridNo = ", Value::Number, &V::SpinEdit9, always},
    {"NewMission.ExitMercGridNo = ", Value::Number, &V::SpinEdit10, always},
    {"NewMission.MissionItems = true", Value::None, nullptr, equipmentInBase, Group::Any, &V::CheckBox2},
    {"NewMission.MercItemsX = ", Value::Number, &V::SpinEdit12, equipmentSector},
    {"NewMission.MercItemsY = ", Value::Number, &V::ComboBox2, equipmentSector},
    {"NewMission.MercItemsZ = ", Value::Number, &V::SpinEdit11, equipmentSector},
    {"NewMission.EmailEnabled = true", Value::None, nullptr, mailShown, Group::Any, &V::CheckBox1},
    {"NewMission.StartEmailRecord = ", Value::Number, &V::SpinEdit8, mailRecords},
    {"NewMission.EndEmailRecord = ", Value::Number, &V::SpinEdit7, mailRecords},
    {"NewMission.Waypoint", Value::PointLines, nullptr, always, Group::Any, nullptr, &V::ListBox1},
    {"NewMission.InsertAltMercGridNo", Value::PointLines, nullptr, always, Group::Any, nullptr, &V::ListBox2},
    {"NewMission.InMercGridNo", Value::PointLines, nullptr, always, Group::Any, nullptr, &V::ListBox3},
    {"NewMission.GusQuoteNumWin = ", Value::Number, &V::GusQuoteNumWin, quoteWin},
    {"NewMission.GusNumQuotesWin = ", Value::Number, &V::GusNumQuotesWin, quoteWin},
    {"NewMission.GusQuoteNumLos = ", Value::Number, &V::GusQuoteNumLos, quoteLos},
    {"NewMission.GusNumQuotesLos = ", Value::Number, &V::GusNumQuotesLos, quoteLos},
    {"NewMission.GusQuoteNum = ", Value::Number, &V::GusQuoteNum, quote},
    {"NewMission.GusNumQuotes = ", Value::Number, &V::GusNumQuotes, quote},
    {"NewMission.NextMission = ", Value::MissionReference, &V::ZadanieA, choiceMissions, Group::ChoiceWindow},
    {"NewMission.NextMission2 = ", Value::MissionReference, &V::ZadanieB, choiceMissions, Group::ChoiceWindow},
    {"NewMission.NextMission3 = ", Value::MissionReference, &V::ZadanieSpecjalne, choiceSpecial, Group::ChoiceWindow},
    {"NewMission.GusQuoteNumBox = ", Value::Number, &V::GusQuoteNumBox, quoteBox, Group::ChoiceWindow},
    {"NewMission.GusNumQuotesBox = ", Value::Number, &V::GusNumQuotesBox, quoteBox, Group::ChoiceWindow},
    {"NewMission.MissionBox = true", Value::None, nullptr, missionBox, Group::ChoiceWindow, &V::CheckBox4},
    {"NewMission.ButtonBoxA = ", Value::Number, &V::ZadanieTekstA, buttonTextA, Group::ChoiceWindow},
    {"NewMission.ButtonBoxB = ", Value::Number, &V::ZadanieTekstB, buttonTextB, Group::ChoiceWindow},
    {"NewMission.TextBox = ", Value::Number, &V::ZadanieText, boxText, Group::ChoiceWindow},
    {"NewMission.NextMission = ", Value::MissionReference, &V::ZadanieA2, nextAfterGood, Group::NextAfterFinish},
    {"NewMission.NextMission2 = ", Value::MissionReference, &V::ZadanieB3, nextAfterBad, Group::NextAfterFinish},
    {"NewMission.WinMissionActionID1 = ", Value::Number, &V::WinMissionActionID1, winAction},
    {"NewMission.LosMissionActionID1 = ", Value::Number, &V::LosMissionActionID1, losAction},
    {"NewMission.EndTurnValue = ", Value::Number, &V::EndTurnValue, turnLimit},
    {"NewMission.EndCampaign = true", Value::None, nullptr, lastMission, Group::Any, &V::EndCampaign},
    {"NewMission.MissionOK = true", Value::None, nullptr, missionOk, Group::Any, &V::CheckBox3},
    {"NewMission.MissionOK = false", Value::None, nullptr, missionNotOk, Group::Any, &V::CheckBox3},
    {"NewMission.TypEndGame = ", Value::Number, &V::TypEndGame, endGame},
    {"NewMission.EndScreenLosID = ", Value::Number, &V::EndScreenLosID, endScreenLos},
    {"NewMission.EndScreenWinID = ", Value::Number, &V::EndScreenWinID, endScreenWin},
    {"NewMission.CarpQuoteNum = ", Value::Number, &V::CarpQuoteNum, carpQuote},
    {"NewMission.CarpNumQuotes = ", Value::Number, &V::CarpNumQuotes, carpQuote},
    {"-- Briefing Room", Value::None, nullptr, always, Group::Any, nullptr, nullptr, " \t"},
    {"NewMission.BRMaxPages = ", Value::Number, &V::SpinEdit15, briefingPages},
    {"NewMission.BRMaxImages = ", Value::Number, &V::SpinEdit16, briefingImages},
    {"NewMission.BRImagePositionX = ", Value::Number, &V::SpinEdit17, imageX, Group::Any, nullptr, nullptr, "\t",
     &V::SpinEdit18},
    {"NewMission.BRImagePositionY = ", Value::Number, &V::SpinEdit18, imageY, Group::Any, nullptr, nullptr, "\t",
     &V::SpinEdit17},
}};

void appendNumber(std::string &out, int n)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, result.ptr - digits);
}

// N, then a Lua comment naming the mission folder it refers to: 3 -- skok do misji "BriefingRoom\M03"
void appendMissionReference(std::string &out, int n)
{
    appendNumber(out, n);
    out.append(" -- skok do misji \"BriefingRoom\\M");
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
    for (int row = 1; row <= 16; ++row) {
        out.append("\tMAP_ROW_").append(1, char('A' + row - 1)).append(" = ");
        appendNumber(out, row);
        out.append(",\r\n");
    }
    out.append("}\r\n\r\nfunction ").append(kLoadFunction).append("(MissionID)\r\n\r\n");
    for (const char *text : kOpening)
        out.append(text).append("\r\n");
}

void writeBody(std::string &out, const V &values)
{
    for (const BodyRow &row : kBody) {
        if (!row.when(values))
            continue;
        switch (row.kind) {
        case Value::None:
            out.append(row.indent).append(row.text);
            break;
        case Value::Number:
            out.append(row.indent).append(row.text);
            appendNumber(out, values.*row.number);
            break;
        case Value::MissionReference:
            out.append(row.indent).append(row.text);
            appendMissionReference(out, values.*row.number);
            break;
        case Value::PointLines: {
            int n = 0;
            for (const QString &entry : values.*row.points) {
                out.append(row.indent).append(row.text);
                appendNumber(out, ++n);
                out.append(" = ");
                // Entries are the decimal texts of the point lists: ASCII, written as they stand.
                for (const QChar c : entry)
                    out.push_back(char(c.unicode()));
                out.append("\r\n");
            }
            continue;
        }
        }
        out.append("\r\n");
    }
}


// The field of NewMission that a row writes ("Typ", "Waypoint"); empty for the comment line.
QString rowKey(const BodyRow &row)
{
    const QLatin1String text(row.text);
    const QLatin1String prefix("NewMission.");
    if (!text.startsWith(prefix))
        return QString();
    const QLatin1String rest = text.sliced(prefix.size());
    const qsizetype equals = rest.indexOf(QLatin1String(" ="));
    return equals < 0 ? QString(rest) : QString(rest.first(equals));
}

// The state a line without a value writes: "true" or "false" at its end.
bool flagWritten(const BodyRow &row)
{
    return QLatin1String(row.text).endsWith(QLatin1String("true"));
}

// A number the wizard can hold: whole and within an int.
std::optional<int> wholeNumber(const QVariant &value)
{
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = value.toDouble();
    if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max()))
        || d != std::floor(d))
        return std::nullopt;
    return int(d);
}

// Sets the row's member from the fields; true when the row's line is there.
bool readRow(const BodyRow &row, const LuaTable &fields, V &values)
{
    const QString key = rowKey(row);
    if (key.isEmpty())
        return false;
    switch (row.kind) {
    case Value::None: {
        const QVariant field = fields.value(key);
        if (field.typeId() != QMetaType::Bool)
            return false;
        values.*row.flag = field.toBool();
        return field.toBool() == flagWritten(row);
    }
    case Value::Number:
    case Value::MissionReference: {
        const std::optional<int> n = wholeNumber(fields.value(key));
        if (n)
            values.*row.number = *n;
        return n.has_value();
    }
    case Value::PointLines: {
        QStringList entries;
        for (int n = 1;; ++n) {
            const std::optional<int> point = wholeNumber(fields.value(key + QString::number(n)));
            if (!point)
                break;
            entries << QString::number(*point);
        }
        values.*row.points = entries;
        return !entries.isEmpty();
    }
    }
    return false;
}

bool keySharedWithAnotherGroup(const BodyRow &row)
{
    for (const BodyRow &other : kBody) {
        if (other.group != row.group && rowKey(other) == rowKey(row))
            return true;
    }
    return false;
}

bool usesChoiceWindow(const LuaTable &fields)
{
    for (const BodyRow &row : kBody) {
        V scratch;
        if (row.group == Group::ChoiceWindow && !keySharedWithAnotherGroup(row) && readRow(row, fields, scratch))
            return true;
    }
    return false;
}

V valuesFromFields(const LuaTable &fields)
{
    V values;
    const bool choice = usesChoiceWindow(fields);
    std::array<bool, kBody.size()> read{};
    for (size_t i = 0; i < kBody.size(); ++i) {
        const BodyRow &row = kBody[i];
        if ((row.group == Group::ChoiceWindow && !choice) || (row.group == Group::NextAfterFinish && choice))
            continue;
        read[i] = readRow(row, fields, values);
    }
    for (size_t i = 0; i < kBody.size(); ++i) {
        if (read[i] && kBody[i].partner && values.*kBody[i].partner < 0)
            values.*kBody[i].partner = 0;
    }
    values.CheckBox4 = choice;
    SetNextMissionEnabledStates(values);
    return values;
}

} // namespace

void SetNextMissionEnabledStates(MissionWizardValues &values)
{
    const NextMissionStates s =
        NextMissionEnabledStates(values.CheckBox3, values.CheckBox4, values.EndCampaign, values.TypEndGame);
    values.GroupBox5Enabled = s.GroupBox5;
    values.ZadanieSpecjalneEnabled = s.ZadanieSpecjalne;
    values.ZadanieA2Enabled = s.ZadanieA2;
    values.ZadanieB3Enabled = s.ZadanieB3;
    values.TypEndGameEnabled = s.TypEndGame;
    values.EndScreenLosIDEnabled = s.EndScreenLosID;
    values.EndScreenWinIDEnabled = s.EndScreenWinID;
}

const QList<MissionScriptField> &MissionScriptFields()
{
    static const QList<MissionScriptField> fields = [] {
        QList<MissionScriptField> list;
        const QLatin1String prefix("NewMission.");
        // The header sets the mission's number, from no control.
        std::string header;
        writeHeader(header);
        for (const QByteArray &line : QByteArray::fromStdString(header).split('\n')) {
            const QByteArray text = line.trimmed();
            if (text.startsWith(prefix.data()) && text.contains(" = "))
                list.append({QString::fromLatin1(text.mid(prefix.size(), text.indexOf(' ') - prefix.size())),
                             MissionScriptField::Kind::Number});
        }
        for (const BodyRow &row : kBody) {
            const QLatin1String text(row.text);
            if (!text.startsWith(prefix))
                continue;
            const QLatin1String rest = text.sliced(prefix.size());
            MissionScriptField field;
            field.name = QString(rest.first(std::max<qsizetype>(0, rest.indexOf(QLatin1Char(' ')))));
            if (row.kind == Value::PointLines)
                field.name = rest;
            field.number = row.number;
            field.flag = row.flag;
            field.points = row.points;
            switch (row.kind) {
            case Value::None:
                field.kind = MissionScriptField::Kind::Flag;
                break;
            case Value::Number:
                field.kind = MissionScriptField::Kind::Number;
                break;
            case Value::MissionReference:
                field.kind = MissionScriptField::Kind::MissionReference;
                break;
            case Value::PointLines:
                field.kind = MissionScriptField::Kind::PointList;
                break;
            }
            list.append(field);
        }
        return list;
    }();
    return fields;
}

QByteArray MissionScriptBytes(const MissionWizardValues &values)
{
    // Built in a standard string: its appends are far cheaper than QByteArray's.
    std::string out;
    out.reserve(4096);
    writeHeader(out);
    writeBody(out, values);
    out.append("\t").append(kAddFunction).append(" (NewMission)\r\n\r\nend\r\n");
    return QByteArray(out.data(), qsizetype(out.size()));
}

QStringList MissionScriptFieldNames()
{
    QStringList names;
    for (const MissionScriptField &field : MissionScriptFields()) {
        if (!names.contains(field.name))
            names.append(field.name);
    }
    return names;
}

QStringList MissionScriptFunctions()
{
    return {QLatin1String(kLoadFunction), QLatin1String(kAddFunction)};
}

QStringList DroppedInputs(const MissionWizardValues &v)
{
    QStringList dropped;
    struct Quote { const char *name; int number; int count; bool used; };
    const Quote quotes[] = {
        {"GusQuoteNumWin", v.GusQuoteNumWin, v.GusNumQuotesWin, true},
        {"GusQuoteNumLos", v.GusQuoteNumLos, v.GusNumQuotesLos, true},
        {"GusQuoteNum", v.GusQuoteNum, v.GusNumQuotes, true},
        {"GusQuoteNumBox", v.GusQuoteNumBox, v.GusNumQuotesBox, v.GroupBox5Enabled},
        {"CarpQuoteNum", v.CarpQuoteNum, v.CarpNumQuotes, true},
    };
    for (const Quote &q : quotes) {
        if (q.used && q.count > 0 && q.number <= 9)
            dropped << WizardTexts::DroppedQuote.arg(QLatin1String(q.name)).arg(q.number);
        else if (q.used && q.count <= 0 && q.number > 9)
            dropped << WizardTexts::DroppedQuoteCount.arg(QLatin1String(q.name));
    }
    if (v.GroupBox5Enabled && (v.ZadanieA > 0) != (v.ZadanieB > 0))
        dropped << (v.ZadanieA > 0 ? WizardTexts::DroppedChoiceA : WizardTexts::DroppedChoiceB);
    if (!v.CheckBox2 && (v.SpinEdit12 > 0) != (v.ComboBox2 > 0))
        dropped << (v.SpinEdit12 > 0 ? WizardTexts::DroppedSectorColumn : WizardTexts::DroppedSectorRow);
    if (v.SpinEdit17 == 0)
        dropped << WizardTexts::DroppedPictureX;
    else if (v.SpinEdit17 > 0 && v.SpinEdit18 < 0)
        dropped << WizardTexts::DroppedPictureWithoutY;
    return dropped;
}

MissionScriptError::MissionScriptError(int line, const QString &message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message)
{
}

QString MissionScriptError::describe() const
{
    return m_line > 0 ? WizardTexts::AtLine.arg(m_line).arg(m_message) : m_message;
}

MissionWizardValues ReadMissionScript(const QByteArray &bytes, int missionNumber, const std::atomic_bool *cancel)
{
    return MissionValuesOfRun(runMissionScript(bytes, missionNumber, CheckerRole::Interactive, LuaLimits(), cancel));
}

MissionWizardValues MissionValuesOfRun(const MissionRun &run)
{
    if (run.error)
        throw MissionScriptError(run.error->line, run.error->message);
    if (!run.hasLoadMission)
        throw MissionScriptError(0, WizardTexts::NoLoadMission);
    if (run.missions.isEmpty())
        throw MissionScriptError(0, WizardTexts::NoAddMission);
    return valuesFromFields(run.missions.first());
}
