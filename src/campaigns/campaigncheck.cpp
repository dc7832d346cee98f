/*
 * Runs the scripts of a campaign's mission folders, collects what is wrong with them and works out
 * how the missions lead to one another. checkCampaignTexts queues the scripts for the checker, and
 * checkMission takes each finished run, in queue order, into the shared report and a table of
 * findings kept by mission name. Only when the queue is drained are the links resolved and the
 * first mission chosen, as the walk for unreachable missions needs both. The table is copied into
 * the report last, which puts the findings in folder order whichever step made them.
 */
#include "campaigns/campaigncheck.h"

#include "campaigns/checktexts.h"
#include "campaigns/fieldcheck.h"
#include "campaigns/linkedit.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/textfile.h"
#include "lua/scriptchecker.h"

#include <QHash>
#include <QSet>
#include <QByteArrayView>

#include <algorithm>

#include <cmath>
#include <deque>
#include <future>
#include <optional>

namespace {

// What each kind of finding means to a modder's script: whether the game breaks on it,
// and the stable name that JSON readers match on.
struct KindRow
{
    CampaignFinding::Kind kind;
    bool error;
    const char *code;
};

// Every Kind needs a row here: kindRow dereferences what it finds without testing for the end of
// the table.
constexpr KindRow kKinds[] = {
    {CampaignFinding::Kind::SyntaxError, true, "syntax-error"},
    {CampaignFinding::Kind::RuntimeError, true, "runtime-error"},
    {CampaignFinding::Kind::NoLoadMission, true, "no-load-mission"},
    {CampaignFinding::Kind::NotAdded, true, "not-added"},
    {CampaignFinding::Kind::MissingNext, true, "missing-next"},
    {CampaignFinding::Kind::Unreadable, true, "unreadable-script"},
    {CampaignFinding::Kind::NoScript, false, "no-script"},
    {CampaignFinding::Kind::Unreachable, false, "unreachable"},
    {CampaignFinding::Kind::UnknownField, false, "unknown-field"},
    {CampaignFinding::Kind::BadValue, false, "bad-value"},
    {CampaignFinding::Kind::UndefinedName, false, "undefined-name"},
    {CampaignFinding::Kind::UnusedName, false, "unused-name"},
    {CampaignFinding::Kind::NoMissions, false, "no-missions"},
};

const KindRow &kindRow(CampaignFinding::Kind kind)
{
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const KindRow &row) { return row.kind == kind; });
}

// Enough queued that the checker goes from script to script without waiting for this thread.
constexpr size_t kScriptsInFlight = 16;
// The second bound on the queue, in bytes of script text: 16 small scripts fit well under it,
// while a few large ones reach it first.
constexpr qsizetype kBytesInFlight = 4 * 1024 * 1024;

// Where the script sets a field, as "Field =" at a word's start: the line (from 1, 0 when no
// line does) and the value as written there, without a comment or a closing ";" or ",".
struct FieldSetting
{
    int line = 0;
    QString written;
};

// Plain ASCII ranges, so the answer does not depend on the locale; a byte of 0x80 or above ends a
// word.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The carriage return counts as blank because lines are split at "\n" alone: in a file with "\r\n"
// endings it would otherwise stay at the end of the value.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The value after "field =" on the line, or nothing when the line does not set the field so.
std::optional<QString> writtenOn(QByteArrayView line, QByteArrayView field)
{
    // One line may hold the name several times, so a failed match moves on to the next. Looking
    // for NextMission in "NextMission2 = 4 NextMission = 5" passes over the first, where a "2"
    // follows the name, and returns "5".
    for (qsizetype at = line.indexOf(field); at >= 0; at = line.indexOf(field, at + 1)) {
        // Keeps "MyNextMission = 3" from being taken for NextMission.
        if (at > 0 && isWordByte(line[at - 1]))
            continue;
        qsizetype i = at + field.size();
        while (i < line.size() && isBlank(line[i]))
            ++i;
        // A second "=" makes it a comparison, as in "if NextMission == 3", which sets nothing.
        if (i >= line.size() || line[i] != '=' || (i + 1 < line.size() && line[i + 1] == '='))
            continue;
        ++i;
        while (i < line.size() && isBlank(line[i]))
            ++i;
        // From here the end moves back in steps: "5 ; -- last" loses the comment, then the blank,
        // then the ";", then the blank before it, leaving "5". The blanks are trimmed twice
        // because they may stand on either side of the mark.
        qsizetype end = line.indexOf("--", i);
        if (end < 0)
            end = line.size();
        while (end > i && isBlank(line[end - 1]))
            --end;
        if (end > i && (line[end - 1] == ';' || line[end - 1] == ','))
            --end;
        while (end > i && isBlank(line[end - 1]))
            --end;
        // Latin-1 maps each byte to one character, so the conversion cannot fail whatever encoding
        // the script uses.
        return QString::fromLatin1(line.sliced(i, end - i));
    }
    return std::nullopt;
}

