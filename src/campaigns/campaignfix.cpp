/*
 * Repeats a cycle of check, pick, apply and check again on texts held in memory. The first check
 * fills the starting texts, and later checks are given the edited ones, so each round's edits are
 * worked out on the text they change. The last report and the texts that differ from the start
 * make up the result.
 */
#include "campaigns/campaignfix.h"

#include "common/gamepaths.h"

#include <QHash>
#include <QSet>

#include <algorithm>

CampaignFixes fixCampaign(const QString &briefingRoom, const std::atomic_bool *cancel)
{
    CampaignFixes result;
    QHash<QString, QByteArray> read;
    result.report = checkCampaignTexts(briefingRoom, {}, &read, cancel);
    if (!result.report.checkerError.isEmpty())
        return result;
    // Every later check runs the texts the first one read, so what is written fits what was checked.
    QHash<QString, QByteArray> texts = read;
    QHash<QString, QList<std::pair<int, QString>>> made;
    // Starts at 1 because the check above counts as the first: with a limit of 8 there are at most
    // 7 rounds.
    for (int round = 1; round < MaxFixRounds; ++round) {
        QHash<QString, QList<ScriptEdit>> edits;
        QHash<QString, QList<std::pair<int, QString>>> madeNow;
        QHash<QString, QSet<int>> linesTaken;
        for (const CampaignFinding &finding : std::as_const(result.report.findings)) {
            if (!texts.contains(finding.mission))
                continue;
            const auto fix = std::find_if(finding.fixes.cbegin(), finding.fixes.cend(), [](const FindingFix &each) {
                return each.automatic && each.kind == FindingFix::Kind::Edit;
            });
            if (fix == finding.fixes.cend())
                continue;
            QSet<int> &taken = linesTaken[finding.mission];
            const bool clash = std::any_of(fix->edits.cbegin(), fix->edits.cend(),
                                           [&taken](const ScriptEdit &edit) { return taken.contains(edit.line); });
            if (clash)
                continue;
            for (const ScriptEdit &edit : fix->edits) {
                taken.insert(edit.line);
                edits[finding.mission].append(edit);
            }
            madeNow[finding.mission].append({finding.line, fix->change});
        }
        if (edits.isEmpty())
            break;
        for (auto it = edits.begin(); it != edits.end(); ++it) {
            FindingFix together;
            together.edits = *it;
            // The edits were gathered in the order of the findings, not of their place in the
            // text.
            std::sort(together.edits.begin(), together.edits.end(),
                      [](const ScriptEdit &a, const ScriptEdit &b) { return a.start < b.start; });
            // Edits of other lines never overlap, and each was worked out on this text.
            const std::optional<QByteArray> after = applyFix(texts[it.key()], together);
            if (!after)
                continue;
            texts[it.key()] = *after;
            // Recorded only once the edits are applied, so a failed round leaves no change listed.
            made[it.key()] += madeNow.value(it.key());
        }
        result.report = checkCampaignTexts(briefingRoom, texts, nullptr, cancel);
        // Returning here leaves the scripts empty, even if earlier rounds changed some texts.
        if (!result.report.checkerError.isEmpty())
            return result;
    }
    for (const CampaignMission &mission : std::as_const(result.report.missions)) {
        const auto text = texts.constFind(mission.name);
        if (text == texts.cend() || *text == read.value(mission.name))
            continue;
        FixedScript script;
        script.mission = mission.name;
        script.path = briefingRoom + QLatin1Char('/') + mission.name + QLatin1Char('/') + GamePaths::MissionFile;
        script.before = read.value(mission.name);
        script.after = *text;
        script.made = made.value(mission.name);
        // Stable, so changes to the same line stay in the order of their rounds.
        std::stable_sort(script.made.begin(), script.made.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        result.scripts.append(script);
    }
    return result;
}
