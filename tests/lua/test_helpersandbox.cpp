#include "campaigns/campaigncheck.h"
#include "campaigns/layoutprotocol.h"
#include "campaigns/missiongraph.h"
#include "common/textfile.h"
#include "lua/helperprocess.h"
#include "lua/checkerprotocol.h"
#include "lua/helpersandbox.h"
#include "lua/scriptchecker.h"
#include "testhelpers.h"
#include "wizard/missionscript.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
QByteArray mission(const QByteArray &body)
{
    return "function LoadMission(MissionID)\n" + body + "\nend\n";
}

QByteArray wizardMission(int next, int next2 = 0)
{
    MissionWizardValues values;
    values.ComboBox1 = 1;
    values.CheckBox3 = true;
    values.ZadanieA2 = next;
    values.ZadanieB3 = next2;
    values.EndCampaign = next == 0 && next2 == 0;
    return missionScriptBytes(values);
}
#endif

#ifndef Q_OS_WIN
// Every helper this test starts from now on gets the library preloaded, with these variables;
// the helpers running before are stopped, and so are those it started when it goes.
class Preloaded
{
public:
    Preloaded(const char *library, const QList<QPair<QByteArray, QByteArray>> &variables = {}) : m_variables(variables)
    {
        stopCheckers();
        qputenv("LD_PRELOAD", library);
        // A sanitizer build's helper would refuse a library loaded ahead of its runtime.
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        for (const auto &[name, value] : m_variables)
            qputenv(name.constData(), value);
    }
    ~Preloaded()
    {
        stopCheckers();
        qunsetenv("LD_PRELOAD");
        for (const auto &[name, value] : m_variables)
            qunsetenv(name.constData());
    }

private:
    QList<QPair<QByteArray, QByteArray>> m_variables;
};

// One line per try of the probe: its name and the error number it met, 0 when it worked.
const QList<QPair<const char *, int>> kRefused = {
    {"open", EPERM},
    {"open for writing", EPERM},
    {"create", EPERM},
    {"creat", EPERM},
    {"fopen", EPERM},
    {"open a folder", EPERM},
    {"stat", EPERM},
    {"access", EPERM},
    {"readlink", EPERM},
    {"rename", EPERM},
    {"unlink", EPERM},
    {"mkdir", EPERM},
    {"link", EPERM},
    {"symlink", EPERM},
    {"chmod", EPERM},
    {"truncate", EPERM},
    {"memfd_create", EPERM},
    {"socket inet", EPERM},
    {"socket unix", EPERM},
    {"socketpair", EPERM},
    {"connect", EPERM},
    {"execve", EPERM},
    {"fork", EPERM},
    {"posix_spawn", EPERM},
    // Its flags lie behind a pointer no filter reads: "not there" sends the C library to clone.
    {"clone3", ENOSYS},
    {"unshare", EPERM},
    {"kill the editor", EPERM},
    {"kill init", EPERM},
    {"kill the group", EPERM},
    {"tgkill the editor", EPERM},
    {"ptrace the editor", EPERM},
    {"ptrace itself", EPERM},
    {"process_vm_readv", EPERM},
    {"prlimit the editor", EPERM},
    {"setpriority the editor", EPERM},
    {"raise the address space", EPERM},
    {"ioctl TIOCSTI", EPERM},
    {"io_uring_setup", EPERM},
};

QStringList refusedLines()
{
    QStringList lines;
    for (const auto &[name, error] : kRefused)
        lines << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(error);
    return lines;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden);
}
#endif

// A layout reply for a graph of one node and one arrow whose path has no point, claiming points.
QByteArray layoutReply(quint32 points)
{
    std::string payload;
    MessageFrame::Writer out(payload);
    for (int i = 0; i < 4; ++i)
        out.real(10);
    out.number(quint32(1));
    out.real(1);
    out.real(2);
    out.number(quint32(1));
    out.number(points);
    for (int i = 0; i < 4; ++i)
        out.real(3);
    return QByteArray(payload.data(), qsizetype(payload.size()));
}

