/*
 * Turns a mission script back into the wizard's values, working from the field table that its run
 * hands over. The rows of missionScriptRows say which field feeds which member; valuesFromFields
 * walks them, first settling which of two competing row groups applies. missionReadBackOfRun
 * builds on that result: it pulls number values into their controls' ranges, then scans the
 * script's own text for assignments that are not plain literals. The run supplies the values and
 * the text supplies the wording, so both must come from the same bytes.
 */
#include "wizard/readback.h"

#include "lua/scriptchecker.h"
#include "wizard/scriptrows.h"
#include "wizard/wizardfields.h"
#include "wizard/wizardrules.h"
#include "wizard/wizardtexts.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using V = MissionWizardValues;

// The field of NewMission that a row writes ("Typ", "Waypoint"); empty for the comment line.
QString rowKey(const BodyRow &row)
{
    // Cuts the key out of the row's text: "NewMission.Typ = " yields "Typ". Without " =" the whole
    // rest is the key, to which readRow can append an entry's number.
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
    // No conversion is tried, so a field holding the text "5" does not count as a number.
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = value.toDouble();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. The negated form also turns away NaN, for which both comparisons are false.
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
    case RowValue::None: {
        // A row of this kind that has a key must also name its flag, since the member pointer is
        // used unchecked. The member takes the field's state even where the row writes the
        // opposite one: with the field false and a row ending in "true", the member becomes false
        // and the result is false, as that line is not the one written.
        const QVariant field = fields.value(key);
        if (field.typeId() != QMetaType::Bool)
            return false;
        values.*row.flag = field.toBool();
        return field.toBool() == flagWritten(row);
    }
    case RowValue::Number:
    case RowValue::MissionReference: {
        // Where the field is absent or no whole number, the member keeps its start value.
        const std::optional<int> n = wholeNumber(fields.value(key));
        if (n)
            values.*row.number = *n;
        return n.has_value();
    }
    case RowValue::PointLines: {
        QStringList entries;
        // Entries are numbered from 1 and reading stops at the first gap: Waypoint1, Waypoint2 and
        // Waypoint4 give two entries.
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

// A key that rows of two groups write cannot tell which group wrote it, so usesChoiceWindow passes
// such rows over. The row itself needs no exception in the loop, as its group equals its own.
bool keySharedWithAnotherGroup(const BodyRow &row)
{
    for (const BodyRow &other : missionScriptRows()) {
        if (other.group != row.group && rowKey(other) == rowKey(row))
            return true;
    }
    return false;
}

// Tries the choice window's own rows against the fields and stops at the first that fits. The
// values land in a scratch object, so the test leaves no trace in the result.
bool usesChoiceWindow(const LuaTable &fields)
{
    for (const BodyRow &row : missionScriptRows()) {
        V scratch;
        if (row.group == RowGroup::ChoiceWindow && !keySharedWithAnotherGroup(row) && readRow(row, fields, scratch))
            return true;
    }
    return false;
}

// Works in two passes over the rows: the first reads the fields and notes which lines were there,
// the second fills in partners. The choice is settled beforehand because it decides which of the
// two groups sharing NextMission is read; the other group would otherwise write its members from
// the same fields.
V valuesFromFields(const LuaTable &fields)
{
    V values;
    const bool choice = usesChoiceWindow(fields);
    const std::array<BodyRow, MissionScriptRowCount> &rows = missionScriptRows();
    std::array<bool, MissionScriptRowCount> read{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const BodyRow &row = rows[i];
        if ((row.group == RowGroup::ChoiceWindow && !choice) || (row.group == RowGroup::NextAfterFinish && choice))
            continue;
        read[i] = readRow(row, fields, values);
    }
    // This waits until the rows have all been read, since a partner's own line may come later in
    // the table. A partner still negative then, say -1, becomes 0; one that was read as 7 stays 7.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (read[i] && rows[i].partner && values.*rows[i].partner < 0)
            values.*rows[i].partner = 0;
    }
    values.CheckBox4 = choice;
    // Comes last, so that the enabled states are set on finished values, CheckBox4 included.
    setNextMissionEnabledStates(values);
    return values;
}

} // namespace

