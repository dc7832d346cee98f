#include "campaigns/fieldcheck.h"

#include "campaigns/checktexts.h"
#include "campaigns/fieldfixes.h"
#include "campaigns/scriptscan.h"
#include "common/textencoding.h"
#include "lua/scriptchecker.h"
#include "wizard/missionscript.h"
#include "wizard/wizardfields.h"
#include "wizard/wizardhints.h"
#include "wizard/wizardrules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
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
    static const QHash<QString, QList<const Field *>> byName = [] {
        QHash<QString, QList<const Field *>> hash;
        for (const Field &field : missionScriptFields())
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

// How much comparing of names one check may do: far more than any script written by hand
// needs, so only a script of tens of thousands of names next to each other runs out of it.
// It also tells when the check is no longer wanted.
class NameSearch
{
public:
    explicit NameSearch(const std::atomic_bool *cancel) : m_cancel(cancel) {}

    // False once the budget is spent or the check is given up.
    bool spend(qint64 cost)
    {
        m_left -= cost;
        m_sinceLook += cost;
        if (m_sinceLook >= kLookEvery) {
            m_sinceLook = 0;
            if (cancelled())
                m_left = -1;
        }
        return m_left >= 0;
    }

    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
    const std::atomic_bool *cancelFlag() const { return m_cancel; }

private:
    static constexpr qint64 kBudget = 20'000'000;
    static constexpr qint64 kLookEvery = 1 << 14;

    const std::atomic_bool *m_cancel;
    qint64 m_left = kBudget;
    qint64 m_sinceLook = 0;
};

// Known names by their lower-case form, sorted, so that the names that start alike are
// compared once for their common start (as in a trie) and a start already too far from the
// name rules out every name that shares it.
class NameIndex
{
public:
    enum class Outcome { Found, None, Stopped };

    // Of two names as near, the earlier in names comes first.
    explicit NameIndex(const QStringList &names)
    {
        m_entries.reserve(size_t(names.size()));
        for (int i = 0; i < names.size(); ++i)
            m_entries.push_back({names[i].toLower(), names[i], i});
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.folded != b.folded ? a.folded < b.folded : a.rank < b.rank;
        });
    }

    // The known names nearest to name, whatever the case, when they are near enough to be a
    // slip of the keyboard: every one as near, in the order of names. Stopped when the search
    // ran out of budget first.
    Outcome nearest(const QString &name, NameSearch &search, QStringList &found) const
    {
        const QString folded = name.toLower();
        const int allowed = std::clamp(int(name.size()) / 4, 1, 3);
        // Nearest first: most slips are one key, and a search for those is a small one.
        for (int bound = 0; bound <= allowed; ++bound) {
            const Outcome outcome = within(name, folded, bound, search, found);
            if (outcome != Outcome::None)
                return outcome;
        }
        return Outcome::None;
    }