MissionGraph oneLoop()
{
    MissionGraph graph;
    graph.nodes.resize(1);
    graph.nodes[0].size = QSizeF(120, 40);
    graph.arrows.resize(1);
    return graph;
}

// The worst shape of a campaign measured: each mission leads to the next and back to the half of
// its number, some to themselves.
MissionGraph worstShape(int missions)
{
    MissionGraph graph;
    graph.nodes.resize(missions);
    for (MissionGraph::Node &node : graph.nodes)
        node.size = QSizeF(150, 46);
    auto link = [&graph](int from, int to, int which) {
        MissionGraph::Arrow arrow;
        arrow.from = from;
        arrow.to = to;
        arrow.which = which;
        graph.arrows.append(arrow);
    };
    for (int n = 0; n < missions; ++n) {
        if (n + 1 < missions)
            link(n, n + 1, 1);
        if (n > 0)
            link(n, n / 2, 2);
        if (n % 7 == 3)
            link(n, n, 3);
    }
    return graph;
}

// A layout message around the payload: the header of the layout protocol's own.
QByteArray layoutFramed(const QByteArray &payload)
{
    QByteArray message = LayoutProtocol::encodeReply(MissionGraph()).left(4);
    message.resize(LayoutProtocol::HeaderBytes);
    qToBigEndian(quint32(payload.size()), message.data() + 4);
    return message + payload;
}

void writeProgram(const QString &path, const QByteArray &text)
{
    writeRaw(path, text);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

} // namespace

class TestHelperSandbox : public QObject
{
    Q_OBJECT

private slots:
    // From inside each helper, after it has confined itself, every way out is refused and fails
    // as a call fails; nothing is created, moved or reached; the helper then does its work.
    void refusedFromInside_data()
    {
        QTest::addColumn<bool>("layout");
        QTest::newRow("checker") << false;
        QTest::newRow("layout") << true;
    }

