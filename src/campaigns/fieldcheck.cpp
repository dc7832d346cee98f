/*
 * Checks what a mission script hands to the game against what the mission wizard could have
 * produced, and builds the help text for a field from the same tables. A finished MissionRun
 * supplies the field table, the lines where fields were set and the uses of global names. Each
 * field is matched to the generator's lines, then to the wizard control behind them, whose range
 * judges the value; unknown names get the nearest known one as a suggestion. Global names are
 * judged by whether the script sets them, reads them or both. The findings of both checks end up
 * in one list ordered by line.
 */
#include "campaigns/fieldcheck.h"

#include "campaigns/checktexts.h"
#include "common/textencoding.h"
#include "lua/scriptchecker.h"
#include "wizard/missionscript.h"
#include "wizard/wizardfields.h"
#include "wizard/wizardhints.h"
#include "wizard/wizardrules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace {

using Field = MissionScriptField;
using V = MissionWizardValues;

// Mission types run from 1 to this number; MissionTypeRule is asked only for those.
constexpr int kMissionTypes = 12;

// The generator's lines by the field they set.
const QHash<QString, QList<const Field *>> &fieldsByName()
{
    // The hash keeps the addresses of the entries, so MissionScriptFields() must hand out the same
    // lasting list on each call. allowedRange relies on this too, as it looks ranges up by
    // address.
    static const QHash<QString, QList<const Field *>> byName = [] {
        QHash<QString, QList<const Field *>> hash;
        for (const Field &field : MissionScriptFields())
            hash[field.name].append(&field);
        return hash;
    }();
    return byName;
}

// "Waypoint12" as "Waypoint" and 12; the number is 0 when the name does not end in one from 1 up.
std::pair<QString, int> splitNumbered(const QString &name)
{
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    const QString number = name.mid(digits);
    // Leading zeros and numbers of more than 4 digits leave the name whole: "Waypoint12" splits,
    // "Waypoint012" and "Waypoint12345" do not. The length limit also keeps toInt from
    // overflowing.
    if (number.isEmpty() || number.startsWith(QLatin1Char('0')) || number.size() > 4)
        return {name, 0};
    return {name.left(digits), number.toInt()};
}

// The generator's lines that set this field of the script's table.
QList<const Field *> linesOf(const QString &key)
{
    const auto &byName = fieldsByName();
    const QList<const Field *> plain = byName.value(key);
    // A point list's name is known only with a number behind it, so its bare name does not count
    // here; it falls through, gets number 0 and ends as unknown.
    if (!plain.isEmpty() && plain.first()->kind != Field::Kind::PointList)
        return plain;
    const auto [stem, number] = splitNumbered(key);
    const QList<const Field *> numbered = byName.value(stem);
    if (number > 0 && !numbered.isEmpty() && numbered.first()->kind == Field::Kind::PointList)
        return numbered;
    return {};
}

