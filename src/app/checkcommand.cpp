/*
 * Runs the campaign check from the command line. runCheckCommand parses the arguments, finds the
 * campaign's folder, gets a CampaignReport from checkCampaign or fixCampaign and prints it as text
 * or JSON, then draws the graph if one was asked for. With --fix the changed scripts go through
 * writeFixedScripts, or are printed as a diff under --dry-run. The sorted findings point into the
 * report, so it has to outlive them. Results go to standard output and messages to standard error,
 * which keeps the JSON parseable.
 */
#include "app/checkcommand.h"

#include "app/apptexts.h"
#include "app/checkcommandtexts.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/missiongraph.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/filehistory.h"
#include "common/inerttext.h"
#include "common/textencoding.h"
#include "common/scriptwrite.h"
#include "common/textfile.h"
#include "editor/editortexts.h"
#include "wizard/linediff.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// The numbers are the exit statuses the usage text promises, so they must not shift. CannotRun
// also covers a --fix that left a script unwritten, even when the check itself ran and printed its
// findings.
enum Status { NoFindings = 0, WarningsOnly = 1, Errors = 2, CannotRun = 3 };

struct Options
{
    QString campaign;
    bool json = false;
    QString graph;
    bool help = false;
    bool fix = false;
    bool dryRun = false;
};

// Writes UTF-8 whatever the locale, by length and not through a format, so a percent sign in a
// text stays one. The flush keeps standard output and standard error in order when both go to one
// terminal.
void printTo(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printError(const QString &message)
{
    printTo(stderr, message + QLatin1Char('\n'));
}

// The options, or nothing when they are wrong (the reason is printed).
std::optional<Options> parseOptions(const QStringList &arguments)
{
    Options options;
    bool campaignGiven = false;
    bool formatGiven = false;
    bool graphGiven = false;
    bool fixGiven = false;
    bool dryRunGiven = false;
    const auto refuse = [](const QString &message) {
        printError(message + QLatin1Char('\n') + CheckCommandTexts::SeeHelp);
        return std::nullopt;
    };
    // std::exchange returns the old flag and leaves it true, so the first use of an option passes
    // and a second is refused.
    const auto once = [](bool &given) { return !std::exchange(given, true); };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Cut at the first equals sign: --graph=a=b.svg has the name --graph and the value
        // a=b.svg. Without a sign the value is empty, and hasValue tells that from --graph= with
        // nothing after it.
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const QString value = argument.section(QLatin1Char('='), 1);
        const bool hasValue = argument.contains(QLatin1Char('='));
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (name == QLatin1String("--check")) {
            if (!once(campaignGiven))
                return refuse(CheckCommandTexts::RepeatedOption.arg(name));
            // Takes the next argument unless it starts with two dashes, so --check --format=json
            // leaves the campaign empty and is refused after the loop, instead of checking a
            // campaign called --format=json.
            if (!hasValue && i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
                options.campaign = arguments[++i];
            else
                options.campaign = value;
        } else if (argument == QLatin1String("--fix")) {
            if (!once(fixGiven))
                return refuse(CheckCommandTexts::RepeatedOption.arg(argument));
            options.fix = true;
            // The campaign may follow, or come with --check.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"))) {
                // A campaign after --fix counts as the one of --check: --fix A with --check B is
                // refused in either order, while --fix --check A gives it once.
                if (!once(campaignGiven))
                    return refuse(CheckCommandTexts::RepeatedOption.arg(QStringLiteral("--check")));
                options.campaign = arguments[++i];
            }
        } else if (argument == QLatin1String("--dry-run")) {
            if (!once(dryRunGiven))
                return refuse(CheckCommandTexts::RepeatedOption.arg(argument));
            options.dryRun = true;
        } else if (name == QLatin1String("--format") && hasValue) {
            if (!once(formatGiven))
                return refuse(CheckCommandTexts::RepeatedOption.arg(name));
            if (value != QLatin1String("text") && value != QLatin1String("json"))
                return refuse(CheckCommandTexts::UnknownFormat.arg(value));
            options.json = value == QLatin1String("json");
        } else if (name == QLatin1String("--graph") && hasValue) {
            if (!once(graphGiven))
                return refuse(CheckCommandTexts::RepeatedOption.arg(name));
            // Just the last extension counts, in either case: map.v2.SVG passes. writeGraph picks
            // the picture's format from it again, so a format added here needs a branch there.
            const QString suffix = QFileInfo(value).suffix().toLower();
            if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
                return refuse(CheckCommandTexts::BadGraphFile.arg(value));
            options.graph = value;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            return refuse(CheckCommandTexts::UnknownOption.arg(argument));
        } else {
            return refuse(CheckCommandTexts::UnexpectedArgument.arg(argument));
        }
    }
    if (!options.help && options.campaign.isEmpty())
        return refuse(CheckCommandTexts::NoCampaignGiven);
    if (options.dryRun && !options.fix)
        return refuse(CheckCommandTexts::DryRunWithoutFix);
    if (options.dryRun && options.json)
        return refuse(CheckCommandTexts::DryRunAsJson);
    return options;
}

