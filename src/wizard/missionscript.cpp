#include "wizard/missionscript.h"

#include "common/textfile.h"

#include <array>
#include <charconv>
#include <string>

namespace {

using V = MissionWizardValues;

// What follows a row's key text.
enum class Value { None, Number, MissionReference, PointLines };

struct BodyRow
{
    const char *text;
    Value kind;
    int V::*number;
    bool (*when)(const V &);
    // A line without a value stands for this check box (its text ends in its state).
    bool V::*flag = nullptr;
    const QStringList V::*points = nullptr;
    const char *indent = "\t";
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

// B1 to B51, in the order they are written.
const std::array<BodyRow, 51> kBody = {{
    {"NewMission.Typ = ", Value::Number, &V::ComboBox1, always},
    {"NewMission.Value1 = ", Value::Number, &V::SpinEdit1, typeHasValue1},
    {"NewMission.Value2 = ", Value::Number, &V::SpinEdit2, typeHasValue2},
    {"NewMission.Money = ", Value::Number, &V::SpinEdit4, always},
    {"NewMission.NumTroops = ", Value::Number, &V::SpinEdit5, always},
    {"NewMission.NumElites = ", Value::Number, &V::SpinEdit6, always},
    {"NewMission.InsertMercGridNo = ", Value::Number, &V::SpinEdit9, always},
    {"NewMission.ExitMercGridNo = ", Value::Number, &V::SpinEdit10, always},
    {"NewMission.MissionItems = true", Value::None, nullptr, equipmentInBase, &V::CheckBox2},
    {"NewMission.MercItemsX = ", Value::Number, &V::SpinEdit12, equipmentSector},
    {"NewMission.MercItemsY = ", Value::Number, &V::ComboBox2, equipmentSector},
    {"NewMission.MercItemsZ = ", Value::Number, &V::SpinEdit11, equipmentSector},
    {"NewMission.EmailEnabled = true", Value::None, nullptr, mailShown, &V::CheckBox1},
    {"NewMission.StartEmailRecord = ", Value::Number, &V::SpinEdit8, mailRecords},
    {"NewMission.EndEmailRecord = ", Value::Number, &V::SpinEdit7, mailRecords},
    {"NewMission.Waypoint", Value::PointLines, nullptr, always, nullptr, &V::ListBox1},
    {"NewMission.InsertAltMercGridNo", Value::PointLines, nullptr, always, nullptr, &V::ListBox2},
    {"NewMission.InMercGridNo", Value::PointLines, nullptr, always, nullptr, &V::ListBox3},
    {"NewMission.GusQuoteNumWin = ", Value::Number, &V::GusQuoteNumWin, quoteWin},
    {"NewMission.GusNumQuotesWin = ", Value::Number, &V::GusNumQuotesWin, quoteWin},
    {"NewMission.GusQuoteNumLos = ", Value::Number, &V::GusQuoteNumLos, quoteLos},
    {"NewMission.GusNumQuotesLos = ", Value::Number, &V::GusNumQuotesLos, quoteLos},
    {"NewMission.GusQuoteNum = ", Value::Number, &V::GusQuoteNum, quote},
    {"NewMission.GusNumQuotes = ", Value::Number, &V::GusNumQuotes, quote},
    {"NewMission.NextMission = ", Value::MissionReference, &V::ZadanieA, choiceMissions},
    {"NewMission.NextMission2 = ", Value::MissionReference, &V::ZadanieB, choiceMissions},
    {"NewMission.NextMission3 = ", Value::MissionReference, &V::ZadanieSpecjalne, choiceSpecial},
    {"NewMission.GusQuoteNumBox = ", Value::Number, &V::GusQuoteNumBox, quoteBox},
    {"NewMission.GusNumQuotesBox = ", Value::Number, &V::GusNumQuotesBox, quoteBox},
    {"NewMission.MissionBox = true", Value::None, nullptr, missionBox, &V::CheckBox4},
    {"NewMission.ButtonBoxA = ", Value::Number, &V::ZadanieTekstA, buttonTextA},
    {"NewMission.ButtonBoxB = ", Value::Number, &V::ZadanieTekstB, buttonTextB},
    {"NewMission.TextBox = ", Value::Number, &V::ZadanieText, boxText},
    {"NewMission.NextMission = ", Value::MissionReference, &V::ZadanieA2, nextAfterGood},
    {"NewMission.NextMission2 = ", Value::MissionReference, &V::ZadanieB3, nextAfterBad},
    {"NewMission.WinMissionActionID1 = ", Value::Number, &V::WinMissionActionID1, winAction},
    {"NewMission.LosMissionActionID1 = ", Value::Number, &V::LosMissionActionID1, losAction},
    {"NewMission.EndTurnValue = ", Value::Number, &V::EndTurnValue, turnLimit},
    {"NewMission.EndCampaign = true", Value::None, nullptr, lastMission, &V::EndCampaign},
    {"NewMission.MissionOK = true", Value::None, nullptr, missionOk, &V::CheckBox3},
    {"NewMission.MissionOK = false", Value::None, nullptr, missionNotOk, &V::CheckBox3},
    {"NewMission.TypEndGame = ", Value::Number, &V::TypEndGame, endGame},
    {"NewMission.EndScreenLosID = ", Value::Number, &V::EndScreenLosID, endScreenLos},
    {"NewMission.EndScreenWinID = ", Value::Number, &V::EndScreenWinID, endScreenWin},
    {"NewMission.CarpQuoteNum = ", Value::Number, &V::CarpQuoteNum, carpQuote},
    {"NewMission.CarpNumQuotes = ", Value::Number, &V::CarpNumQuotes, carpQuote},
    {"-- Briefing Room", Value::None, nullptr, always, nullptr, nullptr, " \t"},
    {"NewMission.BRMaxPages = ", Value::Number, &V::SpinEdit15, briefingPages},
    {"NewMission.BRMaxImages = ", Value::Number, &V::SpinEdit16, briefingImages},
    {"NewMission.BRImagePositionX = ", Value::Number, &V::SpinEdit17, imageX},
    {"NewMission.BRImagePositionY = ", Value::Number, &V::SpinEdit18, imageY},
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
    for (const char *text : {"}", "", "function LoadMission(MissionID)", "", "\tNewMission = {}",
                             "\tNewMission.ID = MissionID"})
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

} // namespace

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
    out.append("\tAIM_AddMission (NewMission)\r\n\r\nend\r\n");
    return QByteArray(out.data(), qsizetype(out.size()));
}

void WriteMissionScript(const MissionWizardValues &values, const QString &path)
{
    writeFileBytes(path, MissionScriptBytes(values));
}
