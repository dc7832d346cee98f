// The campaign: searching it, checking every mission, and its graph.
#include "benchcommon.h"

#include "app/campaignsearchpanel.h"
#include "app/campaignview.h"
#include "app/mainwindow.h"
#include "app/missiongraphscene.h"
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainterPath>
#include <QThread>

#include <algorithm>

#include <vector>

#include <graphviz/gvc.h>


namespace {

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

// Each line decoded on its own and every match of the word in it made into the result line the
// search lists: the least a search that shows its lines does.
struct BareHit
{
    int line;
    qsizetype start;
    QString text;
};

qsizetype bareSearch(const QList<CampaignFile> &files, const QString &word)
{
    qsizetype found = 0;
    for (const CampaignFile &file : files) {
        if (!fileExists(file.path))
            continue;
        const QByteArray bytes = readFileBytes(file.path);
        QList<BareHit> hits;
        int line = 0;
        for (qsizetype from = 0; from < bytes.size(); ++line) {
            qsizetype end = from;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                ++end;
            const QString text = QString::fromUtf8(bytes.constData() + from, end - from);
            for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive)) {
                const qsizetype left = std::max<qsizetype>(0, at - 80);
                hits.append({line, at, text.mid(left, at + word.size() + 80 - left)});
            }
            from = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        }
        found += hits.size();
    }
    return found;
}

// The same splines, arrowheads, labels, boxes, names and marks as plain scene items.
void bareDraw(QGraphicsView &view, const MissionGraph &graph)
{
    auto *scene = new QGraphicsScene(&view);
    for (const MissionGraph::Arrow &arrow : graph.arrows) {
        if (arrow.path.size() < 4)
            continue;
        QPainterPath path(arrow.path.first());
        for (int i = 1; i + 2 < arrow.path.size(); i += 3)
            path.cubicTo(arrow.path[i], arrow.path[i + 1], arrow.path[i + 2]);
        scene->addPath(path);
        QLineF line(arrow.tip, arrow.path.last());
        line.setLength(10);
        QLineF left = line, right = line;
        left.setAngle(line.angle() + 22);
        right.setAngle(line.angle() - 22);
        scene->addPolygon(QPolygonF{arrow.tip, left.p2(), right.p2()}, QPen(), QBrush(Qt::black));
        scene->addSimpleText(nextMissionField(arrow.which))->setPos(arrow.labelAt);
    }
    for (const MissionGraph::Node &node : graph.nodes) {
        const QRectF box(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size);
        scene->addRect(box);
        scene->addSimpleText(node.label.value(0))->setPos(box.topLeft());
        scene->addSimpleText(node.label.value(1))->setPos(box.center());
        if (node.mark != MissionGraph::Node::Mark::None) {
            scene->addEllipse(QRectF(box.right() - 9, box.top() - 9, 18, 18));
            scene->addSimpleText(QStringLiteral("!"))->setPos(box.topRight());
        }
    }
    delete view.scene();
    view.setScene(scene);
    view.fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
    view.viewport()->grab();
}

QString missionName(int n)
{
    return QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A campaign of count missions, each leading to three others picked by a fixed sequence: a large
// campaign of a modder, or a generated one.
void writeLinkedCampaign(const QString &briefingRoom, int count)
{
    quint32 seed = 12345;
    const auto pick = [&seed, count] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(count));
    };
    for (int n = 0; n < count; ++n) {
        QByteArray script = "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n\tNewMission.Typ = "
                          + QByteArray::number(1 + n % 12) + "\r\n";
        for (int which = 1; which <= 3; ++which) {
            script += "\tNewMission.NextMission" + (which > 1 ? QByteArray::number(which) : QByteArray()) + " = "
                    + QByteArray::number(pick()) + "\r\n";
        }
        QDir().mkpath(briefingRoom + missionName(n));
        writeRaw(briefingRoom + missionName(n) + "/Mission.lua", script + "\tAIM_AddMission(NewMission)\r\nend\r\n");
    }
}

// The same graph in Graphviz's own language with the labels our boxes show and nothing else: what
// a modder would hand to dot, with its default settings.
QByteArray dotSource(const MissionGraph &graph)
{
    QByteArray source = "digraph missions {\nnode [shape=box]\n";
    for (int i = 0; i < graph.nodes.size(); ++i)
        source += "n" + QByteArray::number(i) + " [label=\"" + graphvizLabel(graph.nodes[i].label).replace('"', "\\\"") + "\"]\n";
    for (const MissionGraph::Arrow &arrow : graph.arrows)
        source += "n" + QByteArray::number(arrow.from) + " -> n" + QByteArray::number(arrow.to) + "\n";
    return source + "}\n";
}

} // namespace