// A bare name is a campaign of the game folder, matched as the game's platform
// matches names (whatever the case); anything else is a path to a campaign folder.
QString campaignFolder(const QString &campaign, const QString &gameFolder)
{
    // A slash of either kind makes it a path, as do the two dot names. A bare name that matches no
    // campaign of the game falls through and is tried as a folder under the current one.
    const bool bareName = !campaign.contains(QLatin1Char('/')) && !campaign.contains(QLatin1Char('\\'))
        && campaign != QLatin1String(".") && campaign != QLatin1String("..");
    if (bareName) {
        const QString root = gameFolder + GamePaths::CampaignsRoot;
        for (const QString &name : listSubfolders(root)) {
            if (name.compare(campaign, Qt::CaseInsensitive) == 0)
                return root + name;
        }
    }
    // cleanPath also drops a trailing slash. Callers append BriefingRoom to the result and
    // historyGameFolder looks for a slash after the campaign's name, so Alpha/ and Alpha must come
    // out the same.
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(campaign)).absoluteFilePath());
}

// Relative to the current folder when the file lies under it, as compilers and linters print paths.
QString shownPath(const QString &path)
{
    QString current = QDir::currentPath();
    // With the slash, a current folder /work/game does not match /work/game2/a.lua and cut it in
    // the middle of a name.
    if (!current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return QDir::toNativeSeparators(path.startsWith(current) ? path.mid(current.size()) : path);
}

// A finding with the path to print for it. The pointer goes into the report's list, so the report
// must stay alive and unchanged while these are in use.
struct ShownFinding
{
    const CampaignFinding *finding;
    QString file;
};

QList<ShownFinding> shownFindings(const CampaignReport &report, const QString &briefingRoom)
{
    QHash<QString, int> order;
    for (int i = 0; i < report.missions.size(); ++i)
        order.insert(report.missions[i].name, i);
    QList<ShownFinding> shown;
    for (const CampaignFinding &finding : report.findings) {
        // A finding of the whole campaign names its BriefingRoom folder.
        shown.append({&finding, shownPath(finding.mission.isEmpty() ? briefingRoom
                                                                    : briefingRoom + QLatin1Char('/') + finding.mission
                                                                          + QLatin1Char('/') + GamePaths::MissionFile)});
    }
    // Ordered by the mission's place in the report, then by line. A name missing from the table
    // gets -1, which puts whole-campaign findings first: with A at 0 and B at 1, findings (B, 3),
    // (A, 9) and a campaign one come out as campaign, A, B. The stable sort keeps the report's
    // order for findings on the same line.
    std::stable_sort(shown.begin(), shown.end(), [&order](const ShownFinding &a, const ShownFinding &b) {
        return std::pair(order.value(a.finding->mission, -1), a.finding->line)
            < std::pair(order.value(b.finding->mission, -1), b.finding->line);
    });
    return shown;
}

// One line per finding, whatever its text or its folder's name holds: nothing in them can
// start another line or reach the terminal as a command.
QString textReport(const CampaignReport &report, const QList<ShownFinding> &findings)
{
    QString text;
    for (const ShownFinding &shown : findings) {
        const CampaignFinding &finding = *shown.finding;
        text += inertLine(shown.file) + QLatin1Char(':');
        if (finding.line > 0)
            text += QString::number(finding.line) + QLatin1Char(':');
        text += QLatin1Char(' ') + (isErrorFinding(finding.kind) ? CheckCommandTexts::Error : CheckCommandTexts::Warning)
            + QStringLiteral(": ") + inertLine(finding.text) + QLatin1Char('\n');
    }
    return text
        + AppTexts::CheckSummary.arg(report.missions.size()).arg(report.links.size()).arg(report.findings.size())
        + QLatin1Char('\n');
}

// A fix as made, for the lines and the JSON.
struct ShownFix
{
    QString file;
    int line;
    QString change;
};

// Each finding has the same keys, with null for a missing mission or line, so a reader need not
// test for absent ones. Texts are not made inert here, since the JSON writer escapes line breaks
// in strings.
QString jsonReport(const CampaignReport &report, const QList<ShownFinding> &findings, const QString &campaign,
                   const std::optional<QList<ShownFix>> &fixed)
{
    QJsonArray list;
    for (const ShownFinding &shown : findings) {
        const CampaignFinding &finding = *shown.finding;
        list.append(QJsonObject{
            {QStringLiteral("file"), shown.file},
            {QStringLiteral("mission"), finding.mission.isEmpty() ? QJsonValue() : QJsonValue(finding.mission)},
            {QStringLiteral("line"), finding.line > 0 ? QJsonValue(finding.line) : QJsonValue()},
            {QStringLiteral("kind"), isErrorFinding(finding.kind) ? QStringLiteral("error") : QStringLiteral("warning")},
            {QStringLiteral("code"), findingCode(finding.kind)},
            {QStringLiteral("text"), finding.text},
        });
    }
    QJsonObject document{
        {QStringLiteral("campaign"), campaign},
        {QStringLiteral("missions"), report.missions.size()},
        {QStringLiteral("links"), report.links.size()},
        {QStringLiteral("findings"), list},
    };
    // No value leaves the key out, as for a plain check; an empty list gives an empty array,
    // telling that --fix ran but saved no change.
    if (fixed) {
        QJsonArray made;
        for (const ShownFix &fix : *fixed) {
            made.append(QJsonObject{
                {QStringLiteral("file"), fix.file},
                {QStringLiteral("line"), fix.line > 0 ? QJsonValue(fix.line) : QJsonValue()},
                {QStringLiteral("text"), fix.change},
            });
        }
        document.insert(QStringLiteral("fixed"), made);
    }
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

// The game folder whose history keeps the versions of a campaign's scripts: the one the campaign
// lies in, wherever that is, or else the program's own.
QString historyGameFolder(const QString &campaignFolder, const QString &gameFolder)
{
    const QString marker = QLatin1Char('/') + GamePaths::CampaignsRoot;
    // The last match counts, and nothing but the campaign's own name may follow it. With
    // Data/Campaigns/ as the root, /g/Data/Campaigns/A gives /g/ with its slash, while
    // /g/Data/Campaigns/A/B gives gameFolder.
    const qsizetype at = campaignFolder.lastIndexOf(marker, -1, Qt::CaseInsensitive);
    if (at >= 0 && !campaignFolder.mid(at + marker.size()).contains(QLatin1Char('/')))
        return campaignFolder.left(at + 1);
    return gameFolder;
}

// The changes as a unified diff of the file's lines, read in its encoding; each line inert, so the
// terminal gets nothing from the script but text.
QString unifiedDiff(const QString &file, const QByteArray &before, const QByteArray &after)
{
    const TextEncoding encoding = decideEncoding(before);
    const QString shown = inertLine(file);
    QString text = QStringLiteral("--- %1\n+++ %1\n").arg(shown);
    for (const DiffHunk &hunk : diffHunks(before, after)) {
        text += QStringLiteral("@@ -%1,%2 +%3,%4 @@\n")
                    .arg(hunk.beforeStart)
                    .arg(hunk.beforeCount)
                    .arg(hunk.afterStart)
                    .arg(hunk.afterCount);
        for (const DiffLine &line : hunk.lines) {
            QByteArray bytes = line.text;
            // The line end comes off before decoding, CR LF as two bytes, and a plain LF is
            // printed instead. A last line without an end gets a note, so gaining or losing that
            // end shows in the diff.
            const bool ended = bytes.endsWith('\n');
            if (ended)
                bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
            const QChar mark = line.kind == DiffLine::Kind::Same    ? QLatin1Char(' ')
                             : line.kind == DiffLine::Kind::Removed ? QLatin1Char('-')
                                                                    : QLatin1Char('+');
            text += mark + inertLine(decodeText(bytes, encoding), Tabs::Kept) + QLatin1Char('\n');
            if (!ended)
                text += CheckCommandTexts::NoLineEnd + QLatin1Char('\n');
        }
    }
    return text;
}

// The same picture the campaign view draws and exports; says on standard error, as the view's
// status line does, when the missions stand in rows instead of Graphviz's layout, and why.
void writeGraph(const CampaignReport &report, const QString &path, const QString &campaign,
                const GraphPicture &picture)
{
    MissionGraph graph = missionGraph(report);
    // The layout works from the node sizes, so they are set first, and drawing needs the finished
    // layout.
    picture.sizeNodes(graph);
    const LayoutOutcome outcome = layOutMissionGraph(graph);
    const bool svg = QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
    writeFileBytes(path, picture.draw(graph, campaign, svg));
    // Reached after the file is written; a FileError on the way goes to the caller, which prints
    // it and returns CannotRun.
    const QString note = layoutNote(outcome, graph);
    if (!note.isEmpty())
        printError(note);
}

} // namespace

void quietToolkitNotices()
{
    // Static because a lambda must capture nothing to serve as a message handler. Call this
    // function once: a second call would store the lambda itself here, and a critical message
    // would then call it without end.
    static QtMessageHandler toolkitHandler = nullptr;
    toolkitHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            toolkitHandler(type, context, text);
    });
}