    void refusedFromInside()
    {
#ifdef Q_OS_WIN
        QSKIP("The probe is a library preloaded into the helpers, which Windows cannot do; there the job object meets hostile scripts in scripts/windows --test.");
#else
        QFETCH(bool, layout);
        QTemporaryDir dir;
        const QString kept = dir.filePath("kept");
        writeRaw(kept, "the user's file\n");
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray listenerPath = QFile::encodeName(dir.filePath("listener"));
        QVERIFY(size_t(listenerPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, listenerPath.constData(), size_t(listenerPath.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 4), 0);
        // The helper writes its report into a pipe it inherits; this side never waits on it.
        int report[2];
        QCOMPARE(::pipe2(report, O_NONBLOCK), 0);
        fcntl(report[0], F_SETFD, FD_CLOEXEC);
        {
            const Preloaded probe(GRIMWAKE_REFUSAL_PROBE, {{"GRIMWAKE_PROBE_REPORT", QByteArray::number(report[1])},
                                                           {"GRIMWAKE_PROBE_DIR", QFile::encodeName(dir.path())}});
            if (layout) {
                MissionGraph graph = worstShape(12);
                QCOMPARE(layOutMissionGraph(graph), LayoutOutcome::Graphviz);
            } else {
                const MissionRun run = runMissionScript(mission("AIM_AddMission({ID = MissionID})"), 4, CheckerRole::Batch);
                QVERIFY2(!run.error, run.error ? qPrintable(run.error->message) : "");
                QCOMPARE(run.missions.value(0).value("ID").toInt(), 4);
            }
        }
        ::close(report[1]);
        QByteArray lines;
        char buffer[4096];
        for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
            lines.append(buffer, got);
        ::close(report[0]);
        QCOMPARE(QString::fromUtf8(lines).split('\n', Qt::SkipEmptyParts), refusedLines());
        QCOMPARE(entriesOf(dir.path()), (QStringList{"kept", "listener"}));
        QCOMPARE(readFileBytes(kept), QByteArray("the user's file\n"));
        QCOMPARE(QFileInfo(kept).permissions() & QFileDevice::ExeOther, QFileDevice::Permissions());
        pollfd waiting{listener, POLLIN, 0};
        QCOMPARE(::poll(&waiting, 1, 0), 0);
        ::close(listener);
#endif
    }

    // Graphviz's plugins and fonts are loaded before the layout process is sandboxed: the
    // shapes that cost it most are still laid out by it, and labels the editor never sends
    // cost a refused font lookup at most, not the layout.
    void layoutsUnderTheFilter_data()
    {
        QTest::addColumn<int>("missions");
        QTest::addColumn<QStringList>("label");
        QTest::newRow("one mission linked to itself") << 1 << QStringList();
        QTest::newRow("the worst shape, 60 missions, curved arrows") << 60 << QStringList();
        QTest::newRow("the worst shape, 255 missions, straight arrows") << 255 << QStringList();
        QTest::newRow("labels in scripts of no font loaded")
            << 40 << QStringList{QStringLiteral("M00 \u4e2d\u6587 \u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
                                 QStringLiteral("\u05e2\u05d1\u05e8\u05d9\u05ea \U0001F600 \u0e44\u0e17\u0e22")};
    }

    void layoutsUnderTheFilter()
    {
        QFETCH(int, missions);
        QFETCH(QStringList, label);
        MissionGraph graph = missions == 1 ? oneLoop() : worstShape(missions);
        for (MissionGraph::Node &node : graph.nodes)
            node.label = label;
        // Sent as it is, labels and all, to the layout process.
        HelperProcess process;
        int error = 0;
        QVERIFY(process.start(QFile::encodeName(layoutProgram()).toStdString(), {HelperAddressSpaceBytes, 30}, error));
        const QByteArray request = LayoutProtocol::encodeRequest(graph);
        QVERIFY(process.write(request.constData(), size_t(request.size()), 10000));
        QByteArray reply;
        char buffer[64 * 1024];
        for (;;) {
            size_t got = 0;
            const HelperProcess::Read read = process.read(buffer, sizeof buffer, 30000, got);
            QVERIFY(read != HelperProcess::Read::Timeout);
            if (read == HelperProcess::Read::End)
                break;
            reply.append(buffer, qsizetype(got));
        }
        const HelperEnding ending = process.finish();
        QCOMPARE(ending.signal, 0);
        QCOMPARE(ending.exitCode, 0);
        QVERIFY(reply.size() >= LayoutProtocol::HeaderBytes);
        QCOMPARE(LayoutProtocol::payloadSize(reply.constData()), reply.size() - LayoutProtocol::HeaderBytes);
        QVERIFY(LayoutProtocol::decodeReply(reply.mid(LayoutProtocol::HeaderBytes), graph));
        for (const MissionGraph::Node &node : std::as_const(graph.nodes))
            QVERIFY(graph.bounds.adjusted(-1, -1, 1, 1).contains(node.center));
        for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows))
            QVERIFY(arrow.path.size() >= 2);
    }

    // The layout process runs under the checker's ceilings: address space, and CPU time a
    // little beyond the editor's deadline.
    void layoutRunsUnderCeilings()
    {
#ifdef Q_OS_WIN
        QSKIP("A shell script stands in for the layout process here; on Windows the job object holds the ceilings.");
#else
        QTemporaryDir dir;
        const QString limits = dir.filePath("limits");
        writeProgram(dir.filePath("layout"), "#!/bin/sh\n{ ulimit -v; ulimit -t; } > '" + QFile::encodeName(limits) + "'\n");
        const QString program = layoutProgram();
        setLayoutProgram(dir.filePath("layout"));
        MissionGraph graph = oneLoop();
        QVERIFY(layOutMissionGraph(graph, 7000) != LayoutOutcome::Graphviz);
        setLayoutProgram(program);
        const QByteArray expectedSpace =
            HelperAddressSpaceBytes ? QByteArray::number(quint64(HelperAddressSpaceBytes / 1024)) : QByteArray("unlimited");
        QTRY_VERIFY(QFileInfo(limits).size() > 0);
        QCOMPARE(readFileBytes(limits), expectedSpace + "\n9\n");
#endif
    }

