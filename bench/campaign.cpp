// The campaign: searching it, checking every mission, and its graph.
#include "benchcommon.h"

#include "app/missiongraphview.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/dotlayout.h"
#include "campaigns/fieldcheck.h"
#include "campaigns/missiongraph.h"
#include "common/folders.h"
#include "common/textfile.h"
#include "lua/sandbox.h"
#include "lua/scriptchecker.h"
#include "search/campaignsearch.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <vector>

#include <graphviz/gvc.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

int addNothing(lua_State *)
{
    return 0;
}

// The same nodes and arrows in bare Graphviz terms: the least a layout needs.
void bareLayout(const MissionGraph &sized)
{
    GVC_t *context = gvContext();
    Agraph_t *graph = agopen(const_cast<char *>("g"), Agdirected, nullptr);
    agattr(graph, AGNODE, const_cast<char *>("shape"), const_cast<char *>("box"));
    agattr(graph, AGNODE, const_cast<char *>("fixedsize"), const_cast<char *>("true"));
    for (const auto &[name, value] : dotGraphSettings(sized))
        agsafeset(graph, const_cast<char *>(name.constData()), const_cast<char *>(value.constData()), const_cast<char *>(""));
    std::vector<Agnode_t *> nodes;
    for (const MissionGraph::Node &node : sized.nodes) {
        Agnode_t *n = agnode(graph, node.name.toUtf8().data(), 1);
        agsafeset(n, const_cast<char *>("width"), QByteArray::number(node.size.width() / 72).data(), const_cast<char *>(""));
        agsafeset(n, const_cast<char *>("height"), QByteArray::number(node.size.height() / 72).data(), const_cast<char *>(""));
        nodes.push_back(n);
    }
    for (const MissionGraph::Arrow &arrow : sized.arrows)
        agedge(graph, nodes[size_t(arrow.from)], nodes[size_t(arrow.to)], nullptr, 1);
    gvLayout(context, graph, "dot");
    gvFreeLayout(context, graph);
    agclose(graph);
    gvFreeContext(context);
}

} // namespace