// Accepts more than parseOptions does: a bare --format or a lone --dry-run also counts, so the
// user gets a refusal on the console and not a window. A new option of the command has to be added
// in both places.
bool wantsCheckCommand(const QStringList &arguments)
{
    return std::any_of(arguments.cbegin(), arguments.cend(), [](const QString &argument) {
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        return name == QLatin1String("--check") || name == QLatin1String("--format") || name == QLatin1String("--graph")
            || argument == QLatin1String("--fix") || argument == QLatin1String("--dry-run")
            || argument == QLatin1String("--help") || argument == QLatin1String("-h");
    });
}

int runCheckCommand(const QStringList &arguments, const QString &gameFolder, const GraphPicture &picture)
{
    const std::optional<Options> options = parseOptions(arguments);
    if (!options)
        return CannotRun;
    if (options->help) {
        printTo(stdout, CheckCommandTexts::Usage);
        return NoFindings;
    }
    const QString folder = campaignFolder(options->campaign, gameFolder);
    if (!QFileInfo(folder).isDir()) {
        printError(CheckCommandTexts::NoCampaign.arg(QDir::toNativeSeparators(options->campaign)));
        return CannotRun;
    }
    QString briefingRoom = folder + GamePaths::BriefingRoom;
    // Cuts the closing slash, since shownFindings puts its own before the mission's name.
    briefingRoom.chop(1);
    if (!QFileInfo(briefingRoom).isDir()) {
        printError(CheckCommandTexts::NoBriefingRoom.arg(QDir::toNativeSeparators(options->campaign)));
        return CannotRun;
    }

    CampaignReport report;
    std::optional<QList<ShownFix>> fixed;
    bool notFixed = false;
    if (options->fix) {
        const CampaignFixes fixes = fixCampaign(briefingRoom);
        report = fixes.report;
        // A report with a checker error enters neither branch, so no script is written on the
        // strength of a check that failed.
        if (report.checkerError.isEmpty() && options->dryRun) {
            QString diff;
            for (const FixedScript &script : fixes.scripts)
                diff += unifiedDiff(shownPath(script.path), script.before, script.after);
            printTo(stdout, diff);
        } else if (report.checkerError.isEmpty()) {
            const QHash<QString, QString> refused = writeFixedScripts(historyGameFolder(folder, gameFolder), fixes);
            fixed.emplace();
            for (const FixedScript &script : fixes.scripts) {
                const QString file = shownPath(script.path);
                // A refused script's changes stay out of the list, which holds just what reached
                // the disk.
                if (refused.contains(script.mission)) {
                    printError(CheckCommandTexts::NotFixed.arg(inertLine(file), refused.value(script.mission)));
                    notFixed = true;
                    continue;
                }
                for (const auto &[line, change] : script.made)
                    fixed->append({file, line, change});
            }
            // What is left is what the files hold, whichever were written.
            if (notFixed)
                report = checkCampaign(briefingRoom);
            // In JSON mode the fixes go into the document, as extra lines would make standard
            // output invalid JSON.
            if (!options->json) {
                QString lines;
                for (const ShownFix &fix : std::as_const(*fixed)) {
                    lines += inertLine(fix.file) + QLatin1Char(':')
                        + (fix.line > 0 ? QString::number(fix.line) + QLatin1Char(':') : QString()) + QLatin1Char(' ')
                        + CheckCommandTexts::Fixed.arg(inertLine(fix.change)) + QLatin1Char('\n');
                }
                printTo(stdout, lines);
            }
        }
    } else {
        report = checkCampaign(briefingRoom);
    }
    if (!report.checkerError.isEmpty()) {
        printError(report.checkerError);
        return CannotRun;
    }
    // Made once the report has its final value, as assigning to it later would leave the pointers
    // dangling.
    const QList<ShownFinding> findings = shownFindings(report, briefingRoom);
    printTo(stdout, options->json ? jsonReport(report, findings, QDir(folder).dirName(), fixed) : textReport(report, findings));
    if (!options->graph.isEmpty()) {
        // The findings are out by now, so a graph that cannot be saved changes the exit status but
        // does not cost the results.
        try {
            writeGraph(report, QFileInfo(options->graph).absoluteFilePath(), QDir(folder).dirName(), picture);
        } catch (const FileError &error) {
            printError(error.message());
            return CannotRun;
        }
    }
    if (notFixed)
        return CannotRun;
    const bool anyError = std::any_of(findings.cbegin(), findings.cend(),
                                      [](const ShownFinding &shown) { return isErrorFinding(shown.finding->kind); });
    return anyError ? Errors : findings.isEmpty() ? NoFindings : WarningsOnly;
}

// Each script has its own try, so one that fails does not keep the rest from being written. A
// mission missing from the result had its script written.
QHash<QString, QString> writeFixedScripts(const QString &gameFolder, const CampaignFixes &fixes)
{
    QHash<QString, QString> refused;
    for (const FixedScript &script : fixes.scripts) {
        try {
            // The bytes the check read are the ones the fixes fit: a file that holds others by now
            // is left as it is.
            const ScriptWrite write =
                replaceScript(fileHistory(), gameFolder, script.path, script.before, script.after, VersionCause::Fix);
            if (!write.written) {
                refused.insert(script.mission, write.found ? CheckCommandTexts::ChangedDuringFix
                                                           : CheckCommandTexts::GoneDuringFix);
            } else if (write.keeping == FileHistory::Keeping::Failed) {
                // The script is written even so; what failed is keeping a version in the history.
                // That makes it a message and not a refusal, and the exit status does not change.
                printError(EditorTexts::VersionNotKept.arg(inertLine(shownPath(script.path)), inertLine(write.versionFailure)));
            }
        } catch (const FileError &error) {
            refused.insert(script.mission, inertLine(error.message()));
        }
    }
    return refused;
}