    // A count read from a helper's message is checked against the bytes that can follow it
    // before anything is made to hold its entries: a forged one is refused at once, whatever
    // it claims, where the same message with its true count is read. The layout's requests
    // and replies, then the checker's replies.
    void forgedCounts_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QByteArray>("forged");
        QTest::addColumn<QByteArray>("sound");
        auto bytes = [](const std::string &payload) { return QByteArray(payload.data(), qsizetype(payload.size())); };
        // One node with a label of one line, no arrow; the count named is claimed.
        auto layoutRequest = [&](int part, quint32 claimed) {
            std::string payload;
            MessageFrame::Writer out(payload);
            out.number(part == 0 ? claimed : quint32(1));
            out.real(120);
            out.real(40);
            out.number(part == 1 ? claimed : quint32(1));
            out.text(QStringLiteral("M00"));
            out.number(part == 2 ? claimed : quint32(0));
            return bytes(payload);
        };
        const quint32 forged = 0xffffffff;
        QTest::newRow("layout request, nodes") << 0 << layoutRequest(0, forged) << layoutRequest(0, 1);
        QTest::newRow("layout request, a label's lines") << 0 << layoutRequest(1, forged) << layoutRequest(1, 1);
        QTest::newRow("layout request, arrows") << 0 << layoutRequest(2, forged) << layoutRequest(2, 0);
        QTest::newRow("layout reply, an arrow's points") << 1 << layoutReply(forged) << layoutReply(0);
        QTest::newRow("layout reply, a point more than sent") << 1 << layoutReply(1) << layoutReply(0);

