#include "wizard/readback.h"

#include "lua/scriptchecker.h"
#include "wizard/wizardfields.h"
#include "wizard/wizardrules.h"
#include "wizard/wizardtexts.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using V = MissionWizardValues;

// The right-hand side of every "NewMission.Field = ..." line, by field, without a comment.
QHash<QString, QStringList> assignedTexts(const QByteArray &script)
{
    static const QRegularExpression assignment(
        QStringLiteral("^\\s*NewMission\\.(\\w+)\\s*=(?!=)\\s*(.*?)\\s*;?\\s*(--.*)?$"));
    QHash<QString, QStringList> texts;
    for (QByteArray line : script.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QRegularExpressionMatch match = assignment.match(QString::fromLatin1(line));
        if (match.hasMatch())
            texts[match.captured(1)].append(match.captured(2));
    }
    return texts;
}

bool isPlainNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^-?(0[xX][0-9A-Fa-f]+|(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)$"));
    return number.match(text).hasMatch();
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