// The line the run saw set the field, or failing that (a table constructor sets no line) the
// first line that sets it in the text.
FieldSetting fieldSetting(const QByteArray &script, const QString &field, int recordedLine)
{
    const QByteArray name = field.toLatin1();
    int line = 1;
    // The "<=" lets the last line be looked at even when it is empty or has no newline. With no
    // newline left, end is the text's size and start becomes one more than that, which ends the
    // loop.
    for (qsizetype start = 0; start <= script.size(); ++line) {
        qsizetype end = script.indexOf('\n', start);
        if (end < 0)
            end = script.size();
        // With a recorded line the others are only counted, not searched; with 0 or less each is
        // searched until one matches.
        if (recordedLine <= 0 || line == recordedLine) {
            if (const std::optional<QString> written = writtenOn(QByteArrayView(script).sliced(start, end - start), name))
                return {line, *written};
            // The run's line is kept even when the text there has another form, such as t[name] =
            // 5. The empty text tells checkMission to show the number instead.
            if (line == recordedLine)
                return {line, QString()};
        }
        start = end + 1;
    }
    return {};
}

FindingFix wizardFix()
{
    FindingFix fix;
    fix.kind = FindingFix::Kind::OpenWizard;
    fix.title = CheckTexts::FixOpenWizard;
    return fix;
}

// Turns the checker's error into a finding. A script that never loaded counts as a syntax error,
// and one stopped at a limit as a runtime error, so both rank as errors.
CampaignFinding scriptFinding(const QString &mission, const LuaError &error)
{
    using K = LuaError::Kind;
    switch (error.kind) {
    case K::Syntax:
        return {CampaignFinding::Kind::SyntaxError, mission, error.line,
                error.line > 0 ? CheckTexts::SyntaxError.arg(error.line).arg(error.message)
                               : CheckTexts::SyntaxErrorNoLine.arg(error.message), {}};
    case K::Precompiled:
    case K::TooLarge:
        return {CampaignFinding::Kind::SyntaxError, mission, error.line, CheckTexts::NotLoaded.arg(error.message), {}};
    case K::MemoryLimit:
    case K::InstructionLimit:
    case K::TimeLimit:
        return {CampaignFinding::Kind::RuntimeError, mission, error.line, CheckTexts::Stopped.arg(error.message), {}};
    // These kinds are given no script line, and their message is passed on without a frame around
    // it.
    case K::Aborted:
    case K::Unavailable:
    case K::Cancelled:
        return {CampaignFinding::Kind::RuntimeError, mission, 0, error.message, {}};
    case K::Runtime:
        // Leaves the switch for the return below, which words the error with or without a line, as
        // a line of 0 would mean nothing to the reader.
        break;
    }
    return {CampaignFinding::Kind::RuntimeError, mission, error.line,
            error.line > 0 ? CheckTexts::RuntimeError.arg(error.line).arg(error.message)
                           : CheckTexts::RuntimeErrorNoLine.arg(error.message), {}};
}

// A global name on the line where the script failed is that failure told twice.
void appendFieldFindings(const QString &mission, const QList<FieldFinding> &found, const MissionRun &run,
                         QList<CampaignFinding> &findings)
{
    using K = CampaignFinding::Kind;
    for (const FieldFinding &finding : found) {
        if (run.error && finding.line == run.error->line && finding.kind == FieldFinding::Kind::UndefinedName)
            continue;
        // The start value already suits UnknownField, which is why its case below only breaks.
        K kind = K::UnknownField;
        switch (finding.kind) {
        case FieldFinding::Kind::UnknownField:
            break;
        case FieldFinding::Kind::BadValue:
            kind = K::BadValue;
            break;
        case FieldFinding::Kind::UndefinedName:
            kind = K::UndefinedName;
            break;
        case FieldFinding::Kind::UnusedName:
            kind = K::UnusedName;
            break;
        }
        findings.append({kind, mission, finding.line, finding.text, finding.fixes});
    }
}

