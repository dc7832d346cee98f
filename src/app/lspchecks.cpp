/*
 * Checks one script on background threads in three lanes: syntax, fields, and a run of the
 * campaign. An edit starts the syntax check at once and restarts a pause, after which the other
 * two start. A lane runs one job at a time and keeps at most one waiting. Each new text raises
 * m_generation, and a result is shown only if its job was started for the current generation. Jobs
 * work on copies of the script and names, while the lanes change only in this object's own
 * methods.
 */
#include "app/lspchecks.h"

#include "app/lsptext.h"
#include "campaigns/fieldcheck.h"
#include "common/backgroundwork.h"
#include "common/missionfiles.h"
#include "editor/editortexts.h"
#include "editor/livecheck.h"
#include "lua/luaengine.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>

namespace {

using K = CampaignFinding::Kind;

// What the campaign check adds to the checks of the script itself: what it finds only by
// running the mission and looking at the others.
constexpr K kCampaignKinds[] = {K::RuntimeError, K::NoLoadMission, K::NotAdded, K::MissingNext, K::Unreachable};

// UnknownField leaves the switch for the final return; with no default, a compiler can warn of a
// kind added later.
K campaignKind(FieldFinding::Kind kind)
{
    switch (kind) {
    case FieldFinding::Kind::UnknownField:
        break;
    case FieldFinding::Kind::BadValue:
        return K::BadValue;
    case FieldFinding::Kind::UndefinedName:
        return K::UndefinedName;
    case FieldFinding::Kind::UnusedName:
        return K::UnusedName;
    }
    return K::UnknownField;
}

void giveBackMemory()
{
// The sanitizers' allocator leaves glibc's heap unset, whose lazy setup races in malloc_trim.
#if defined(__GLIBC__) && !defined(GRIMWAKE_SANITIZE)
    // A large script's compile leaves its megabytes in the worker's heap otherwise.
    malloc_trim(0);
#endif
}

} // namespace

LspDocumentChecks::LspDocumentChecks(const CampaignScript &script, QObject *parent)
    : QObject(parent), m_script(script)
{
    m_pause.setSingleShot(true);
    // The pause is the window's to the millisecond: the checks after it are timed from its end.
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(LiveCheckDelayMs);
    connect(&m_pause, &QTimer::timeout, this, &LspDocumentChecks::checkAfterPause);
    for (Lane *lane : {&m_syntax, &m_fields, &m_campaign})
        connect(&lane->watcher, &QFutureWatcherBase::finished, this, [this, lane] { finished(*lane); });
}

void LspDocumentChecks::changed(const QByteArray &script, const LineShift &shift)
{
    for (Lane *lane : {&m_syntax, &m_fields, &m_campaign}) {
        QList<LspFinding> moved;
        for (LspFinding finding : std::as_const(lane->shown)) {
            if (finding.line > 0) {
                const std::optional<int> line = shift.map(finding.line - 1);
                if (!line)
                    continue;
                finding.line = *line + 1;
            }
            moved.append(finding);
        }
        lane->shown = moved;
    }
    checkSyntax(script);
    m_pause.start();
}

void LspDocumentChecks::checkNow(const QByteArray &script)
{
    checkSyntax(script);
    // Stopped so that a pause still running from an earlier edit doesn't check the same text a
    // second time.
    m_pause.stop();
    checkAfterPause();
}

void LspDocumentChecks::checkSyntax(const QByteArray &script)
{
    m_bytes = script;
    // From here on, results of jobs started for earlier texts no longer count, in all three lanes.
    ++m_generation;
    run(m_syntax, [script] {
        Outcome outcome;
        if (const std::optional<LuaError> error = checkLuaSyntax(script))
            outcome.findings.append({K::SyntaxError, error->line > 0 ? error->line : 1,
                                     EditorTexts::SyntaxErrorNote.arg(error->message), {}, script});
        giveBackMemory();
        return outcome;
    });
}

void LspDocumentChecks::checkAfterPause()
{
    // Missions.lua is no mission: only its syntax is checked, as in its editor.
    if (m_script.mission.isEmpty())
        return;
    const QByteArray script = m_bytes;
    // Once the field checker has reported itself unavailable it is not started again; the campaign
    // check goes on without it.
    if (!m_checkerOff) {
        // The mission number is worked out here, before the job starts, so the worker never
        // touches this object's members. A negative number becomes 0.
        run(m_fields, [script, number = std::max(0, missionNumberOfFolder(m_script.mission))] {
            Outcome outcome;
            // A script that does not parse gives the game nothing: no field of it is checked.
            if (!checkLuaSyntax(script)) {
                for (const FieldFinding &finding : checkMissionScriptFields(script, number, &outcome.unavailable))
                    outcome.findings.append({campaignKind(finding.kind), finding.line, finding.text, finding.fixes, script});
            }
            giveBackMemory();
            return outcome;
        });
    }
    run(m_campaign, [script, briefingRoom = m_script.briefingRoom, mission = m_script.mission] {
        Outcome outcome;
        const CampaignReport report = checkCampaign(briefingRoom, mission, script);
        for (const CampaignFinding &finding : report.findings) {
            // Findings about other missions are left out, and so are kinds the first two lanes
            // report: a BadValue found here too would be listed twice.
            if (finding.mission == mission && std::find(std::begin(kCampaignKinds), std::end(kCampaignKinds), finding.kind)
                                                   != std::end(kCampaignKinds))
                outcome.findings.append({finding.kind, finding.line, finding.text, finding.fixes, script});
        }
        return outcome;
    });
}

// Starts the work, or lets it wait while the lane is busy. Newer work replaces what was waiting:
// if texts 2 and 3 come while 1 is being checked, 2 is skipped and 3 runs next.
void LspDocumentChecks::run(Lane &lane, std::function<Outcome()> work)
{
    if (lane.running) {
        lane.waiting = std::move(work);
        lane.waitingGeneration = m_generation;
        return;
    }
    lane.running = true;
    lane.runningGeneration = m_generation;
    lane.watcher.setFuture(runInBackground(std::move(work)));
}

void LspDocumentChecks::finished(Lane &lane)
{
    lane.running = false;
    const Outcome outcome = lane.watcher.future().takeResult();
    // Reported once, even if a job already waiting in the lane finds the checker unavailable
    // again.
    if (!outcome.unavailable.isEmpty() && !m_checkerOff) {
        m_checkerOff = true;
        emit checkerUnavailable(outcome.unavailable);
    }
    // A result for an older text is dropped, as its line numbers may no longer fit; the moved
    // findings stay until the current text's result comes.
    if (lane.runningGeneration == m_generation) {
        lane.shown = outcome.findings;
        emit findingsChanged();
    }
    if (lane.waiting) {
        std::function<Outcome()> work = std::move(lane.waiting);
        // A moved-from std::function may still hold something, so it is emptied explicitly;
        // otherwise the same job could be started again.
        lane.waiting = nullptr;
        lane.running = true;
        // The generation noted when the work was queued, not the current one: the text may have
        // changed while it waited.
        lane.runningGeneration = lane.waitingGeneration;
        lane.watcher.setFuture(runInBackground(std::move(work)));
    }
}

QList<LspFinding> LspDocumentChecks::findings() const
{
    QList<LspFinding> all = m_syntax.shown + m_fields.shown + m_campaign.shown;
    // The stable sort keeps findings on the same line in the order syntax, fields, campaign.
    std::stable_sort(all.begin(), all.end(), [](const LspFinding &a, const LspFinding &b) { return a.line < b.line; });
    return all;
}