void campaignRows(BenchContext &context)
{
    {
        const QString searched = context.dir + "/search/";
        QStringList missions;
        QStringList paths;
        const QByteArray small = largeScript(20 * 1024);
        for (int n = 0; n < kMissions; ++n) {
            missions << missionName(n);
            QDir().mkpath(searched + "BriefingRoom/" + missions.last());
            paths << searched + "BriefingRoom/" + missions.last() + "/Mission.lua";
            writeRaw(paths.last(), small);
        }
        const QList<CampaignFile> files = campaignSearchFiles(searched.chopped(1), missions);
        const TextSearch search("komentarz", {});
        qsizetype found = 0;
        qsizetype bareFound = 0;
        auto ours = [&] {
            QFuture<QList<SearchHit>> future = startCampaignSearch(files, search);
            future.waitForFinished();
            for (const QList<SearchHit> &hits : future.results())
                found += hits.size();
        };
        row("find in 255 missions", inTurns(7, [] {}, ours, [&] { bareFound += bareSearch(files, "komentarz"); }));
        require(found > 0 && found == bareFound, "find in the campaign");

        // ripgrep over the same files and word, its lines written to a file: ours in wall and CPU time
        // (its worker and this thread) against ripgrep's. Memory: the panel's search, which stops once
        // its list is full, what it adds at its peak against ripgrep's whole peak.
        const QString rg = installedProgram(QStringLiteral("rg"));
        if (rg.isEmpty()) {
            remark("find, rg: ripgrep is not installed (scripts/bench installs it)");
        } else {
            const QStringList arguments = QStringList{"-i", "--vimgrep", "komentarz"} + paths;
            const QString output = context.dir + "/rg.txt";
            std::vector<double> oursCpu, rgCpu, oursWall, rgWall, oursPeak, rgPeak;
            for (int i = 0; i < 7; ++i) {
                const double cpuBefore = cpuMs();
                QElapsedTimer timer;
                timer.start();
                ours();
                oursWall.push_back(double(timer.nsecsElapsed()) / 1e6);
                oursCpu.push_back(cpuMs() - cpuBefore);

                const PeerRun run = runPeer(rg, arguments, output);
                require(run.wallMs >= 0, "ripgrep");
                rgWall.push_back(run.wallMs);
                rgCpu.push_back(run.cpuMs);
                rgPeak.push_back(run.peakMiB);

                const double before = heapMiB();
                double peak = before;
                QFuture<QList<SearchHit>> future = startCampaignSearch(files, search, CampaignSearchPanel::MaxResults + 1);
                while (!future.isFinished()) {
                    peak = std::max(peak, heapMiB());
                    QThread::usleep(500);
                }
                const QList<QList<SearchHit>> results = future.results();
                oursPeak.push_back(std::max(peak, heapMiB()) - before);
            }
            row("find, rg -i --vimgrep", timingsOf(oursWall), timingsOf(rgWall));
            row("find, rg, CPU", timingsOf(oursCpu), timingsOf(rgCpu));
            row("find, rg, peak MiB", timingsOf(oursPeak), timingsOf(rgPeak));
        }

        // One 200 KB line holding the word every 50 bytes: linear in the line's length, or not.
        const QString longPath = context.dir + "/long/BriefingRoom/M00/Mission.lua";
        QDir().mkpath(QFileInfo(longPath).path());
        QByteArray longLine;
        while (longLine.size() < 200 * 1024)
            longLine += "x = 'komentarz' .. 'abcdefghijklmnopqrstuvwxyz', ";
        writeRaw(longPath, longLine + "\r\n");
        const QList<CampaignFile> longFiles = campaignSearchFiles(context.dir + "/long", {"M00"});
        found = bareFound = 0;
        row("find in a 200 KB line", inTurns(
            5, [] {},
            [&] {
                QFuture<QList<SearchHit>> future = startCampaignSearch(longFiles, search);
                future.waitForFinished();
                for (const QList<SearchHit> &hits : future.results())
                    found += hits.size();
            },
            [&] { bareFound += bareSearch(longFiles, "komentarz"); }));
        require(found > 0 && found == bareFound, "find in a long line");
    }

    const QString checked = context.dir + "/checked/BriefingRoom";
    QList<QByteArray> linked;
    QStringList checkedPaths;
    for (int n = 0; n < kMissions; ++n) {
        MissionWizardValues values = fullValues();
        values.ZadanieA = n + 1 < kMissions ? n + 1 : 0;
        values.ZadanieB = n + 9 < kMissions ? n + 9 : 0;
        values.GroupBox5Enabled = values.ZadanieA > 0 && values.ZadanieB > 0;
        values.ZadanieA2 = values.ZadanieA;
        values.EndCampaign = values.ZadanieA == 0;
        const QString folder = checked + "/" + missionName(n);
        QDir().mkpath(folder);
        linked.append(missionScriptBytes(values));
        checkedPaths << folder + "/Mission.lua";
        writeRaw(checkedPaths.last(), linked.last());
    }
    CampaignReport report;
    {
        // The floor: the same runs of the same scripts, each read from its file into a fresh bare state.
        // The previous report is let go before each run: freeing it is no part of a check. A check
        // takes some 30 ms and needs both processors, so where the system puts its two processes
        // moves single runs: more turns than elsewhere keep the median steady.
        constexpr int kCheckTurns = 15;
        qsizetype walked = 0;
        row("check 255 missions", inTurns(
            kCheckTurns, [&] { report = {}; }, [&] { report = checkCampaign(checked); },
            [&] {
                for (const QString &path : std::as_const(checkedPaths))
                    walked += bareLoadMission(readFileBytes(path), int(walked % kMissions));
            }));
        require(report.findings.isEmpty() && walked > 0, "check the campaign");

        const QString luac = installedProgram(QStringLiteral("luac5.1"));
        if (luac.isEmpty()) {
            remark("check, luac5.1 -p: lua5.1 is not installed (scripts/bench installs it)");
        } else {
            const QString output = context.dir + "/luac.txt";
            const auto times = measuredInTurns(
                kCheckTurns,
                [&] {
                    report = {};
                    QElapsedTimer timer;
                    timer.start();
                    report = checkCampaign(checked);
                    return double(timer.nsecsElapsed()) / 1e6;
                },
                [&] { return runPeer(luac, QStringList{"-p"} + checkedPaths, output).wallMs; });
            require(times.has_value(), "luac5.1 -p");
            row("check, luac5.1 -p", *times);
        }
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
        MissionGraphScene::sizeNodes(graph);
        bool laidOut = true;
        row("lay out 255 missions",
            inTurns(5, [] {}, [&] { laidOut = layOutMissionGraph(graph) == LayoutOutcome::Graphviz && laidOut; },
                    [&] { bareLayout(graph); }));
        require(laidOut, "lay out the graph with Graphviz");

        MissionGraphView view;
        view.resize(900, 600);
        view.show();
        QGraphicsView bareView;
        bareView.resize(900, 600);
        bareView.show();
        row("draw 255 missions", inTurns(
            5, [] {},
            [&] {
                view.drawGraph(graph);
                view.viewport()->grab();
            },
            [&] { bareDraw(bareView, graph); }));
    }
    {
        // The graph of a large campaign as a user waits for it on the command line (every script
        // checked, the layout, the SVG written), all our processes, against Graphviz's dot with its
        // default settings laying out the same graph into SVG, each a whole process, in turns. Dot
        // takes many minutes and gigabytes on such graphs: it is stopped after half a minute or 2 GiB.
        constexpr double kDotCapMs = 30000;
        constexpr double kDotCapMiB = 2048;
        const QString dot = installedProgram(QStringLiteral("dot"));
        for (const int count : {1000, 5000}) {
            const QString campaign = context.game + "Data/Campaigns/Linked" + QString::number(count);
            writeLinkedCampaign(campaign + "/BriefingRoom/", count);
            MissionGraph graph = missionGraph(checkCampaign(campaign + "/BriefingRoom"));
            MissionGraphScene::sizeNodes(graph);
            const QString source = campaign + ".dot";
            writeRaw(source, dotSource(graph));
            if (dot.isEmpty()) {
                remark("graph, dot: Graphviz's dot is not installed (scripts/bench installs it)");
                break;
            }
            std::vector<double> oursWall, dotWall, oursPeak, dotPeak;
            bool dotStopped = false;
            for (int turn = 0; turn < 3; ++turn) {
                const TreeRun ours = runProcessTree(QStringLiteral(GRIMWAKE_EDITOR),
                                                    {"--check", campaign, "--graph=" + campaign + ".svg"},
                                                    campaign + ".out", kDotCapMs, kDotCapMiB);
                require(ours.wallMs >= 0 && !ours.stopped && QFileInfo(campaign + ".svg").size() > 0, "the graph on the command line");
                oursWall.push_back(ours.wallMs);
                oursPeak.push_back(ours.peakMiB);
                const TreeRun peer = runProcessTree(dot, {"-Tsvg", source}, campaign + ".dot.svg", kDotCapMs, kDotCapMiB);
                require(peer.wallMs >= 0, "dot");
                dotStopped = dotStopped || peer.stopped;
                dotWall.push_back(peer.wallMs);
                dotPeak.push_back(peer.peakMiB);
            }
            const QByteArray name = "graph " + QByteArray(count == 1000 ? "1,000" : "5,000");
            row((name + " vs dot").constData(), timingsOf(oursWall), timingsOf(dotWall));
            row((name + ", peak MiB").constData(), timingsOf(oursPeak), timingsOf(dotPeak));
            if (dotStopped) {
                const QByteArray why = name + ": dot had drawn nothing when stopped (after " + QByteArray::number(kDotCapMs / 1000)
                                     + " s or at " + QByteArray::number(kDotCapMiB) + " MiB); its time and peak are as far as it got";
                remark(why.constData());
            }
            if (count != 5000)
                continue;
            // The same campaign in the window: from "Sprawdź" to the graph drawn, against the
            // check alone, which the view cannot do without.
            context.form->OpenCampaign(QStringLiteral("Linked5000"));
            CampaignView *view = nullptr;
            bool drawn = false;
            row("view of 5,000 missions", inTurns(
                3, [] {},
                [&] {
                    // The first opens the view, which starts its check.
                    if (view)
                        view->check();
                    else
                        view = &showCampaignCheck(*context.form);
                    // The check's end comes through the event loop, never before it runs.
                    QEventLoop loop;
                    QObject::connect(view, &CampaignView::checked, &loop, &QEventLoop::quit);
                    if (view->checking())
                        loop.exec();
                    drawn = !view->GraphView->viewport()->grab().isNull() && view->GraphView->graph().nodes.size() == count;
                },
                [&] { checkCampaign(campaign + "/BriefingRoom"); }));
            require(drawn, "the view of 5,000 missions");
            delete view;
            context.form->OpenCampaign(QStringLiteral("Duza"));
        }
    }
    {
        // The whole campaign check (every script run, its fields and names checked, the links
        // followed) against the plain run of the same 255 scripts in the sandbox.
        const QString room = context.dir + "/checked/BriefingRoom/";
        QList<QByteArray> scripts;
        for (int n = 0; n < kMissions; ++n) {
            MissionWizardValues values = fullValues();
            values.ZadanieA2 = n + 1 < kMissions ? n + 1 : -1;
            scripts.append(missionScriptBytes(values));
            writeRaw(room + missionName(n) + "/Mission.lua", scripts.last());
        }
        qsizetype found = 0;
        auto sandboxRuns = [&] {
            for (int n = 0; n < kMissions; ++n)
                found += runInSandbox(scripts[n], n).missions.size();
        };
        CampaignReport roomReport;
        row("check vs sandbox runs", inTurns(
            5, [&] { roomReport = {}; },
            [&] {
                roomReport = checkCampaign(room);
                found += roomReport.findings.size();
            },
            sandboxRuns));
        // The same 255 runs through the checker process against the same sandbox in this process.
        row("255 runs, checker", inTurns(
            5, [] {},
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += runMissionScript(scripts[n], n, CheckerRole::Batch).missions.size();
            },
            sandboxRuns));
        // The live check of one mission: run in the interactive checker and check its fields,
        // against the run in this process and the same field check.
        const QByteArray one = scripts[3];
        row("live check, checker", inTurns(
            21, [] {}, [&] { found += checkMissionScriptFields(one, 3).size() + 1; },
            [&] { found += checkMissionFields(one, runInSandbox(one, 3)).size() + 1; }));
        // The seccomp filter's cost: the same checks through the shipped checker and through the
        // same checker built without its filter, each started and warm before its turn.
        auto useChecker = [&](const char *program) {
            return [&, program] {
                stopCheckers();
                setCheckerProgram(QString::fromUtf8(program));
                for (const CheckerRole role : {CheckerRole::Batch, CheckerRole::Interactive})
                    found += runMissionScript(one, 3, role).missions.size();
            };
        };
        CampaignReport filtered;
        CampaignReport unfiltered;
        row("filter: check 255", inTurns(
            15, useChecker(GRIMWAKE_CHECKER), [&] { filtered = checkCampaign(room); },
            [&] { unfiltered = checkCampaign(room); }, useChecker(GRIMWAKE_UNCONFINED_CHECKER)));
        require(filtered.missions.size() == kMissions && filtered.findings.size() == unfiltered.findings.size(),
                "check with and without the filter");
        // Twenty live checks a turn: one takes about a millisecond.
        auto liveChecks = [&] {
            for (int i = 0; i < 20; ++i)
                found += checkMissionScriptFields(one, 3).size() + 1;
        };
        row("filter: 20 live checks",
            inTurns(15, useChecker(GRIMWAKE_CHECKER), liveChecks, liveChecks, useChecker(GRIMWAKE_UNCONFINED_CHECKER)));
        stopCheckers();
        setCheckerProgram(QStringLiteral(GRIMWAKE_CHECKER));
        // The field check alone: each run and its fields and names, against the run.
        row("run + field check", inTurns(
            5, [] {},
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += checkMissionScriptFields(scripts[n], n).size() + 1;
            },
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += runMissionScript(scripts[n], n, CheckerRole::Interactive).missions.size();
            }));
        require(found > 0, "the checker runs");
    }
}