void campaignRows(BenchContext &context)
{
    {
        const QString searched = context.dir + "/search/";
        QStringList missions;
        const QByteArray small = largeScript(20 * 1024);
        for (int n = 0; n < kMissions; ++n) {
            missions << QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            QDir().mkpath(searched + "BriefingRoom/" + missions.last());
            writeRaw(searched + "BriefingRoom/" + missions.last() + "/Mission.lua", small);
        }
        const QList<CampaignFile> files = campaignSearchFiles(searched.chopped(1), missions);
        const TextSearch search("komentarz", {});
        qsizetype found = 0;
        const double ours = medianMs(5, [] {}, [&] {
            QFuture<QList<SearchHit>> future = startCampaignSearch(files, search);
            future.waitForFinished();
            for (const QList<SearchHit> &hits : future.results())
                found += hits.size();
        });
        const double base = medianMs(5, [] {}, [&] {
            for (const CampaignFile &file : files) {
                if (!fileExists(file.path))
                    continue;
                const QByteArray bytes = readFileBytes(file.path);
                for (qsizetype at = bytes.indexOf("komentarz"); at >= 0; at = bytes.indexOf("komentarz", at + 9))
                    ++found;
            }
        });
        row("find in 255 missions", ours, base);
        require(found > 0, "find in the campaign");
    }

    const QString checked = context.dir + "/checked/BriefingRoom";
    for (int n = 0; n < kMissions; ++n) {
        MissionWizardValues values = fullValues();
        values.ZadanieA = n + 1 < kMissions ? n + 1 : 0;
        values.ZadanieB = n + 9 < kMissions ? n + 9 : 0;
        values.GroupBox5Enabled = values.ZadanieA > 0 && values.ZadanieB > 0;
        values.ZadanieA2 = values.ZadanieA;
        values.EndCampaign = values.ZadanieA == 0;
        const QString folder = checked + QStringLiteral("/M%1").arg(n, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        writeRaw(folder + "/Mission.lua", MissionScriptBytes(values));
    }
    CampaignReport report;
    {
        const double ours = medianMs(5, [] {}, [&] { report = checkCampaign(checked); });
        int added = 0;
        const double base = medianMs(5, [] {}, [&] {
            lua_State *L = luaL_newstate();
            luaL_openlibs(L);
            lua_register(L, "AIM_AddMission", addNothing);
            for (const QString &name : listSubfolders(checked)) {
                const QByteArray bytes = readFileBytes(checked + "/" + name + "/Mission.lua");
                luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "=Mission.lua");
                lua_pcall(L, 0, 0, 0);
                lua_getglobal(L, "LoadMission");
                lua_pushinteger(L, name.mid(1).toInt());
                added += lua_pcall(L, 1, 0, 0) == 0;
            }
            lua_close(L);
        });
        row("check 255 missions", ours, base);
        require(report.findings.isEmpty() && added > 0, "check the campaign");
    }
    {
        // The worst shape measured: each mission leads to the next and back to the half of its
        // number, some to themselves. The baseline is the same Graphviz call in this process,
        // without the layout process around it.
        MissionGraph graph = missionGraph(report);
        graph.arrows.clear();
        auto link = [&graph](int from, int to, int which) {
            MissionGraph::Arrow arrow;
            arrow.from = from;
            arrow.to = to;
            arrow.which = which;
            graph.arrows.append(arrow);
        };
        for (int n = 0; n < kMissions; ++n) {
            if (n + 1 < kMissions)
                link(n, n + 1, 1);
            if (n > 0)
                link(n, n / 2, 2);
            if (n % 7 == 3)
                link(n, n, 3);
        }
        MissionGraphView::sizeNodes(graph);
        bool laidOut = true;
        const auto [ours, base] = medianInTurns(
            5, [] {}, [&] { laidOut = layOutMissionGraph(graph) == LayoutOutcome::Graphviz && laidOut; },
            [&] { bareLayout(graph); });
        row("lay out 255 missions", ours, base);
        require(laidOut, "lay out the graph with Graphviz");

        MissionGraphView view;
        view.resize(900, 600);
        view.show();
        const double drawn = medianMs(5, [] {}, [&] {
            view.drawGraph(graph);
            view.viewport()->grab();
        });
        QGraphicsView bareView;
        bareView.resize(900, 600);
        bareView.show();
        const double bareDrawn = medianMs(5, [] {}, [&] {
            auto *scene = new QGraphicsScene(&bareView);
            for (const MissionGraph::Node &node : std::as_const(graph.nodes)) {
                scene->addRect(QRectF(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size));
                scene->addSimpleText(node.name)->setPos(node.center);
            }
            for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows))
                scene->addLine(QLineF(arrow.path.first(), arrow.tip));
            delete bareView.scene();
            bareView.setScene(scene);
            bareView.fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
            bareView.viewport()->grab();
        });
        row("draw 255 missions", drawn, bareDrawn);
    }
    {
        // The whole campaign check (every script run, its fields and names checked, the links
        // followed) against the plain run of the same 255 scripts in the sandbox.
        const QString room = context.dir + "/checked/BriefingRoom/";
        QList<QByteArray> scripts;
        for (int n = 0; n < kMissions; ++n) {
            MissionWizardValues values = fullValues();
            values.ZadanieA2 = n + 1 < kMissions ? n + 1 : -1;
            scripts.append(MissionScriptBytes(values));
            const QString folder = room + QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            writeRaw(folder + "/Mission.lua", scripts.last());
        }
        qsizetype found = 0;
        const double ours = medianMs(5, [] {}, [&] { found += checkCampaign(room).findings.size(); });
        const double base = medianMs(5, [] {}, [&] {
            for (int n = 0; n < kMissions; ++n)
                found += runInSandbox(scripts[n], n).missions.size();
        });
        row("check vs sandbox runs", ours, base);
        // The same 255 runs through the checker process against the same sandbox in this process, in turns.
        const auto [checker, inProcess] = medianInTurns(
            5, [] {},
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += runMissionScript(scripts[n], n, CheckerRole::Batch).missions.size();
            },
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += runInSandbox(scripts[n], n).missions.size();
            });
        row("255 runs, checker", checker, inProcess);
        // The live check of one mission: run in the interactive checker and check its fields,
        // against the run in this process and the same field check.
        const QByteArray one = scripts[3];
        const auto [live, liveBase] = medianInTurns(
            21, [] {}, [&] { found += checkMissionScriptFields(one, 3).size() + 1; },
            [&] { found += checkMissionFields(one, runInSandbox(one, 3)).size() + 1; });
        row("live check, checker", live, liveBase);
        // The field check alone: each run and its fields and names, against the run.
        const double fields = medianMs(5, [] {}, [&] {
            for (int n = 0; n < kMissions; ++n)
                found += checkMissionScriptFields(scripts[n], n).size() + 1;
        });
        row("run + field check", fields, checker);
        require(found > 0, "the checker runs");
    }
}
