#include "wizard/readback.h"

#include "lua/scriptchecker.h"
#include "wizard/wizardfields.h"
#include "wizard/wizardrules.h"
#include "wizard/wizardtexts.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

using V = MissionWizardValues;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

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
        if (line.mid(at, prefix.size()) != prefix)
            continue;
        at += prefix.size();
        const qsizetype nameStart = at;
        while (at < end && isNameChar(line[at]))
            ++at;
        const qsizetype nameEnd = at;
        while (at < end && isSpace(line[at]))
            ++at;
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
        if (valueEnd > at && line[valueEnd - 1] == ';') {
            --valueEnd;
            while (valueEnd > at && isSpace(line[valueEnd - 1]))
                --valueEnd;
        }
        texts[QString::fromLatin1(line.mid(nameStart, nameEnd - nameStart))].append(
            QString::fromLatin1(line.mid(at, valueEnd - at)));
    }
    return texts;
}

// A decimal number with an optional fraction and exponent, or a hexadecimal one, as Lua writes them.
bool isPlainNumber(const QString &text)
{
    const qsizetype end = text.size();
    qsizetype at = 0;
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
    const MissionTypeRow &row = MissionTypeRule(values.ComboBox1);
    if (control.number == &V::SpinEdit1)
        return row.firstFieldShown ? std::optional<WizardRange>({row.firstMinimum, row.firstMaximum}) : std::nullopt;
    if (control.number == &V::SpinEdit2)
        return row.secondField == MissionTypeRow::SecondField::Civilians
                   ? std::optional<WizardRange>({CiviliansMinimum, CiviliansMaximum})
                   : std::nullopt;
    return WizardControlRange(control);
}

QString fieldNameOf(int V::*number)
{
    for (const MissionScriptField &field : MissionScriptFields()) {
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
    QString text = parts.join(QStringLiteral("; "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

MissionReadBack ReadMissionScriptNamingChanges(const QByteArray &bytes, int missionNumber, const std::atomic_bool *cancel)
{
    return MissionReadBackOfRun(bytes, runMissionScript(bytes, missionNumber, CheckerRole::Interactive, LuaLimits(), cancel));
}

MissionReadBack MissionReadBackOfRun(const QByteArray &bytes, const MissionRun &run)
{
    MissionReadBack readBack;
    readBack.values = MissionValuesOfRun(run);
    V &values = readBack.values;
    const V untouched;
    for (const WizardControl &control : WizardControls()) {
        if (control.kind != WizardControl::Kind::SpinEdit || !control.number
            || values.*control.number == untouched.*control.number)
            continue;
        const std::optional<WizardRange> range = rangeOf(control, values);
        const int value = values.*control.number;
        if (!range || (value >= range->minimum && value <= range->maximum))
            continue;
        const int clamped = std::clamp(value, range->minimum, range->maximum);
        const QString name = fieldNameOf(control.number);
        readBack.corrected << WizardTexts::CorrectedValue.arg(name.isEmpty() ? QLatin1String(control.name) : name)
                                  .arg(value)
                                  .arg(clamped);
        values.*control.number = clamped;
    }
    const QHash<QString, QStringList> assigned = assignedTexts(bytes);
    for (const MissionScriptField &field : MissionScriptFields()) {
        if ((!field.number && !field.flag) || readBack.computed.contains(field.name))
            continue;
        for (const QString &text : assigned.value(field.name)) {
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