private:
    // The names other than name itself within bound of it, by rank.
    Outcome within(const QString &name, const QString &folded, int bound, NameSearch &search, QStringList &found) const
    {
        const char16_t *query = reinterpret_cast<const char16_t *>(folded.constData());
        const int m = int(folded.size());
        const int width = 2 * bound + 1;
        const int far = bound + 1;
        // Row d holds the edit distances between the first d characters of a candidate and the
        // first j of the query for j within bound of d: only those can stay within bound.
        std::vector<int> rows(size_t(width), far);
        for (int j = 0; j <= std::min(bound, m); ++j)
            rows[size_t(j + bound)] = j;
        std::vector<const Entry *> near;
        const char16_t *held = nullptr; // the candidate whose start the rows hold
        int depth = 0;
        size_t i = 0;
        while (i < m_entries.size()) {
            const Entry &entry = m_entries[i];
            const char16_t *candidate = reinterpret_cast<const char16_t *>(entry.folded.constData());
            const int n = int(entry.folded.size());
            int shared = 0;
            if (held) {
                const int limit = std::min(depth, n);
                while (shared < limit && held[shared] == candidate[shared])
                    ++shared;
            }
            held = candidate;
            depth = shared;
            if (!search.spend(1))
                return Outcome::Stopped;
            bool tooFar = false;
            while (depth < n) {
                ++depth;
                if (rows.size() < size_t(depth + 1) * size_t(width))
                    rows.resize(size_t(depth + 1) * size_t(width));
                const int *above = rows.data() + size_t(depth - 1) * size_t(width);
                int *row = rows.data() + size_t(depth) * size_t(width);
                const char16_t c = candidate[depth - 1];
                int least = far;
                for (int k = 0; k < width; ++k) {
                    const int j = depth - bound + k;
                    int value = far;
                    if (j == 0) {
                        value = std::min(depth, far);
                    } else if (j > 0 && j <= m) {
                        value = above[k] + (c == query[j - 1] ? 0 : 1);
                        if (k + 1 < width)
                            value = std::min(value, above[k + 1] + 1);
                        if (k > 0)
                            value = std::min(value, row[k - 1] + 1);
                        value = std::min(value, far);
                    }
                    row[k] = value;
                    least = std::min(least, value);
                }
                if (!search.spend(width))
                    return Outcome::Stopped;
                if (least > bound) {
                    tooFar = true;
                    break;
                }
            }
            if (tooFar) {
                // No name that starts as this one does up to here is near enough.
                const QStringView start = QStringView(entry.folded).left(depth);
                i = size_t(std::partition_point(m_entries.begin() + qsizetype(i) + 1, m_entries.end(),
                                                [start](const Entry &e) { return e.folded.startsWith(start); })
                           - m_entries.begin());
                continue;
            }
            const bool close = std::abs(n - m) <= bound && rows[size_t(n) * size_t(width) + size_t(m - n + bound)] <= bound;
            if (close && entry.name != name)
                near.push_back(&entry);
            ++i;
        }
        if (near.empty())
            return Outcome::None;
        std::sort(near.begin(), near.end(), [](const Entry *a, const Entry *b) { return a->rank < b->rank; });
        found.clear();
        for (const Entry *entry : near) {
            if (!found.contains(entry->name))
                found.append(entry->name);
        }
        return Outcome::Found;
    }

    struct Entry
    {
        QString folded;
        QString name;
        int rank;
    };

    std::vector<Entry> m_entries; // by folded, then rank
};

// What a finding on a name suggests: the names it may have meant, every one as near (the
// text names the first), and the text after the finding: the suggestion, nothing, or (the
// first time the search runs out) the note that this name and those after it get none.
struct Suggestion
{
    QStringList names;
    QString text;
};

Suggestion suggestionFor(const QString &name, const NameIndex &index, NameSearch &search, bool &stopped)
{
    if (stopped)
        return {};
    QStringList found;
    switch (index.nearest(name, search, found)) {
    case NameIndex::Outcome::Found:
        return {found, CheckTexts::DidYouMean.arg(found.first())};
    case NameIndex::Outcome::None:
        return {};
    case NameIndex::Outcome::Stopped:
        break;
    }
    stopped = true;
    return {{}, CheckTexts::SuggestionsStopped};
}

const NameIndex &plainFieldIndex()
{
    static const NameIndex index = [] {
        QStringList names;
        for (const Field &field : missionScriptFields()) {
            if (field.kind != Field::Kind::PointList)
                names.append(field.name);
        }
        return NameIndex(names);
    }();
    return index;
}

const NameIndex &numberedFieldIndex()
{
    static const NameIndex index = [] {
        QStringList names;
        for (const Field &field : missionScriptFields()) {
            if (field.kind == Field::Kind::PointList)
                names.append(field.name);
        }
        return NameIndex(names);
    }();
    return index;
}