// Counts the insertions, deletions and replacements that turn one name into the other, ignoring
// case, so a name wrong only in case has distance 0. One row of the usual table is enough: row[j]
// is the distance between the part of x read so far and the first j characters of y.
int editDistance(const QString &a, const QString &b)
{
    const QString x = a.toLower();
    const QString y = b.toLower();
    std::vector<int> row(size_t(y.size()) + 1);
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 0; i < x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i) + 1;
        for (qsizetype j = 0; j < y.size(); ++j) {
            // The old value is saved before it is overwritten, because the next column needs it as
            // its diagonal.
            const int above = row[size_t(j) + 1];
            row[size_t(j) + 1] = std::min({above + 1, row[size_t(j)] + 1, diagonal + (x[i] == y[j] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// The candidate nearest to name when it is near enough to be a slip of the
// keyboard; empty when none is.
QString nearest(const QString &name, const QStringList &candidates)
{
    // One slip is allowed per four characters, at least 1 and at most 3: a name of 3 letters
    // allows 1, one of 8 allows 2. Starting bestDistance one higher lets the strict comparison
    // below accept exactly that many, and on a tie the earlier candidate stays.
    const int allowed = std::clamp(int(name.size()) / 4, 1, 3);
    QString best;
    int bestDistance = allowed + 1;
    for (const QString &candidate : candidates) {
        // The distance can't be smaller than the difference in length, so such candidates are
        // dropped without computing it.
        if (candidate == name || std::abs(candidate.size() - name.size()) >= bestDistance)
            continue;
        const int distance = editDistance(name, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// A numbered name is mended in its stem and gets its number back: if "Waypoint" is a point list,
// "Waypont3" suggests "Waypoint3". If no stem is near enough, the whole name is compared with the
// fields that take no number.
QString suggestedField(const QString &key)
{
    QStringList plain;
    QStringList numbered;
    for (const Field &field : MissionScriptFields())
        (field.kind == Field::Kind::PointList ? numbered : plain).append(field.name);
    const auto [stem, number] = splitNumbered(key);
    if (number > 0) {
        const QString base = nearest(stem, numbered);
        if (!base.isEmpty())
            return base + QString::number(number);
    }
    return nearest(key, plain);
}

QString suggestion(const QString &nearestName)
{
    return nearestName.isEmpty() ? QString() : CheckTexts::DidYouMean.arg(nearestName);
}

// Text values are read in the script's own encoding, as the editor shows them.
QString shownValue(const QVariant &value, TextEncoding encoding)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits show 0.1 as 0.1, without the rounding noise of the binary
        // value.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QByteArray: {
        QString text = decodeText(value.toByteArray(), encoding);
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("…");
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    default:
        return CheckTexts::TableValue;
    }
}

std::optional<int> wholeNumber(const QVariant &value)
{
    if (value.typeId() != QMetaType::Double)
        return std::nullopt;
    const double d = value.toDouble();
    // Written as a negated comparison so that NaN, for which each comparison is false, is refused
    // as well. The bound keeps the cast to int within range.
    if (!(std::abs(d) < 2e9) || d != std::floor(d))
        return std::nullopt;
    return int(d);
}

// Finds the wizard control that edits the same member of the wizard's values as this field. Each
// member pointer is tested for null first, since two null pointers compare equal and would match
// an unrelated control.
const WizardControl *controlOf(const Field &field)
{
    for (const WizardControl &control : WizardControls()) {
        if ((field.number && control.number == field.number) || (field.flag && control.flag == field.flag)
            || (field.points && control.points == field.points))
            return &control;
    }
    return nullptr;
}

// The values the wizard can give the field: the range of its control, where -1
// means "not set" and writes no line, so a script's value starts at 0; the two
// type fields follow the mission type.
std::optional<WizardRange> allowedRange(const Field &field, const LuaTable &fields)
{
    // These two depend on the mission type, so their range is worked out from the script's own Typ
    // on each call and can't go into the table below. If Typ is missing, not whole or outside 1 to
    // 12, or the type does not use the field, there is no range to judge by.
    if (field.number == &V::SpinEdit1 || field.number == &V::SpinEdit2) {
        const std::optional<int> type = wholeNumber(fields.value(QStringLiteral("Typ")));
        if (!type || *type < 1 || *type > kMissionTypes)
            return std::nullopt;
        const MissionTypeRow &row = MissionTypeRule(*type);
        if (field.number == &V::SpinEdit1)
            return row.firstFieldShown ? std::optional<WizardRange>({row.firstMinimum, row.firstMaximum}) : std::nullopt;
        return row.secondField == MissionTypeRow::SecondField::Civilians
                   ? std::optional<WizardRange>({CiviliansMinimum, CiviliansMaximum})
                   : std::nullopt;
    }
    // The wizard's controls and their ranges never change: each field's is found once.
    static const QHash<const Field *, std::optional<WizardRange>> ranges = [] {
        QHash<const Field *, std::optional<WizardRange>> hash;
        for (const Field &known : MissionScriptFields()) {
            const WizardControl *control = controlOf(known);
            if (!control) {
                hash.insert(&known, std::nullopt);
                continue;
            }
            WizardRange range = WizardControlRange(*control);
            // A control that starts at -1 for "not set" thus gives a range from 0, and a script
            // that writes -1 is reported.
            range.minimum = std::max(range.minimum, 0);
            hash.insert(&known, range);
        }
        return hash;
    }();
    return ranges.value(&field);
}

// What is wrong with the value of a known field, empty when nothing is.
QString valueProblem(const Field &field, const QVariant &value, const LuaTable &fields, TextEncoding encoding)
{
    if (field.kind == Field::Kind::Flag)
        return value.typeId() == QMetaType::Bool ? QString() : CheckTexts::NotTrueOrFalse.arg(shownValue(value, encoding));
    // This comes before the range is looked up, so a text or table is reported even for a field
    // that has no range.
    if (value.typeId() != QMetaType::Double)
        return CheckTexts::NotNumber.arg(shownValue(value, encoding));
    const std::optional<int> number = wholeNumber(value);
    const std::optional<WizardRange> range = allowedRange(field, fields);
    // Without a known range each number is accepted, fractions included.
    if (!range)
        return QString();
    // wholeNumber refuses both fractions and huge values, and the two get different messages: 2.5
    // is reported as not whole, while 3000000000 is whole and goes on to be out of range.
    if (!number) {
        const double d = value.toDouble();
        if (d != std::floor(d))
            return CheckTexts::NotWholeNumber.arg(shownValue(value, encoding));
    }
    // The test for a missing number must stay first, as the two comparisons read the optional's
    // value.
    if (!number || *number < range->minimum || *number > range->maximum)
        return CheckTexts::OutOfRange.arg(shownValue(value, encoding)).arg(range->minimum).arg(range->maximum);
    return QString();
}

void checkTable(const MissionRun &run, TextEncoding encoding, QList<FieldFinding> &out)
{
    // The caller makes sure that the run has at least one mission; only the first one's table is
    // checked.
    const LuaTable &fields = run.missions.first();
    // Used for a field whose own line is unknown: the line of NewMission if there is one, else
    // that of the first recorded mission, else 0 for no line.
    const int fallbackLine = run.newMissionLine > 0 ? run.newMissionLine : run.missionLines.value(0);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const int line = run.fieldLines.value(it.key(), fallbackLine);
        const QList<const Field *> lines = linesOf(it.key());
        if (lines.isEmpty()) {
            out.append({FieldFinding::Kind::UnknownField, line,
                        CheckTexts::UnknownField.arg(it.key()) + suggestion(suggestedField(it.key()))});
            continue;
        }
        // Where several generator lines set the same field, the first one decides its kind and
        // range.
        const QString problem = valueProblem(*lines.first(), it.value(), fields, encoding);
        if (!problem.isEmpty())
            out.append({FieldFinding::Kind::BadValue, line, problem});
    }
}

// Assigned by the game's own convention, not read by the script.
bool setForTheGame(const QByteArray &name)
{
    return name == "NewMission" || name == "SectorY" || name == "LoadMission";
}

// Reports names that are read but never set, and names that are set but never read; what the
// sandbox provides is exempt from both. With Count set and Cont read, Cont is reported as
// undefined with Count suggested, and Count as unused.
void checkGlobals(const QList<GlobalUse> &uses, QList<FieldFinding> &out)
{
    static const QStringList providedNames = sandboxGlobalNames();
    static const QSet<QString> provided(providedNames.cbegin(), providedNames.cend());
    QHash<QByteArray, int> firstSet;
    QHash<QByteArray, int> firstRead;
    QList<QByteArray> order;
    for (const GlobalUse &use : uses) {
        QHash<QByteArray, int> &first = use.set ? firstSet : firstRead;
        // Must run before the insertion below, which would make the name look already seen. It
        // puts each name into order once, whether it was first set or first read.
        if (!firstSet.contains(use.name) && !firstRead.contains(use.name))
            order.append(use.name);
        // Only the first use of each kind is kept, so a finding points to the earliest recorded
        // line.
        if (!first.contains(use.name))
            first.insert(use.name, use.line);
    }
    // The names a slip may have meant, gathered only when a name is read that nothing sets.
    QStringList known;
    for (const QByteArray &name : std::as_const(order)) {
        const QString text = QString::fromUtf8(name);
        const bool isProvided = provided.contains(text);
        if (firstRead.contains(name) && !firstSet.contains(name) && !isProvided) {
            if (known.isEmpty()) {
                // The suggestions draw on the names the sandbox provides and on those the script
                // sets itself.
                known = providedNames;
                for (auto it = firstSet.cbegin(); it != firstSet.cend(); ++it)
                    known.append(QString::fromUtf8(it.key()));
            }
            out.append({FieldFinding::Kind::UndefinedName, firstRead.value(name),
                        CheckTexts::UndefinedName.arg(text) + suggestion(nearest(text, known))});
        } else if (firstSet.contains(name) && !firstRead.contains(name) && !isProvided && !setForTheGame(name)) {
            out.append({FieldFinding::Kind::UnusedName, firstSet.value(name), CheckTexts::UnusedName.arg(text)});
        }
    }
}

} // namespace

QList<FieldFinding> checkMissionFields(const QByteArray &script, const MissionRun &run)
{
    QList<FieldFinding> findings;
    // Without LoadMission the game takes nothing from the script: no field or name of it matters.
    if (!run.hasLoadMission)
        return findings;
    // A script that never added a mission has no table to check, but its global names are still
    // examined.
    if (!run.missions.isEmpty())
        checkTable(run, decideEncoding(script), findings);
    checkGlobals(run.globals, findings);
    // The sort is stable, so on the same line a field's finding stays ahead of a global name's.
    // Findings without a line carry 0 and come first.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const FieldFinding &a, const FieldFinding &b) { return a.line < b.line; });
    return findings;
}

QList<FieldFinding> checkMissionScriptFields(const QByteArray &script, int missionNumber, QString *unavailable)
{
    const MissionRun run = runMissionScript(script, missionNumber, CheckerRole::Interactive);
    // Only a checker that could not run ends here, so the caller can tell "not checked" from
    // "nothing found". After other errors the check goes on with whatever the run collected. The
    // string is left untouched unless this case occurs.
    if (run.error && run.error->kind == LuaError::Kind::Unavailable) {
        if (unavailable)
            *unavailable = run.error->message;
        return {};
    }
    return checkMissionFields(script, run);
}

QString fieldHelpText(const QString &field, const QString &missionFolder)
{
    QStringList blocks;
    // Several generator lines can lead to one control, which then gets a single block of help.
    QSet<const WizardControl *> shown;
    for (const Field *line : linesOf(field)) {
        const WizardControl *control = controlOf(*line);
        if (!control || shown.contains(control))
            continue;
        shown.insert(control);
        QStringList labels;
        WizardRange range = WizardControlRange(*control);
        if (control->number == &V::SpinEdit1 || control->number == &V::SpinEdit2) {
            // An inverted range, so that the first type's limits replace both ends. If one type
            // allows 1 to 4 and another 2 to 8, the help shows 1 to 8, although the check uses the
            // limits of the script's own type.
            range = {INT_MAX, INT_MIN};
            for (int type = 1; type <= kMissionTypes; ++type) {
                const MissionTypeRow &row = MissionTypeRule(type);
                const bool first = control->number == &V::SpinEdit1;
                if (first ? !row.firstFieldShown : row.secondField != MissionTypeRow::SecondField::Civilians)
                    continue;
                const QString label = first ? QString::fromUtf8(row.firstCaption) : CiviliansCaption;
                if (!labels.contains(label))
                    labels.append(label);
                range.minimum = std::min(range.minimum, first ? row.firstMinimum : CiviliansMinimum);
                range.maximum = std::max(range.maximum, first ? row.firstMaximum : CiviliansMaximum);
            }
            labels.last() += QLatin1Char(' ') + CheckTexts::HelpMissionType;
        } else if (control->label) {
            labels.append(QString::fromUtf8(control->label));
        }
        // The same floor as in allowedRange, so the help names the range the check applies.
        range.minimum = std::max(range.minimum, 0);
        // Both values are passed in one arg call, so a percent sign in a label is not taken for a
        // placeholder. The label is escaped because the result is rich text.
        QString block = QStringLiteral("%1<br>%2").arg(labels.join(QStringLiteral(" / ")).toHtmlEscaped(),
                                                       control->kind == WizardControl::Kind::CheckBox
                                                           ? CheckTexts::HelpTrueFalse
                                                           : CheckTexts::HelpRange.arg(range.minimum).arg(range.maximum));
        QStringList hints;
        // Type 0 is asked for as well as the real types, and a hint that repeats across types is
        // listed once. A control without a hint button skips the loop.
        for (int type = 0; control->hintButton && type <= kMissionTypes; ++type) {
            const QString hint = FieldHintText(QLatin1String(control->hintButton), type, missionFolder);
            if (!hint.isEmpty() && !hints.contains(hint))
                hints.append(hint);
        }
        for (const QString &hint : std::as_const(hints))
            block += QStringLiteral("<br><i>%1</i>").arg(hint.toHtmlEscaped());
        blocks.append(block);
    }
    // An unknown field, or one that no wizard control edits, yields an empty string instead of a
    // bare heading.
    if (blocks.isEmpty())
        return QString();
    return QStringLiteral("<b>NewMission.%1</b><br>%2").arg(field.toHtmlEscaped(), blocks.join(QStringLiteral("<br><br>")));
}