// Runs one mission and notes what is wrong with its script; its links are added to the report.
void checkMission(CampaignReport &report, int index, const QByteArray &script, const MissionRun &run,
                  const QSet<QString> &folders, QList<CampaignFinding> &findings, const std::atomic_bool *cancel)
{
    CampaignMission &mission = report.missions[index];
    // This says something about the checker, not the script, so it goes to the whole report and no
    // finding is made. checkCampaignTexts reads checkerError and starts no further scripts once it
    // is set.
    if (run.error && run.error->kind == LuaError::Kind::Unavailable) {
        report.checkerError = run.error->message;
        return;
    }
    mission.output = run.output;
    if (run.error)
        findings.append(scriptFinding(mission.name, *run.error));
    else if (!run.hasLoadMission)
        findings.append({CampaignFinding::Kind::NoLoadMission, mission.name, 0, CheckTexts::NoLoadMission, {wizardFix()}});
    else if (run.missions.isEmpty())
        findings.append({CampaignFinding::Kind::NotAdded, mission.name, 0, CheckTexts::NotAdded, {wizardFix()}});
    // Done for a failed script too: what the text shows about its fields is still worth telling
    // beside the error.
    appendFieldFindings(mission.name, checkMissionFields(script, run, cancel), run, findings);
    // Without a table there are no fields to follow, so the mission keeps its empty fields and has
    // no links out.
    if (run.missions.isEmpty())
        return;
    mission.fields = run.missions.first();
    for (int which = 1; which <= 3; ++which) {
        const QVariant value = mission.fields.value(nextMissionField(which));
        // A field that is missing or holds something other than a number makes no link, and so no
        // missing-next finding either.
        if (value.typeId() != QMetaType::Double)
            continue;
        CampaignLink link;
        link.from = index;
        link.which = which;
        const double number = value.toDouble();
        // A folder name holds at most nine digits; anything else names no mission.
        const bool missionNumber = number >= 0 && number < 1e9 && number == std::floor(number);
        // 7.0 gives 7, while 2.5, -3 and NaN give -1. The upper bound of 1e9 also keeps the
        // conversion within the range of int.
        link.number = missionNumber ? int(number) : -1;
        const QString field = nextMissionField(which);
        // fieldLines gives 0 for a field the run recorded no line for, which makes fieldSetting
        // search the whole text.
        const FieldSetting setting = fieldSetting(script, field, run.fieldLines.value(field));
        link.line = setting.line;
        // As the script writes it; a value computed elsewhere as Lua prints it.
        link.value = setting.written.isEmpty() ? QString::number(number, 'g', 14) : setting.written;
        // When the value is no mission number, its text stands in as the target, so later lookups
        // and messages still have something to show.
        link.target = missionNumber ? missionFolderName(link.number) : link.value;
        // Only a link that names no folder is offered another target, so only its line is tried.
        if (!folders.contains(link.target.toLower()))
            link.editable = editLinkLine(script, which, 0, false).refusal.isEmpty();
        // The link's "to" is still -1 here; resolveLinks fills it in when every script has been
        // taken in.
        report.links.append(link);
    }
}

// Joins each link to the mission it names, or notes a missing-next finding on the mission it comes
// from, with the fixes that can apply. It needs the full mission list, as links are stored as
// indexes into it.
void resolveLinks(CampaignReport &report, QHash<QString, QList<CampaignFinding>> &findings)
{
    QHash<QString, int> byName;
    // Keyed in lower case, so a link finds its folder however the name is cased. If two folders
    // differ only in case, the later one in the list is found.
    for (int i = 0; i < report.missions.size(); ++i)
        byName.insert(report.missions[i].name.toLower(), i);
    for (CampaignLink &link : report.links) {
        link.to = byName.value(link.target.toLower(), -1);
        if (link.to >= 0) {
            // Takes over the folder's own spelling, so the link and the mission list show the same
            // name.
            link.target = report.missions[link.to].name;
            continue;
        }
        const QString &from = report.missions[link.from].name;
        const QString field = nextMissionField(link.which);
        QList<FindingFix> fixes;
        // A link without a mission number has -1 here and gets no offer to create a folder, nor
        // does a number above the limit for new missions.
        if (link.number >= 0 && link.number <= MaxNewMissionNumber) {
            FindingFix create;
            create.kind = FindingFix::Kind::CreateMission;
            create.title = CheckTexts::FixCreateMission.arg(link.target);
            create.number = link.number;
            fixes.append(create);
        }
        // Changing the link needs somewhere else to point: at least one numbered mission besides
        // the one it comes from.
        const bool otherMission = std::any_of(report.missions.cbegin(), report.missions.cend(),
                                              [&from](const CampaignMission &m) { return m.number >= 0 && m.name != from; });
        if (link.editable && otherMission) {
            FindingFix change;
            change.kind = FindingFix::Kind::ChangeLink;
            change.title = CheckTexts::FixChangeLink;
            change.which = link.which;
            fixes.append(change);
        }
        findings[from].append({CampaignFinding::Kind::MissingNext, from, link.line,
                               link.number < 0 ? CheckTexts::NotMissionNumber.arg(field, link.value)
                                               : CheckTexts::MissingNext.arg(field, link.value, link.target),
                               fixes});
    }
}