Suggestion suggestedField(const QString &key, NameSearch &search, bool &stopped)
{
    const auto [stem, number] = splitNumbered(key);
    if (number > 0 && !stopped) {
        QStringList bases;
        const NameIndex::Outcome outcome = numberedFieldIndex().nearest(stem, search, bases);
        if (outcome == NameIndex::Outcome::Found) {
            QStringList names;
            for (const QString &base : std::as_const(bases))
                names << base + QString::number(number);
            return {names, CheckTexts::DidYouMean.arg(names.first())};
        }
        if (outcome == NameIndex::Outcome::Stopped) {
            stopped = true;
            return {{}, CheckTexts::SuggestionsStopped};
        }
    }
    return suggestionFor(key, plainFieldIndex(), search, stopped);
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

const WizardControl *controlOf(const Field &field)
{
    for (const WizardControl &control : wizardControls()) {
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
    if (field.number == &V::SpinEdit1 || field.number == &V::SpinEdit2) {
        const std::optional<int> type = wholeNumber(fields.value(QStringLiteral("Typ")));
        if (!type || *type < 1 || *type > kMissionTypes)
            return std::nullopt;
        const MissionTypeRow &row = missionTypeRule(*type);
        if (field.number == &V::SpinEdit1)
            return row.firstFieldShown ? std::optional<WizardRange>({row.firstMinimum, row.firstMaximum}) : std::nullopt;
        return row.secondField == MissionTypeRow::SecondField::Civilians
                   ? std::optional<WizardRange>({CiviliansMinimum, CiviliansMaximum})
                   : std::nullopt;
    }
    // The wizard's controls and their ranges never change: each field's is found once.
    static const QHash<const Field *, std::optional<WizardRange>> ranges = [] {
        QHash<const Field *, std::optional<WizardRange>> hash;
        for (const Field &known : missionScriptFields()) {
            const WizardControl *control = controlOf(known);
            if (!control) {
                hash.insert(&known, std::nullopt);
                continue;
            }
            WizardRange range = wizardControlRange(*control);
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

// The fix of a bad value where what was meant is plain: the nearest value of the range the wizard
// brings a spin edit's value into when it reads the script, the number or the truth value a
// text spells.
std::optional<FieldFixRequest> valueFix(const Field &field, const QString &key, const QVariant &value,
                                        const LuaTable &fields, TextEncoding encoding)
{
    FieldFixRequest request;
    request.kind = FieldFixRequest::Kind::SetValue;
    request.name = key.toLatin1();
    request.value = value;
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray text = value.toByteArray();
        if (field.kind == Field::Kind::Flag) {
            if (text != "true" && text != "false")
                return std::nullopt;
            request.title = CheckTexts::FixTrueFalse.arg(QString::fromLatin1(text));
        } else {
            const qsizetype digits = text.startsWith('-') ? text.size() - 1 : text.size();
            const bool plain = digits > 0 && digits <= 9
                && std::all_of(text.cend() - digits, text.cend(), [](char c) { return c >= '0' && c <= '9'; });
            if (!plain)
                return std::nullopt;
            request.title = CheckTexts::FixNumber.arg(QString::fromLatin1(text));
        }
        request.literal = text;
    } else if (value.typeId() == QMetaType::Double && field.kind != Field::Kind::Flag) {
        const WizardControl *control = controlOf(field);
        const std::optional<WizardRange> range = allowedRange(field, fields);
        const double d = value.toDouble();
        if (!control || control->kind != WizardControl::Kind::SpinEdit || !range || std::isnan(d)
            || (d >= range->minimum && d <= range->maximum))
            return std::nullopt;
        const bool below = d < range->minimum;
        const int nearest = below ? range->minimum : range->maximum;
        request.literal = QByteArray::number(nearest);
        request.title = (below ? CheckTexts::FixSmallest : CheckTexts::FixLargest).arg(nearest);
        request.automatic = true;
    } else {
        return std::nullopt;
    }
    request.change = CheckTexts::ChangedValue.arg(key, shownValue(value, encoding), QString::fromLatin1(request.literal));
    return request;
}

void checkTable(const MissionRun &run, TextEncoding encoding, NameSearch &search, QList<FieldFinding> &out,
                QList<FieldFixRequest> &fixes)
{
    const LuaTable &fields = run.missions.first();
    const int fallbackLine = run.newMissionLine > 0 ? run.newMissionLine : run.missionLines.value(0);
    QList<std::pair<int, QString>> unknown;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const int line = run.fieldLines.value(it.key(), fallbackLine);
        const QList<const Field *> lines = linesOf(it.key());
        if (lines.isEmpty()) {
            unknown.append({line, it.key()});
            continue;
        }
        const QString problem = valueProblem(*lines.first(), it.value(), fields, encoding);
        if (problem.isEmpty())
            continue;
        if (std::optional<FieldFixRequest> fix = valueFix(*lines.first(), it.key(), it.value(), fields, encoding)) {
            fix->finding = int(out.size());
            fix->line = run.fieldLines.value(it.key());
            fixes.append(*fix);
        }
        out.append({FieldFinding::Kind::BadValue, line, problem, {}});
    }
    // Suggested in the order of the lines, so a search that runs out leaves the last ones without.
    std::stable_sort(unknown.begin(), unknown.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    bool stopped = false;
    for (const auto &[line, key] : std::as_const(unknown)) {
        const Suggestion suggestion = suggestedField(key, search, stopped);
        if (!suggestion.names.isEmpty()) {
            FieldFixRequest fix;
            fix.kind = FieldFixRequest::Kind::RenameField;
            fix.finding = int(out.size());
            fix.name = key.toLatin1();
            fix.line = run.fieldLines.value(key);
            fix.candidates = suggestion.names;
            fixes.append(fix);
        }
        out.append({FieldFinding::Kind::UnknownField, line, CheckTexts::UnknownField.arg(key) + suggestion.text, {}});
    }
}

// Assigned by the game's own convention, not read by the script.
bool setForTheGame(const QByteArray &name)
{
    return name == "NewMission" || name == "SectorY" || name == "LoadMission";
}

// Lua gives an assignment the line where its value ends ("Helper = {" ... "}" that of "}"); the
// line shown is where the assignment starts, that of the name itself: its last place as a variable
// up to that line. False when the check was given up meanwhile.
bool moveToAssignmentStarts(const QByteArray &script, const NameSearch &search, QList<GlobalUse> &sets)
{
    QHash<QByteArrayView, std::pair<int, int>> lines; // the line Lua gives, the start found
    for (const GlobalUse &set : std::as_const(sets))
        lines.insert(set.name, {set.line, 0});
    const bool done = scanScriptNames(script, [&lines](const ScriptName &use) {
        if (use.role != ScriptName::Role::Variable && use.role != ScriptName::Role::Declared)
            return;
        const auto it = lines.find(use.name);
        if (it != lines.end() && use.line <= it->first)
            it->second = use.line;
    }, search.cancelFlag());
    if (!done)
        return false;
    for (GlobalUse &set : sets) {
        const int start = lines.value(set.name).second;
        if (start > 0)
            set.line = start;
    }
    return true;
}

// The earliest line (from 1) of each name's reads and of its sets, in the order the names come.
struct NameLines
{
    QList<QByteArray> order;
    QHash<QByteArray, int> read;
    QHash<QByteArray, int> set;
};

NameLines nameLines(const QList<GlobalUse> &uses)
{
    NameLines lines;
    for (const GlobalUse &use : uses) {
        QHash<QByteArray, int> &first = use.set ? lines.set : lines.read;
        if (!lines.set.contains(use.name) && !lines.read.contains(use.name))
            lines.order.append(use.name);
        const auto it = first.find(use.name);
        if (it == first.end())
            first.insert(use.name, use.line);
        else if (use.line > 0 && (*it == 0 || use.line < *it))
            *it = use.line;
    }
    return lines;
}

// False when the check was given up meanwhile.
bool checkGlobals(const QByteArray &script, const QList<GlobalUse> &uses, NameSearch &search, QList<FieldFinding> &out,
                  QList<FieldFixRequest> &fixes)
{
    static const QStringList providedNames = sandboxGlobalNames();
    static const QSet<QString> provided(providedNames.cbegin(), providedNames.cend());
    const NameLines lines = nameLines(uses);
    QList<GlobalUse> undefined;
    QList<GlobalUse> unused;
    // The names a slip may have meant: those offered, then those the script sets.
    QStringList known = providedNames;
    for (const QByteArray &name : lines.order) {
        const bool isProvided = provided.contains(QString::fromUtf8(name));
        const bool read = lines.read.contains(name);
        const bool set = lines.set.contains(name);
        if (set)
            known.append(QString::fromUtf8(name));
        if (read && !set && !isProvided)
            undefined.append({name, lines.read.value(name), false});
        else if (set && !read && !isProvided && !setForTheGame(name))
            unused.append({name, lines.set.value(name), true});
    }
    if (!unused.isEmpty() && !moveToAssignmentStarts(script, search, unused))
        return false;
    for (const GlobalUse &name : std::as_const(unused))
        out.append({FieldFinding::Kind::UnusedName, name.line, CheckTexts::UnusedName.arg(QString::fromUtf8(name.name)), {}});
    if (undefined.isEmpty())
        return true;
    // Suggested in the order of the lines, so a search that runs out leaves the last ones without.
    std::stable_sort(undefined.begin(), undefined.end(), [](const GlobalUse &a, const GlobalUse &b) { return a.line < b.line; });
    const NameIndex index(known);
    bool stopped = false;
    for (const GlobalUse &name : std::as_const(undefined)) {
        const QString text = QString::fromUtf8(name.name);
        const Suggestion after = suggestionFor(text, index, search, stopped);
        if (search.cancelled())
            return false;
        if (!after.names.isEmpty()) {
            FieldFixRequest fix;
            fix.kind = FieldFixRequest::Kind::RenameName;
            fix.finding = int(out.size());
            fix.name = name.name;
            fix.line = name.line;
            fix.candidates = after.names;
            fixes.append(fix);
        }
        out.append({FieldFinding::Kind::UndefinedName, name.line, CheckTexts::UndefinedName.arg(text) + after.text, {}});
    }
    return true;
}

} // namespace

QList<FieldFinding> checkMissionFields(const QByteArray &script, const MissionRun &run, const std::atomic_bool *cancel)
{
    QList<FieldFinding> findings;
    NameSearch search(cancel);
    // Without LoadMission the game takes nothing from the script: no field or name of it matters.
    // A script that failed before it could define one still has its names, from its compile.
    if ((!run.hasLoadMission && !run.error) || search.cancelled())
        return findings;
    const TextEncoding encoding = decideEncoding(script);
    QList<FieldFixRequest> fixes;
    if (!run.missions.isEmpty())
        checkTable(run, encoding, search, findings, fixes);
    if (search.cancelled() || !checkGlobals(script, run.globals, search, findings, fixes))
        return {};
    addFieldFixes(script, encoding, fixes, findings, search.cancelFlag());
    if (search.cancelled())
        return {};
    std::stable_sort(findings.begin(), findings.end(),
                     [](const FieldFinding &a, const FieldFinding &b) { return a.line < b.line; });
    return findings;
}

QList<FieldFinding> checkMissionScriptFields(const QByteArray &script, int missionNumber, QString *unavailable,
                                             const std::atomic_bool *cancel)
{
    const MissionRun run = runMissionScript(script, missionNumber, CheckerRole::Interactive, LuaLimits(), cancel);
    if (run.error && run.error->kind == LuaError::Kind::Unavailable) {
        if (unavailable)
            *unavailable = run.error->message;
        return {};
    }
    return checkMissionFields(script, run, cancel);
}

QString fieldHelpText(const QString &field, const QString &missionFolder)
{
    QStringList blocks;
    QSet<const WizardControl *> shown;
    for (const Field *line : linesOf(field)) {
        const WizardControl *control = controlOf(*line);
        if (!control || shown.contains(control))
            continue;
        shown.insert(control);
        QStringList labels;
        WizardRange range = wizardControlRange(*control);
        if (control->number == &V::SpinEdit1 || control->number == &V::SpinEdit2) {
            range = {INT_MAX, INT_MIN};
            for (int type = 1; type <= kMissionTypes; ++type) {
                const MissionTypeRow &row = missionTypeRule(type);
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
        range.minimum = std::max(range.minimum, 0);
        QString block = QStringLiteral("%1<br>%2").arg(labels.join(QStringLiteral(" / ")).toHtmlEscaped(),
                                                       control->kind == WizardControl::Kind::CheckBox
                                                           ? CheckTexts::HelpTrueFalse
                                                           : CheckTexts::HelpRange.arg(range.minimum).arg(range.maximum));
        QStringList hints;
        for (int type = 0; control->hintButton && type <= kMissionTypes; ++type) {
            const QString hint = fieldHintText(QLatin1String(control->hintButton), type, missionFolder);
            if (!hint.isEmpty() && !hints.contains(hint))
                hints.append(hint);
        }
        for (const QString &hint : std::as_const(hints))
            block += QStringLiteral("<br><i>%1</i>").arg(hint.toHtmlEscaped());
        blocks.append(block);
    }
    if (blocks.isEmpty())
        return QString();
    return QStringLiteral("<b>NewMission.%1</b><br>%2").arg(field.toHtmlEscaped(), blocks.join(QStringLiteral("<br><br>")));
}