MissionWizardValues readMissionScript(const QByteArray &bytes, int missionNumber, const std::atomic_bool *cancel)
{
    return missionValuesOfRun(runMissionScript(bytes, missionNumber, CheckerRole::Interactive, LuaLimits(), cancel));
}

MissionWizardValues missionValuesOfRun(const MissionRun &run)
{
    if (run.error)
        throw MissionScriptError(run.error->line, run.error->message);
    if (!run.hasLoadMission)
        throw MissionScriptError(0, WizardTexts::NoLoadMission);
    if (run.missions.isEmpty())
        throw MissionScriptError(0, WizardTexts::NoAddMission);
    // A script that adds several missions is read by its first one.
    return valuesFromFields(run.missions.first());
}

namespace {

using V = MissionWizardValues;

// A fixed set of ASCII characters, independent of the locale, unlike std::isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Narrower than QChar::isDigit, which also accepts the decimal digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The right-hand side of every "NewMission.Field = value [;] [-- comment]" line, by field. Read by
// hand: a regular expression's backtracking gives up on a long line and would pass it over unseen.
QHash<QString, QStringList> assignedTexts(const QByteArray &script)
{
    static const QByteArray prefix = "NewMission.";
    QHash<QString, QStringList> texts;
    for (QByteArray line : script.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype end = line.size();
        qsizetype at = 0;
        while (at < end && isSpace(line[at]))
            ++at;
        // The prefix must be the first thing on the line after spaces; an assignment behind other
        // code on the same line is not collected.
        if (line.mid(at, prefix.size()) != prefix)
            continue;
        at += prefix.size();
        const qsizetype nameStart = at;
        while (at < end && isNameChar(line[at]))
            ++at;
        const qsizetype nameEnd = at;
        while (at < end && isSpace(line[at]))
            ++at;
        // Drops comparisons ("==") and names that go on after the field, such as "NewMission.A.B =
        // 1", where a dot stands in place of the equals sign.
        if (nameEnd == nameStart || at == end || line[at] != '=' || (at + 1 < end && line[at + 1] == '='))
            continue;
        ++at;
        while (at < end && isSpace(line[at]))
            ++at;
        // The value ends where a comment starts, less the spaces and one semicolon before it.
        qsizetype valueEnd = line.indexOf("--", at);
        if (valueEnd < 0)
            valueEnd = end;
        while (valueEnd > at && isSpace(line[valueEnd - 1]))
            --valueEnd;
        // For "NewMission.Typ = 3 ; -- x" the comment and its space go first, then the semicolon,
        // then the space before it, leaving "3".
        if (valueEnd > at && line[valueEnd - 1] == ';') {
            --valueEnd;
            while (valueEnd > at && isSpace(line[valueEnd - 1]))
                --valueEnd;
        }
        // A field assigned on several lines keeps each text, in the order of the lines.
        texts[QString::fromLatin1(line.mid(nameStart, nameEnd - nameStart))].append(
            QString::fromLatin1(line.mid(at, valueEnd - at)));
    }
    return texts;
}

// A decimal number with an optional fraction and exponent, or a hexadecimal one, as Lua writes them.
bool isPlainNumber(const QString &text)
{
    // Accepts "-3", ".5", "5.", "1e3" and "-0x1F"; refuses "2+3", "1e" and a lone ".". The
    // position moves forward through the text, and the number is plain when it ends exactly at the
    // text's end.
    const qsizetype end = text.size();
    qsizetype at = 0;
    // Moves past a run of matching characters and tells whether there was at least one.
    const auto digits = [&](const auto &is) {
        const qsizetype start = at;
        while (at < end && is(text[at]))
            ++at;
        return at > start;
    };
    if (at < end && text[at] == QLatin1Char('-'))
        ++at;
    if (at + 1 < end && text[at] == QLatin1Char('0') && (text[at + 1] == QLatin1Char('x') || text[at + 1] == QLatin1Char('X'))) {
        at += 2;
        return digits([](QChar c) {
                   return isDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                       || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
               })
            && at == end;
    }
    const bool whole = digits(isDigit);
    bool fraction = false;
    if (at < end && text[at] == QLatin1Char('.')) {
        ++at;
        fraction = digits(isDigit);
    }
    // Either side of the point may be empty, but not both.
    if (!whole && !fraction)
        return false;
    if (at < end && (text[at] == QLatin1Char('e') || text[at] == QLatin1Char('E'))) {
        ++at;
        if (at < end && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
            ++at;
        if (!digits(isDigit))
            return false;
    }
    return at == end;
}

// The range the wizard's control holds for these values; none where the mission type hides it.
std::optional<WizardRange> rangeOf(const WizardControl &control, const V &values)
{
    // The ranges of SpinEdit1 and SpinEdit2 hang on the mission type in ComboBox1, so that must be
    // read already. No range means that the caller leaves the value as it is.
    const MissionTypeRow &row = missionTypeRule(values.ComboBox1);
    if (control.number == &V::SpinEdit1)
        return row.firstFieldShown ? std::optional<WizardRange>({row.firstMinimum, row.firstMaximum}) : std::nullopt;
    if (control.number == &V::SpinEdit2)
        return row.secondField == MissionTypeRow::SecondField::Civilians
                   ? std::optional<WizardRange>({CiviliansMinimum, CiviliansMaximum})
                   : std::nullopt;
    return wizardControlRange(control);
}

// Finds the field by comparing member pointers; the caller falls back on the control's name when
// the result is empty.
QString fieldNameOf(int V::*number)
{
    for (const MissionScriptField &field : missionScriptFields()) {
        if (field.number == number)
            return field.name;
    }
    return QString();
}

} // namespace

QString MissionReadBack::note() const
{
    QStringList parts;
    if (!corrected.isEmpty())
        parts << WizardTexts::Corrected.arg(corrected.join(QStringLiteral(", ")));
    if (!computed.isEmpty())
        parts << WizardTexts::Computed.arg(computed.join(QStringLiteral(", ")));
    // The capital is set after joining, so it falls on whichever part comes first. The check for
    // empty text guards the access to its first character.
    QString text = parts.join(QStringLiteral("; "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

MissionReadBack readMissionScriptNamingChanges(const QByteArray &bytes, int missionNumber, const std::atomic_bool *cancel)
{
    return missionReadBackOfRun(bytes, runMissionScript(bytes, missionNumber, CheckerRole::Interactive, LuaLimits(), cancel));
}

MissionReadBack missionReadBackOfRun(const QByteArray &bytes, const MissionRun &run)
{
    MissionReadBack readBack;
    readBack.values = missionValuesOfRun(run);
    V &values = readBack.values;
    // Fresh start values to compare with: a number equal to its start value is not corrected, even
    // if it lies outside the range.
    const V untouched;
    for (const WizardControl &control : wizardControls()) {
        if (control.kind != WizardControl::Kind::SpinEdit || !control.number
            || values.*control.number == untouched.*control.number)
            continue;
        const std::optional<WizardRange> range = rangeOf(control, values);
        const int value = values.*control.number;
        if (!range || (value >= range->minimum && value <= range->maximum))
            continue;
        // With a range that ends at 32, 99999 becomes 32, and the list names both numbers.
        const int clamped = std::clamp(value, range->minimum, range->maximum);
        const QString name = fieldNameOf(control.number);
        readBack.corrected << WizardTexts::CorrectedValue.arg(name.isEmpty() ? QLatin1String(control.name) : name)
                                  .arg(value)
                                  .arg(clamped);
        values.*control.number = clamped;
    }
    const QHash<QString, QStringList> assigned = assignedTexts(bytes);
    for (const MissionScriptField &field : missionScriptFields()) {
        // The test on the list keeps a field that appears more than once in the table from being
        // named twice.
        if ((!field.number && !field.flag) || readBack.computed.contains(field.name))
            continue;
        for (const QString &text : assigned.value(field.name)) {
            // "NewMission.Typ = 2+3" puts Typ on the list while the value stays the run's 5. One
            // such line is enough, even if another line assigns the field a plain number.
            const bool plain = field.flag ? text == QLatin1String("true") || text == QLatin1String("false")
                                          : isPlainNumber(text);
            if (!plain) {
                readBack.computed << field.name;
                break;
            }
        }
    }
    return readBack;
}