// Picks the lowest number, the earlier folder winning a tie: numbers -1, 4, 2 give index 2. When
// no folder has a number, index 0 is taken so that the walk still has a start; -1 is left for an
// empty list alone.
int firstMission(const CampaignReport &report)
{
    int first = -1;
    for (int i = 0; i < report.missions.size(); ++i) {
        const int number = report.missions[i].number;
        if (number >= 0 && (first < 0 || number < report.missions[first].number))
            first = i;
    }
    return first < 0 && !report.missions.isEmpty() ? 0 : first;
}

// Walks breadth first from the first mission along resolved links and reports whatever was not
// reached. It must run after resolveLinks and after report.first is set, since it reads both.
void findUnreachable(CampaignReport &report, QHash<QString, QList<CampaignFinding>> &findings)
{
    if (report.first < 0)
        return;
    // Each mission's links at hand: a campaign may hold thousands of missions.
    QList<QList<int>> next(report.missions.size());
    for (const CampaignLink &link : std::as_const(report.links)) {
        if (link.to >= 0)
            next[link.from].append(link.to);
    }
    QList<bool> reached(report.missions.size(), false);
    QList<int> queue{report.first};
    reached[report.first] = true;
    // Goes by index because the queue grows during the walk. A mission is marked when it is
    // queued, so it enters once, and links that lead in a circle still come to an end.
    for (qsizetype at = 0; at < queue.size(); ++at) {
        for (int to : std::as_const(next[queue[at]])) {
            if (!reached[to]) {
                reached[to] = true;
                queue.append(to);
            }
        }
    }
    const QString &first = report.missions[report.first].name;
    // This count may include the unreached mission itself, which is why the test below compares
    // with 1 when that mission has a script: a count of 1 is then the mission alone, and nothing
    // else could link to it.
    const qsizetype withScripts = std::count_if(report.missions.cbegin(), report.missions.cend(),
                                                [](const CampaignMission &m) { return m.number >= 0 && m.hasScript; });
    for (int i = 0; i < report.missions.size(); ++i) {
        if (!reached[i]) {
            const CampaignMission &mission = report.missions[i];
            QList<FindingFix> fixes;
            // Another mission, one with a number and a script to set its link in, can lead here.
            if (mission.number >= 0 && withScripts > (mission.hasScript ? 1 : 0)) {
                FindingFix link;
                link.kind = FindingFix::Kind::LinkFrom;
                link.title = CheckTexts::FixLinkFrom;
                fixes.append(link);
            }
            findings[mission.name].append(
                {CampaignFinding::Kind::Unreachable, mission.name, 0, CheckTexts::Unreachable.arg(first), fixes});
        }
    }
}

} // namespace

bool isErrorFinding(CampaignFinding::Kind kind)
{
    return kindRow(kind).error;
}

QString findingCode(CampaignFinding::Kind kind)
{
    return QString::fromLatin1(kindRow(kind).code);
}

QString nextMissionField(int which)
{
    return which == 1 ? QStringLiteral("NextMission") : QStringLiteral("NextMission%1").arg(which);
}

// With an empty editedMission, editedText is ignored and all scripts come from their files.
CampaignReport checkCampaign(const QString &briefingRoom, const QString &editedMission, const QByteArray &editedText,
                             QHash<QString, QByteArray> *scriptsRead, const std::atomic_bool *cancel)
{
    QHash<QString, QByteArray> texts;
    if (!editedMission.isEmpty())
        texts.insert(editedMission, editedText);
    return checkCampaignTexts(briefingRoom, texts, scriptsRead, cancel);
}