        // A failed run with one mission of one entry, one field line, printed output and one global.
        auto checkerReply = [&](int part, quint32 claimed) {
            auto count = [&](int which, quint32 sound) { return part == which ? claimed : sound; };
            std::string payload;
            MessageFrame::Writer out(payload);
            out.number(quint8(1));
            out.number(qint32(1));
            out.number(qint32(2));
            out.number(count(0, 0));
            out.number(quint8(1));
            out.number(count(1, 1));
            out.number(qint32(3));
            out.number(count(2, 1));
            out.text(QStringLiteral("ID"));
            out.number(quint8(0));
            out.real(1);
            out.number(qint32(0));
            out.number(count(3, 1));
            out.text(QStringLiteral("ID"));
            out.number(qint32(3));
            out.number(count(4, 0));
            out.number(count(5, 1));
            out.bytes("NewMission");
            out.number(qint32(3));
            out.number(quint8(1));
            return bytes(payload);
        };
        QTest::newRow("checker reply, an error's text") << 2 << checkerReply(0, forged) << checkerReply(0, 0);
        QTest::newRow("checker reply, missions") << 2 << checkerReply(1, forged) << checkerReply(1, 1);
        QTest::newRow("checker reply, a table's entries") << 2 << checkerReply(2, forged) << checkerReply(2, 1);
        QTest::newRow("checker reply, field lines") << 2 << checkerReply(3, forged) << checkerReply(3, 1);
        QTest::newRow("checker reply, printed output") << 2 << checkerReply(4, forged) << checkerReply(4, 0);
        QTest::newRow("checker reply, globals") << 2 << checkerReply(5, forged) << checkerReply(5, 1);
    }

    void forgedCounts()
    {
        QFETCH(int, message);
        QFETCH(QByteArray, forged);
        QFETCH(QByteArray, sound);
        auto decoded = [message](const QByteArray &payload) {
            if (message == 0) {
                MissionGraph graph;
                return LayoutProtocol::decodeRequest(payload, graph);
            }
            if (message == 1) {
                MissionGraph graph = oneLoop();
                return LayoutProtocol::decodeReply(payload, graph);
            }
            MissionRun run;
            return CheckerProtocol::decodeRun(payload, run);
        };
        QVERIFY(decoded(sound));
        QVERIFY(!decoded(forged));
    }

    // The whole way through the processes: a layout process given a forged request ends with its
    // failure code (not by a signal of a failed allocation), and the editor given a forged reply
    // uses its own layout.
    void forgedMessagesBetweenProcesses()
    {
        const QByteArray forged = layoutFramed(QByteArray::fromHex("ffffffff"));
        HelperProcess process;
        int error = 0;
        QVERIFY(process.start(QFile::encodeName(layoutProgram()).toStdString(), {HelperAddressSpaceBytes, 30}, error));
        QVERIFY(process.write(forged.constData(), size_t(forged.size()), 5000));
        size_t got = 0;
        char byte;
        QCOMPARE(process.read(&byte, 1, 30000, got), HelperProcess::Read::End);
        const HelperEnding ending = process.finish();
        QCOMPARE(ending.signal, 0);
        QCOMPARE(ending.exitCode, 1);

#ifdef Q_OS_WIN
        QSKIP("A shell script stands in for the layout process that forges its reply; Windows runs no shell script.");
#endif
        QTemporaryDir dir;
        writeRaw(dir.filePath("reply"), layoutFramed(layoutReply(0xffffffff)));
        writeProgram(dir.filePath("layout"), "#!/bin/sh\ncat '" + QFile::encodeName(dir.filePath("reply")) + "'\nexec sleep 30\n");
        const QString program = layoutProgram();
        setLayoutProgram(dir.filePath("layout"));
        MissionGraph graph = oneLoop();
        const LayoutOutcome outcome = layOutMissionGraph(graph);
        setLayoutProgram(program);
        QCOMPARE(outcome, LayoutOutcome::Failed);
        QCOMPARE(graph.arrows.first().path.size(), 4); // our own layout's straight arrow
    }

    // A checker that dies under a script, with the answers before it held or damaged: those
    // scripts are checked as if it had not died, the one that killed it is the only finding,
    // and the ones after it run in a new checker. Through the campaign check.
    void crashTouchesOnlyItsScript_data()
    {
#ifdef Q_OS_WIN
        QSKIP("The crash comes from a library preloaded into the checker, which Windows cannot do.");
#else
        QTest::addColumn<QByteArray>("crash");
        QTest::addColumn<QString>("finding");
        QTest::newRow("killed, its answers lost")
            << QByteArray("checker: killed")
            << QStringLiteral("sprawdzanie przerwane: proces sprawdzający zakończył się sygnałem %1 (zabity)")
                   .arg(SIGKILL);
        QTest::newRow("its answers damaged")
            << QByteArray("checker: garbage")
            << QStringLiteral("sprawdzanie przerwane: nieprawidłowa odpowiedź procesu sprawdzającego");
#endif
    }

    void crashTouchesOnlyItsScript()
    {
#ifdef Q_OS_WIN
        QSKIP("The crash comes from a library preloaded into the checker, which Windows cannot do.");
#else
        QFETCH(QByteArray, crash);
        QFETCH(QString, finding);
        QTemporaryDir dir;
        const QString room = dir.filePath("BriefingRoom");
        writeRaw(room + "/M00/Mission.lua", wizardMission(1, 2));
        writeRaw(room + "/M01/Mission.lua", "tonumber('" + crash + "')\n" + wizardMission(2));
        writeRaw(room + "/M02/Mission.lua", wizardMission(3));
        writeRaw(room + "/M03/Mission.lua", wizardMission(0));
        const Preloaded shim(GRIMWAKE_CRASH_SHIM);
        const CampaignReport report = checkCampaign(room);
        QCOMPARE(report.missions.size(), 4);
        QCOMPARE(report.missions[0].fields.value("NextMission").toInt(), 1);
        QCOMPARE(report.missions[0].fields.value("NextMission2").toInt(), 2);
        QCOMPARE(report.missions[2].fields.value("NextMission").toInt(), 3);
        QVERIFY(report.missions[1].fields.isEmpty());
        QCOMPARE(report.links.size(), 3);
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings.first().mission, QStringLiteral("M01"));
        QCOMPARE(report.findings.first().text, finding);
#endif
    }
};

QTEST_GUILESS_MAIN(TestHelperSandbox)
#include "test_helpersandbox.moc"