CampaignReport checkCampaignTexts(const QString &briefingRoom, const QHash<QString, QByteArray> &texts,
                                  QHash<QString, QByteArray> *scriptsRead, const std::atomic_bool *cancel)
{
    CampaignReport report;
    // Findings of one mission come up at different steps, so they are gathered under its name and
    // put in order at the end.
    QHash<QString, QList<CampaignFinding>> findings;
    QSet<QString> folders; // in lower case, as links find them
    for (const QString &name : listSubfolders(briefingRoom)) {
        CampaignMission mission;
        mission.name = name;
        mission.number = missionNumberOfFolder(name);
        report.missions.append(mission);
        folders.insert(name.toLower());
    }
    // Several scripts wait in the checker's queue, so it runs the next while this thread checks
    // the last one's fields; only a few, so a campaign of large scripts is never held whole.
    struct Pending
    {
        // An index into report.missions, which keeps its size and order from here on.
        int index;
        QByteArray script;
        std::future<MissionRun> run;
    };
    std::deque<Pending> pending;
    qsizetype pendingBytes = 0;
    // Takes the oldest script off the queue and waits for its run. Its bytes are subtracted here
    // exactly as they were added, so pendingBytes is 0 again when the queue is empty.
    auto finishOne = [&] {
        Pending next = std::move(pending.front());
        pending.pop_front();
        pendingBytes -= next.script.size();
        // Blocks until the checker is done with this script.
        const MissionRun run = next.run.get();
        checkMission(report, next.index, next.script, run, folders, findings[report.missions[next.index].name], cancel);
    };
    // Cancelling stops new scripts from being queued; those already queued are still waited for
    // below.
    for (int i = 0; i < report.missions.size() && !(cancel && cancel->load()); ++i) {
        CampaignMission &mission = report.missions[i];
        QList<CampaignFinding> &found = findings[mission.name];
        const QString path = briefingRoom + QLatin1Char('/') + mission.name + QLatin1Char('/') + GamePaths::MissionFile;
        // The key must match the folder's name exactly, including case, or the file is used.
        const auto text = texts.constFind(mission.name);
        const bool edited = text != texts.cend();
        // Once the checker is known to be unavailable no more files are read. The loop still goes
        // on, so that each later mission learns whether it has a script.
        const bool reading = !edited && report.checkerError.isEmpty();
        QByteArray script = edited ? *text : QByteArray();
        std::optional<QString> unreadable;
        mission.hasScript = edited;
        if (reading) {
            // Read at once: only a failed read asks whether the file is there at all.
            try {
                script = readFileBytes(path);
                mission.hasScript = true;
                if (scriptsRead)
                    scriptsRead->insert(mission.name, script);
            } catch (const FileError &error) {
                unreadable = error.reason();
            }
        }
        // Reached with false after a failed read or when reading was skipped. After a failed read,
        // a file that exists leads to the unreadable finding below, and one that does not leads to
        // no-script.
        if (!mission.hasScript)
            mission.hasScript = fileExists(path);
        if (!mission.hasScript) {
            found.append({CampaignFinding::Kind::NoScript, mission.name, 0, CheckTexts::NoScript, {}});
            continue;
        }
        // This also stops a mission with edited text, whose script needed no reading but could not
        // be run either.
        if (!report.checkerError.isEmpty())
            continue;
        if (unreadable) {
            found.append({CampaignFinding::Kind::Unreadable, mission.name, 0, CheckTexts::Unreadable.arg(*unreadable), {}});
        } else {
            // A folder without a number has -1, which is raised to 0 for the run.
            std::future<MissionRun> run = startMissionScript(script, std::max(0, mission.number), CheckerRole::Batch);
            // Added before the move on the next line, after which script no longer holds the text.
            pendingBytes += script.size();
            pending.push_back({i, std::move(script), std::move(run)});
        }
        // Waits until both bounds hold again. With 3 MiB queued, another 2 MiB makes 5, over the
        // limit of 4, so the oldest is finished and 2 remain. A single script over the limit is
        // finished at once, and the test for an empty queue ends the loop.
        while (pending.size() >= kScriptsInFlight || (!pending.empty() && pendingBytes > kBytesInFlight))
            finishOne();
    }
    // Links are added only as runs finish, so resolving them before this loop ends would miss
    // those of the last scripts.
    while (!pending.empty())
        finishOne();
    resolveLinks(report, findings);
    report.first = firstMission(report);
    findUnreachable(report, findings);
    // The game has nothing to start such a campaign with.
    if (report.missions.isEmpty())
        report.findings.append({CampaignFinding::Kind::NoMissions, QString(), 0, CheckTexts::NoMissions, {}});
    // Within a mission the order is that of the steps above: script and field findings, then
    // missing links, then unreachable. value returns an empty list for a mission that has none.
    for (const CampaignMission &mission : std::as_const(report.missions))
        report.findings.append(findings.value(mission.name));
    return report;
}
