/*
 * Runs Lua mission scripts, well-formed, broken and hostile, and compares what comes back with the
 * expected missions, output and Polish error texts. A script given to runChecked() or
 * startMissionScript() is run by a separate checker process, and its result returns as a
 * MissionRun; syntax checks, the sandbox's clock, the message protocol and the translation of
 * messages are called directly in this program. The checker processes are the state the tests
 * share: they stay alive between scripts, so a test that measures or counts them calls
 * stopCheckers() first. A test that changes the checker's program must put it back before it can
 * fail.
 */
#include "common/backgroundpriority.h"
#include "lua/helperprocess.h"
#include "lua/checkerprotocol.h"
#include "lua/luaengine.h"
#include "lua/luamessages.h"
#include "lua/sandbox.h"
#include "lua/scriptchecker.h"
#include "platform.h"
#include "processes.h"
#include "wizard/missionscript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <ctime>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/wait.h>
#endif

namespace {

// A chunk compiled by luac 5.1 from: os.execute("touch hacked")
const QByteArray kBytecode = QByteArray::fromHex(
    "1b4c7561510001040804080008000000000000004062632e6c756100000000000000000000000202050000000500000006404000"
    "418000001c4000011e008000030000000403000000000000006f73000408000000000000006578656375746500040d0000000000"
    "0000746f756368206861636b656400000000000500000001000000010000000100000001000000010000000000000000000000");

QByteArray mission(const QByteArray &body)
{
    return "function LoadMission(MissionID)\n" + body + "\nend\n";
}

// The waiting form for one script: it returns when the run has ended, with its results or its
// error. Tests that need several scripts in the queue at once use startMissionScript(), which
// gives a future instead.
MissionRun runChecked(const QByteArray &script, int missionNumber, const LuaLimits &limits = {})
{
    return runMissionScript(script, missionNumber, CheckerRole::Batch, limits);
}

// The checker processes this test program started.
QList<ProcessState> checkerProcesses()
{
    QList<ProcessState> mine;
    // The search goes by program, so it can also find checkers that belong to another program,
    // such as a second test run at the same time. Comparing the parent keeps these out of the
    // counts, and out of reach of the tests that abort what this returns.
    for (const ProcessState &process : processesOf(QStringLiteral(GRIMWAKE_CHECKER))) {
        if (process.parent == int(QCoreApplication::applicationPid()))
            mine.append(process);
    }
    return mine;
}

// The resident memory of this program's one checker, from /proc; 0 when there is not one.
qint64 checkerResidentKiB()
{
    const auto processes = checkerProcesses();
    // With two checkers there would be no telling whose memory was meant, so anything but exactly
    // one gives 0. The caller tests for more than 0 before it trusts the number.
    if (processes.size() != 1)
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(processes.first().pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:   5120 kB": the label's 6 characters go, then the spaces,
        // and the first word, 5120, is the size in KiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

bool noCheckerBusy()
{
    // State R is a process that is running. A checker that waits for its next script sleeps and
    // does not count, and with no checker at all the answer is true as well, so a checker ended by
    // its deadline passes too.
    const auto processes = checkerProcesses();
    return std::none_of(processes.cbegin(), processes.cend(), [](const ProcessState &process) { return process.state == 'R'; });
}

// A script that neither the instruction count nor its error handler ends: only the deadline does.
const QByteArray kEndless = mission("xpcall(function() while true do end end, function() while true do end end)");

// Whether a run gave the mission a plain script gives: AIM_AddMission({ID = MissionID}).
bool gaveMission(const MissionRun &run, int missionNumber)
{
    return !run.error && run.missions.size() == 1 && run.missions.first().value("ID").toInt() == missionNumber;
}

// count locals, one a line, in the main chunk or in a function that starts on line 1.
QByteArray manyLocals(int count, bool inFunction)
{
    QByteArray script = inFunction ? "local function f()\n" : "";
    for (int i = 0; i < count; ++i)
        script += "local a" + QByteArray::number(i) + " = 1\n";
    return script + (inFunction ? "end\n" : "");
}

// One table of more distinct numbers than a function's constants may hold.
QByteArray tooManyConstants()
{
    // Lua 5.1 numbers a function's constants in 18 bits, which gives room for about 262144. The
    // loop writes 262199 numbers, and they must differ from each other, because equal constants
    // share one place.
    QByteArray script = "x = {";
    for (int i = 1; i < 262200; ++i)
        script += QByteArray::number(i) + ',';
    return script + "}\n";
}

// A run with every part of a reply filled, nested tables and bytes that are no UTF-8 among them.
MissionRun fullRun()
{
    MissionRun run;
    run.hasLoadMission = true;
    // Numbers are doubles and Lua strings are byte arrays here, the types that repliesRoundTrip()
    // expects back from decoding. The length 3 is given because the bytes hold a zero, where a
    // plain literal would end.
    LuaTable inner{{"1", 2.5}, {"x", QByteArray("\xff\x00z", 3)}, {"deep", LuaTable{{"b", false}}}};
    run.missions = {LuaTable{{"ID", 3.0}, {"Nazwa", QByteArray("Zażółć")}, {"Koniec", true}, {"Tabela", inner},
                             {QStringLiteral("Pole\u0144"), -0.125}},
                    LuaTable{}};
    // One line for each of the two missions above, in the same order; the second mission is an
    // empty table, which must survive the way as well.
    run.missionLines = {12, 40};
    run.newMissionLine = 7;
    run.fieldLines = {{"Typ", 8}, {"NextMission", 9}};
    run.output = QByteArray("wynik\n\x01\x02", 8);
    run.globals = {{"NewMission", 7, true}, {"Nieznana", 11, false}};
    return run;
}

} // namespace

// A slot with a twin named _data runs once for each row the twin adds. The slots run in one
// program, so a checker started in one of them may still serve the next.
class TestLua : public QObject
{
    Q_OBJECT

private slots:
    void syntax_data()
    {
        // The kind -1 stands for a script without an error. An empty message means that the text
        // is not compared, but the line is compared in any row with an error, also when it is 0.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const int syntax = int(LuaError::Kind::Syntax);
        QTest::newRow("valid") << QByteArray("x = 1\r\ny = {1, 2}\r\n") << -1 << 0 << QString();
        QTest::newRow("empty") << QByteArray() << -1 << 0 << QString();
        QTest::newRow("unexpected symbol") << QByteArray("x = 1\r\n= 2\r\n") << syntax << 2
                                           << QStringLiteral("nieoczekiwany symbol w pobliżu '='");
        QTest::newRow("missing end") << QByteArray("function f()\n  return 1\n") << syntax << 3
                                     << QStringLiteral("oczekiwano 'end' (zamykającego 'function' z wiersza 1) w pobliżu końca pliku");
        QTest::newRow("expected a name") << QByteArray("local = 1\n") << syntax << 1
                                         << QStringLiteral("oczekiwano '<name>' w pobliżu '='");
        QTest::newRow("unfinished string") << QByteArray("x = 'abc\ny = 1\n") << syntax << 1
                                           << QStringLiteral("niezakończony napis w pobliżu ''abc'");
        QTest::newRow("lone cr lines") << QByteArray("a = 1\rb = 2\rc = = 3\r") << syntax << 3
                                       << QStringLiteral("nieoczekiwany symbol w pobliżu '='");
        QTest::newRow("cp1250 in strings and comments")
            << QByteArray("-- za\xbf\xf3\xb3\xe6\r\nx = 'g\xea\x9c\x6c\xb9'\r\n") << -1 << 0 << QString();
        // The script is CP1250 (no UTF-8), and so is the byte in its message.
        QTest::newRow("cp1250 letter as a name") << QByteArray("x = \xb3\r\n") << syntax << 1
                                                 << QStringLiteral("nieoczekiwany symbol w pobliżu 'ł'");
        // The length is given so that the zero byte reaches the test; without it the array would
        // end at "x = 'a". Inside a string Lua takes the zero as an ordinary character.
        QTest::newRow("nul in a string") << QByteArray("x = 'a\0b'\n", 10) << -1 << 0 << QString();
        QTest::newRow("nul in the code") << QByteArray("x = 1\n\0\n", 8) << syntax << 2
                                         << QStringLiteral("nieoczekiwany symbol");
        QTest::newRow("bytecode") << kBytecode << int(LuaError::Kind::Precompiled) << 1 << QString();
        // Refused by size, so no position in the script is known and the line is 0.
        QTest::newRow("50 MB") << QByteArray(50 * 1024 * 1024, ' ') << int(LuaError::Kind::TooLarge) << 0
                               << QString();
        // Lua's file loader skips a first line that starts with "#"; the line still counts.
        QTest::newRow("shebang") << QByteArray("#!/usr/bin/env lua\nx = 1\n") << -1 << 0 << QString();
        QTest::newRow("shebang alone") << QByteArray("# no line end") << -1 << 0 << QString();
        QTest::newRow("shebang, then an error") << QByteArray("#!/usr/bin/lua\r\nx = 1\r\ny = = 2\r\n") << syntax << 3
                                                << QStringLiteral("nieoczekiwany symbol w pobliżu '='");
        QTest::newRow("# on a later line") << QByteArray("x = 1\n#x\n") << syntax << 2
                                           << QStringLiteral("nieoczekiwany symbol w pobliżu '#'");
        QTest::newRow("shebang before bytecode") << QByteArray("#!\n\x1bLua") << syntax << 2
                                                 << QStringLiteral("nieoczekiwany symbol w pobliżu 'char(27)'");
        QTest::newRow("nested long brackets") << QByteArray("x = [[ a [[ b ]] ]]\n") << syntax << 1
                                              << QStringLiteral("zagnieżdżone [[...]] są niedozwolone w pobliżu '['");
        QTest::newRow("parameter not a name") << QByteArray("function f(a, 1) end\n") << syntax << 1
                                              << QStringLiteral("oczekiwano nazwy lub '...' w pobliżu '1'");
        QTest::newRow("call as a target") << QByteArray("x, f() = 1\n") << syntax << 1
                                          << QStringLiteral("tu nie można przypisać wartości, w pobliżu '='");
        QTest::newRow("for without = or in") << QByteArray("for x y do end\n") << syntax << 1
                                             << QStringLiteral("oczekiwano '=' lub 'in' w pobliżu 'y'");
        QTest::newRow("token over two lines") << QByteArray("x = 1 [[a\nb]]\n") << syntax << 2
                                              << QStringLiteral("nieoczekiwany symbol w pobliżu '[[a\nb]]'");
        // Lua's parser goes at most 200 levels deep; 300 brackets pass that bound and must end as
        // an error, not in the C stack.
        QTest::newRow("too many syntax levels")
            << "x = " + QByteArray(300, '(') + "1" + QByteArray(300, ')') + "\n" << syntax << 1
            << QStringLiteral("zbyt głęboko zagnieżdżone bloki lub wyrażenia");
        QTest::newRow("201 locals in a function") << manyLocals(201, true) << syntax << 202
                                                  << QStringLiteral("funkcja z wiersza 1 ma więcej niż 200 zmiennych lokalnych");
        QTest::newRow("201 locals in the chunk") << manyLocals(201, false) << syntax << 201
                                                 << QStringLiteral("główna część skryptu ma więcej niż 200 zmiennych lokalnych");
        // Lua gives this one no line.
        QTest::newRow("too many constants") << tooManyConstants() << syntax << 0
                                            << QStringLiteral("za dużo stałych w jednej funkcji");
    }

    void syntax()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(QString, message);
        const std::optional<LuaError> error = checkLuaSyntax(script);
        // A row expects an error exactly when its kind is 0 or more, so -1 must not be used for a
        // real kind.
        QCOMPARE(error.has_value(), kind >= 0);
        if (!error)
            return;
        QCOMPARE(int(error->kind), kind);
        QCOMPARE(error->line, line);
        // Rows that leave the message open still require that there is some text to show to the
        // user.
        QVERIFY(!error->message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(error->message, message);
    }

    void capturesWizardMission()
    {
        // The script comes from the wizard's own generator, so this ties the two ends together:
        // what the wizard writes must come back from the checker as the same fields.
        MissionWizardValues values;
        values.ComboBox1 = 3;
        values.SpinEdit1 = 7;
        values.ListBox1 = {QStringLiteral("12345"), QStringLiteral("23456")};
        values.GroupBox5Enabled = true;
        values.ZadanieA = 4;
        values.ZadanieB = 12;
        values.CheckBox3 = true;
        const MissionRun run = runChecked(missionScriptBytes(values), 3);
        QVERIFY2(!run.error, run.error ? qPrintable(run.error->message) : "");
        QVERIFY(run.hasLoadMission);
        QCOMPARE(run.missions.size(), 1);
        const LuaTable &fields = run.missions.first();
        QCOMPARE(fields.value("ID").toInt(), 3);
        QCOMPARE(fields.value("Typ").toInt(), 3);
        QCOMPARE(fields.value("Value1").toInt(), 7);
        QCOMPARE(fields.value("Waypoint1").toInt(), 12345);
        QCOMPARE(fields.value("Waypoint2").toInt(), 23456);
        QCOMPARE(fields.value("NextMission").toInt(), 4);
        QCOMPARE(fields.value("NextMission2").toInt(), 12);
        // The type is tested apart from the value, because toBool() would also turn a number other
        // than 0 into true.
        QCOMPARE(fields.value("MissionOK").typeId(), QMetaType::Bool);
        QCOMPARE(fields.value("MissionOK").toBool(), true);
        // No third follow-up was set above, and the field must then be absent, not present with a
        // 0.
        QVERIFY(!fields.contains("NextMission3"));
        QCOMPARE(run.missionLines.first(), missionScriptBytes(values).count('\n') - 2);
    }

    void capturesNestedValuesAsTheyAre()
    {
        // The letter a after \xbf is written as \x61, because a plain a is a hexadecimal digit and
        // would be read as part of the escape before it.
        const QByteArray script = mission("local M = {Name = 'Wie\xbf\x61', Ok = false, Half = 0.5, Points = {11, 22, {x = 1}}}\n"
                                          "M.Nul = 'a\\0b'\nM.f = function() end\nAIM_AddMission(M)\nAIM_AddMission({ID = MissionID})");
        const MissionRun run = runChecked(script, 42);
        QVERIFY(!run.error);
        QCOMPARE(run.missions.size(), 2);
        const LuaTable &fields = run.missions.first();
        // The bytes come back as the script holds them: the CP1250 letter is not decoded or
        // replaced in a field's value.
        QCOMPARE(fields.value("Name").toByteArray(), QByteArray("Wie\xbf\x61"));
        QCOMPARE(fields.value("Nul").toByteArray(), QByteArray("a\0b", 3));
        QCOMPARE(fields.value("Ok").toBool(), false);
        // A missing field also gives false through toBool(), so this test is what shows that the
        // false was really delivered.
        QVERIFY(fields.value("Ok").isValid());
        QCOMPARE(fields.value("Half").toDouble(), 0.5);
        // A function has no meaning outside the checker. It is left out of the result without
        // making the run fail.
        QVERIFY(!fields.contains("f"));
        // A Lua array arrives as a map with its positions as text: {11, 22, {x = 1}} gives the
        // keys "1", "2" and "3", and the nested table is a map again.
        const LuaTable points = fields.value("Points").toMap();
        QCOMPARE(points.value("1").toInt(), 11);
        QCOMPARE(points.value("2").toInt(), 22);
        QCOMPARE(points.value("3").toMap().value("x").toInt(), 1);
        QCOMPARE(run.missions.last().value("ID").toInt(), 42);
        QCOMPARE(run.missionLines, (QList<int>{5, 6}));
    }

    // A script that gives no mission is not an error by itself. The caller can tell the cases
    // apart by hasLoadMission, which is false also when the name holds something other than a
    // function.
    void missionsThatGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("hasLoadMission");
        QTest::newRow("no LoadMission") << QByteArray("NewMission = {}\n") << false;
        QTest::newRow("LoadMission not a function") << QByteArray("LoadMission = 3\n") << false;
        QTest::newRow("AIM_AddMission never called") << mission("NewMission = {}") << true;
        QTest::newRow("placeholder") << QByteArray("-- Ten plik Mission.lua jest pusty.\r\n") << false;
    }

    void missionsThatGiveNothing()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, hasLoadMission);
        const MissionRun run = runChecked(script, 0);
        QVERIFY(!run.error);
        QCOMPARE(run.hasLoadMission, hasLoadMission);
        QVERIFY(run.missions.isEmpty());
    }

    // Each hostile or broken script ends with its own error in Polish, through the real checker
    // process: nothing outside is touched and no checker is left busy.
    void badScripts_data()
    {
        // Unlike in syntax_data(), a line of 0 is not compared here, and a message needs to be
        // only a part of the text. The sign @ is replaced by the test's temporary folder, so a
        // command that did run would leave a file where the test looks.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const int runtime = int(LuaError::Kind::Runtime);
        const int instructions = int(LuaError::Kind::InstructionLimit);
        const int memory = int(LuaError::Kind::MemoryLimit);
        const int time = int(LuaError::Kind::TimeLimit);
        QTest::newRow("endless loop") << mission("local n = 0\nwhile true do\n n = n + 1\nend") << instructions << 0
                                      << QStringLiteral("limit 10000000 instrukcji");
        // The loop stands on a single line, so the limit can strike nowhere else and the line can
        // be checked; where a loop spans several lines, the row leaves it open.
        QTest::newRow("endless loop at load") << QByteArray("x = 1\nrepeat until false\n") << instructions << 2
                                              << QString();
        // The limit is raised as an error, which pcall catches. If that were enough to go on, the
        // outer loop would start a new endless one, so the run must end past the pcall.
        QTest::newRow("endless loop under pcall")
            << mission("while true do pcall(function() while true do end end) end") << instructions << 0 << QString();
        QTest::newRow("endless loop in a coroutine")
            << mission("coroutine.wrap(function() while true do end end)()") << instructions << 0 << QString();
        QTest::newRow("coroutines resumed without end")
            << mission("while true do coroutine.resume(coroutine.create(function() end)) end") << time << 0
            << QString();
        QTest::newRow("endless loop in the error handler")
            << mission("xpcall(function() while true do end end, function() while true do end end)") << time << 0
            << QStringLiteral("skrypt działał dłużej niż");
        QTest::newRow("endless allocation")
            << mission("local t = {}\nlocal i = 0\nwhile true do i = i + 1; t[i] = {i, i, i} end") << memory << 0
            << QStringLiteral("limit pamięci (64 MB)");
        QTest::newRow("endless string growth") << mission("local s = 'x'\nwhile true do s = s .. s end") << memory << 0
                                               << QString();
        // The addition still has to be done after the call returns, so each call keeps its frame
        // and the stack fills up. In the tail call of the row below the frame is reused, and there
        // the instruction count ends the script.
        QTest::newRow("endless recursion") << mission("local function f(n) return 1 + f(n + 1) end\nf(1)") << runtime
                                           << 2 << QStringLiteral("przepełnienie stosu");
        QTest::newRow("endless tail call") << mission("local function f(n) return f(n + 1) end\nf(1)")
                                           << instructions << 0 << QString();
        // The text holds no b, so the matcher tries all ways to divide it among the four short
        // parts. That happens inside one call of a C function, where no Lua instruction is
        // counted, so time is what ends it.
        QTest::newRow("a pattern that never ends, gfind")
            << mission("for m in string.gfind(string.rep('a', 200000), '.-.-.-.-b') do end") << time << 0 << QString();
        QTest::newRow("a pattern that never ends, find")
            << QByteArray("local i = ('a'):rep(5000):find(('a-'):rep(40) .. 'b')\n") << time << 0 << QString();
        // One string of 16 MB is put into the table 2000 times, which stays within the memory
        // limit. A comparison of it with itself reads it to its end, so a handful of instructions
        // costs a lot of time.
        QTest::newRow("sorting huge equal strings")
            << mission("local s = string.rep('x', 16 * 2^20)\nlocal t = {}\nfor i = 1, 2000 do t[i] = s end\n"
                       "table.sort(t, function(a, b) return a < b end)")
            << time << 0 << QString();
        // The result stays empty, so the memory limit has nothing to stop; the number of
        // repetitions alone makes it long.
        QTest::newRow("string.rep of nothing without end") << QByteArray("local s = string.rep('', 2^31 - 1)\n") << time
                                                           << 0 << QString();
        // Two bytes 2^30 times are 2 GiB, far past the limit of 64 MB, so this is told as a lack
        // of memory.
        QTest::newRow("string.rep too long") << QByteArray("local s = string.rep('ab', 2^30)\n") << memory << 0
                                             << QString();
        // The globals have a metatable that the script can reach, and its __newindex can be called
        // like any function. A first argument that is no table must give a Lua error.
        QTest::newRow("globals' metatable given a number")
            << QByteArray("getmetatable(_G).__newindex(12345, 'x', 1)\n") << runtime << 1
            << QStringLiteral("(oczekiwano table, podano number)");
        // The script sets no metatable here: the table gets one when it is assigned to NewMission.
        // Its __newindex has to test its arguments in the same way as that of the globals.
        QTest::newRow("NewMission's metatable given a number")
            << QByteArray("NewMission = {}\ngetmetatable(NewMission).__newindex(12345, 'x', 1)\n") << runtime << 2
            << QStringLiteral("oczekiwano table, podano number");
        QTest::newRow("os.execute") << mission("os.execute('touch @/executed')") << runtime << 2
                                    << QStringLiteral("próba indeksowania wartości nil (zmienna globalna 'os')");
        QTest::newRow("io.open") << mission("io.open('@/opened', 'w'):write('x')") << runtime << 2
                                 << QStringLiteral("próba indeksowania wartości nil (zmienna globalna 'io')");
        QTest::newRow("require") << QByteArray("require('os').execute('touch @/required')\n") << runtime << 1
                                 << QStringLiteral("próba wywołania wartości nil (zmienna globalna 'require')");
        // getfenv(0) gives the globals of the running thread, another way to the same table, so os
        // must be missing there too.
        QTest::newRow("environment") << QByteArray("getfenv(0).os.execute('touch @/env')\n") << runtime << 1
                                     << QStringLiteral("próba indeksowania wartości nil (pole 'os')");
        QTest::newRow("dofile") << QByteArray("dofile('@/x.lua')\n") << runtime << 1
                                << QStringLiteral("próba wywołania wartości nil (zmienna globalna 'dofile')");
        QTest::newRow("string.dump") << QByteArray("local f = string.dump(print)\n") << runtime << 1
                                     << QStringLiteral("próba wywołania wartości nil (pole 'dump')");
        QTest::newRow("loadstring of bytecode")
            << QByteArray("local f, e = loadstring(...)\nassert(f, e)\n").replace("...", "'" + kBytecode.mid(0, 5).replace("\x1b", "\\27") + "'")
            << runtime << 2 << QStringLiteral("skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
        // load() asks a function for the chunk piece by piece. The mark of a compiled chunk comes
        // with the first piece, so it must be refused there as it is in a whole string.
        QTest::newRow("load of bytecode")
            << QByteArray("local p = {'\\27Lua', 'Q'}\nlocal f, e = load(function() return table.remove(p, 1) end)\nassert(f, e)\n")
            << runtime << 3 << QStringLiteral("skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
        // Copying such a table would have no end, so the depth of the copy is bounded, and the
        // error names the function that was given the table.
        QTest::newRow("a table that holds itself") << mission("local t = {}\nt.t = t\nAIM_AddMission(t)") << runtime
                                                   << 4 << QStringLiteral("AIM_AddMission: tabela jest zbyt zagnieżdżona");
        // Strings are cut to 256 bytes in a result, yet 5000 of them still make 1280000 bytes,
        // more than the 1048576 of 1 MiB. The total needs this bound of its own.
        QTest::newRow("results beyond 1 MiB")
            << mission("local t = {}\nfor i = 1, 5000 do t[i] = string.rep('x', 300) .. i end\nAIM_AddMission(t)")
            << runtime << 4 << QStringLiteral("wynik skryptu przekracza 1 MiB");
        QTest::newRow("error without a position") << mission("\nerror('broken', 0)") << runtime << 3
                                                  << QStringLiteral("Błąd Lua: broken");
        QTest::newRow("error object a table") << mission("error({})") << runtime << 2
                                              << QStringLiteral("błąd: tabela");
        QTest::newRow("AIM_AddMission without a table")
            << mission("AIM_AddMission(nil)") << runtime << 2
            << QStringLiteral("zły argument nr 1 funkcji 'AIM_AddMission' (oczekiwano table, podano nil)");
        QTest::newRow("arithmetic on nil") << mission("local x = nil\nlocal y = x + 1") << runtime << 3
                                           << QStringLiteral("próba działania arytmetycznego na wartości nil (zmienna lokalna 'x')");
        QTest::newRow("bytecode") << kBytecode << int(LuaError::Kind::Precompiled) << 1 << QString();
        // Lua's loader takes any chunk that starts with this byte as binary, whatever follows.
        QTest::newRow("escape byte without Lua") << QByteArray("\x1b" "x = 1\n") << int(LuaError::Kind::Precompiled) << 1
                                                  << QStringLiteral("skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
        QTest::newRow("50 MB") << QByteArray("x = 1 --") + QByteArray(50 * 1024 * 1024, '-')
                               << int(LuaError::Kind::TooLarge) << 0 << QString();
        QTest::newRow("cp1250 letter") << mission("local x = \xb3") << int(LuaError::Kind::Syntax) << 2
                                       << QStringLiteral("nieoczekiwany symbol w pobliżu 'ł'");
        QTest::newRow("nul") << QByteArray("x = 1\n\0\n", 8) << int(LuaError::Kind::Syntax) << 2
                             << QStringLiteral("nieoczekiwany symbol");
        // Lua 5.1.5 computes these counts in int: unpack's overflows and writes past the stack,
        // the matcher recurses past the C stack, and a number cast to int wraps to another.
        const QString unpackRefused = QStringLiteral("za dużo wartości do rozpakowania");
        QTest::newRow("unpack of 2^31 values") << QByteArray("local t = {unpack({}, 0, 2^31 - 1)}\n") << runtime << 1
                                               << unpackRefused;
        QTest::newRow("unpack from -2^31 to 2^31 - 1")
            << mission("local t = {unpack({1, 2}, -2^31, 2^31 - 1)}") << runtime << 2 << unpackRefused;
        QTest::newRow("unpack from -1e10 to 1e10") << QByteArray("print(unpack({}, -1e10, 1e10))\n") << runtime << 1
                                                   << unpackRefused;
        // Lua 5.1 lets a C function put about 8000 values on the stack. The 9000 here are refused,
        // while the 7000 of "unpack within the stack" must pass.
        QTest::newRow("unpack of more than the stack holds")
            << QByteArray("local t = {}\nfor i = 1, 9000 do t[i] = i end\nprint(unpack(t))\n") << runtime << 3
            << unpackRefused;
        QTest::newRow("unpack without bounds")
            << QByteArray("local t = {}\nlocal n = select('#', unpack(t, -math.huge, math.huge))\n") << runtime << 2
            << unpackRefused;
        const QString tooDeep = QStringLiteral("wzorzec jest zbyt złożony (najwięcej 200");
        QTest::newRow("a pattern deeper than the C stack, find")
            << QByteArray("local s = string.rep('a', 300000)\nprint(s:find(string.rep('a?', 300000)))\n") << runtime
            << 2 << tooDeep;
        QTest::newRow("a pattern deeper than the C stack, match")
            << mission("string.match(('a'):rep(1000), ('a*'):rep(1000))") << runtime << 2 << tooDeep;
        // One item more than the 200 allowed. The row "patterns up to the bound" takes exactly
        // 200, so the two hold the bound from both sides.
        QTest::newRow("a pattern deeper than the C stack, gsub")
            << QByteArray("local s = ('a'):rep(1000):gsub(('a-'):rep(201), '')\n") << runtime << 1 << tooDeep;
        QTest::newRow("a pattern deeper than the C stack, gmatch")
            << QByteArray("for m in ('ab'):rep(500):gmatch(('(a)(b)'):rep(51)) do end\n") << runtime << 1 << tooDeep;
        QTest::newRow("a pattern deeper than the C stack, gfind")
            << QByteArray("for m in string.gfind('a', ('a+'):rep(300)) do end\n") << runtime << 1 << tooDeep;
        QTest::newRow("table.insert past the int range")
            << QByteArray("local t = {}\ntable.insert(t, 2^32 + 1, 'x')\n") << runtime << 2
            << QStringLiteral("zły argument nr 2 funkcji 'insert' (liczba poza zakresem)");
        QTest::newRow("table.concat past the int range")
            << QByteArray("local s = table.concat({}, ',', 1e10, 1e10)\n") << runtime << 1
            << QStringLiteral("zły argument nr 3 funkcji 'concat' (liczba poza zakresem)");
        // The loop must stop at its first index, which holds nil. The message names that index in
        // full, so it shows that the start did not wrap.
        QTest::newRow("table.concat from -2^31 to 2^31 - 1")
            << QByteArray("local s = table.concat({'a'}, ',', -2^31, 2^31 - 1)\n") << runtime << 1
            << QStringLiteral("nieprawidłowa wartość (nil) pod indeksem -2147483648 tabeli dla 'concat'");
        QTest::newRow("select with a negative count")
            << QByteArray("print(select(-2^31, 1, 2))\n") << runtime << 1
            << QStringLiteral("zły argument nr 1 funkcji 'select' (indeks poza zakresem)");
        QTest::newRow("select past the negative int range")
            << QByteArray("print(select(-1e10, 1, 2))\n") << runtime << 1
            << QStringLiteral("zły argument nr 1 funkcji 'select' (indeks poza zakresem)");
        // Cast to int, 2^32 + 1 was 1: one copy.
        QTest::newRow("string.rep past the int range") << QByteArray("local s = ('ab'):rep(2^32 + 1)\n") << memory << 0
                                                       << QString();
        // As an int, 2^32 + 65 would be 65, and the script would get the letter A instead of an
        // error.
        QTest::newRow("string.char past the int range")
            << QByteArray("local s = string.char(2^32 + 65)\n") << runtime << 1
            << QStringLiteral("zły argument nr 1 funkcji 'char' (nieprawidłowa wartość)");
        // The call would return 100000 values, one for each byte, which is more than the Lua stack
        // takes from one function.
        QTest::newRow("string.byte of a long slice")
            << QByteArray("local s = ('x'):rep(100000)\nprint(s:byte(1, -1))\n") << runtime << 2
            << QStringLiteral("za długi fragment napisu");
        QTest::newRow("string.format with a width of three digits")
            << QByteArray("local s = string.format('%100d', 1)\n") << runtime << 1
            << QStringLiteral("nieprawidłowy format (szerokość lub dokładność ma więcej niż 2 cyfry)");
        QTest::newRow("string.format with repeated flags")
            << QByteArray("local s = string.format('%------5d', 1)\n") << runtime << 1
            << QStringLiteral("nieprawidłowy format (powtórzone znaczniki)");
        QTest::newRow("math.random of an empty interval")
            << QByteArray("local x = math.random(2^31, 1)\n") << runtime << 1
            << QStringLiteral("zły argument nr 2 funkcji 'random' (pusty przedział)");
        // Finding LoadMission passes the globals' metamethods, which are the script's to change.
        QTest::newRow("globals' __index raises an error")
            << QByteArray("getmetatable(_G).__index = function()\n error('x')\nend\n") << runtime << 2
            << QStringLiteral("Błąd Lua: x");
        QTest::newRow("globals' metatable replaced by one that raises")
            << QByteArray("setmetatable(_G, {__index = function() error('x') end})\n") << runtime << 1
            << QStringLiteral("Błąd Lua: x");
        // setfenv(0) exchanges the thread's globals while the chunk's functions keep theirs, so
        // the lookup of LoadMission meets a table the sandbox did not make.
        QTest::newRow("the thread's globals replaced by a table that raises")
            << QByteArray("setfenv(0, setmetatable({}, {__index = function() error('x') end}))\n") << runtime << 1
            << QStringLiteral("Błąd Lua: x");
        // The script itself sets no new global after this metatable is in place. The error comes
        // from the sandbox, which sets AIM_AddMission once the chunk has run and so calls the
        // script's __newindex.
        QTest::newRow("AIM_AddMission cannot be set")
            << QByteArray("function LoadMission() end\nsetmetatable(_G, {__newindex = function() error('no') end})\n")
            << runtime << 2 << QStringLiteral("Błąd Lua: no");
        // The text of an error object is made by the script's own function, after the script has
        // failed. This code must still run under the limits, and the limit it breaks is reported
        // in place of the first error.
        QTest::newRow("an error object's __tostring that never ends")
            << mission("error(setmetatable({}, {__tostring = function() while true do end end}))") << instructions << 0
            << QStringLiteral("limit 10000000 instrukcji");
        QTest::newRow("an error object's __tostring that takes all memory")
            << mission("error(setmetatable({}, {__tostring = function() local s = 'x' while true do s = s .. s end end}))")
            << memory << 0 << QStringLiteral("limit pamięci (64 MB)");
        // In Lua 5.1 each coroutine has its own counter for the hook. One that ends after some 320
        // instructions may be gone before its hook is called, so what it used has to be added to
        // the script's total in another way.
        QTest::newRow("a coroutine of short loops, created without end")
            << mission("local function f() for i = 1, 320 do end end\nwhile true do coroutine.wrap(f)() end") << instructions
            << 0 << QStringLiteral("limit 10000000 instrukcji");
        QTest::newRow("a coroutine inside a coroutine")
            << mission("local function f() for i = 1, 320 do end end\n"
                       "while true do coroutine.wrap(function() coroutine.wrap(f)() end)() end")
            << instructions << 0 << QString();
    }

    void badScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Done here and not in the rows, since the folder exists only while the test runs. The
        // path is absolute because the checker's working folder need not be this program's.
        script.replace('@', QDir(dir.path()).absolutePath().toUtf8());
        // Scripts meant to reach the deadline get a short one; the rest room to reach their own limit.
        LuaLimits limits;
        // The deadline ends what nothing else ends, so a row that expects another limit would get
        // the wrong kind if half a second were too short for it on a slow machine.
        limits.seconds = kind == int(LuaError::Kind::TimeLimit) ? 0.5 : 20.0;
        const MissionRun run = runChecked(script, 1, limits);
        QVERIFY(run.error);
        QCOMPARE(int(run.error->kind), kind);
        if (line > 0)
            QCOMPARE(run.error->line, line);
        QVERIFY(!run.error->message.isEmpty());
        if (!message.isEmpty())
            QVERIFY2(run.error->message.contains(message), qPrintable(run.error->message));
        // An empty folder shows that none of the scripts that tried to run a command or open a
        // file got through.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        // A checker stopped by its deadline is gone; one that answered waits for the next script.
        // Under Wine a process takes longer to end and to tell its processor time.
        QTRY_VERIFY_WITH_TIMEOUT(noCheckerBusy(), 10000);
    }

    // What a script may do and give back: the whole string and table libraries, a print
    // that is kept (bounded) and results that never carry a long string whole.
    void scriptsThatRunWithin_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value");
        // "Money" starts at position 12, after the 10 letters of NewMission and the dot. The
        // number is 500, the digits become 000, and the two words are counted by gmatch and again
        // by gfind, which makes 4.
        QTest::newRow("string functions")
            << mission("local s = 'NewMission.Money = 500'\nlocal a, b = s:find('Money')\n"
                       "local m = s:match('%d+')\nlocal g = s:gsub('%d', '0')\nlocal n = 0\n"
                       "for w in s:gmatch('%a+') do n = n + 1 end\nfor w in string.gfind(s, '%a+') do n = n + 1 end\n"
                       "AIM_AddMission({V = string.format('%d %s %s %d %s', a, m, g, n, ('ab'):rep(2))})")
            << QStringLiteral("V") << QByteArray("12 500 NewMission.Money = 000 4 abab");
        QTest::newRow("table functions")
            << mission("local t = {3, 1, 2}\ntable.sort(t)\ntable.insert(t, 4)\n"
                       "AIM_AddMission({V = table.concat(t, ',') .. ' ' .. table.maxn(t)})")
            << QStringLiteral("V") << QByteArray("1,2,3,4 4");
        // The value is cut to 256 bytes and the three bytes of an ellipsis. The table's 120
        // entries are one shared string, so they cost the script little memory, and cut in the
        // same way they stay far below 1 MiB.
        QTest::newRow("a 16 MB string in the result")
            << mission("local s = string.rep('x', 16 * 2^20)\nlocal t = {}\nfor i = 1, 120 do t[i] = s end\n"
                       "AIM_AddMission({V = s, T = t})")
            << QStringLiteral("V") << QByteArray(256, 'x') + "\xe2\x80\xa6";
        // Each table's array of 32 is cut to 1 by the rehash of its new key: the bytes cut off
        // are counted back, or 400000 of them count far past the memory limit.
        QTest::newRow("tables cut down by a rehash")
            << mission("local n = 0\nfor i = 1, 400000 do\n"
                       " local t = {1, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil,"
                       " nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil}\n"
                       " t.x = i\n n = n + t[1]\nend\nAIM_AddMission({V = tostring(n)})")
            << QStringLiteral("V") << QByteArray("400000");
        // Each round's tables are garbage by the next and their arrays a little longer: what is
        // freed is counted back, so a script that holds some 20 MB at a time runs to its end.
        QTest::newRow("small objects of ever new sizes")
            << mission("local n = 0\nfor k = 8, 32 do\n"
                       " local make = loadstring('return {' .. string.rep('nil, ', k) .. '}')\n"
                       " local t = {}\n for i = 1, 36000 do t[i] = make() end\n n = n + #t\nend\n"
                       "AIM_AddMission({V = tostring(n)})")
            << QStringLiteral("V") << QByteArray("900000");
        // Numbers past the int range mean what they say, not what they wrap to.
        QTest::newRow("string positions past the int range")
            << mission("AIM_AddMission({V = table.concat({('abc'):sub(2^63), ('abc'):sub(-1e300, 1e300),"
                       " select('#', ('abc'):byte(-1e300, 1e300)), ('abc'):find('c', -2^63), ('abc'):find('a', 2^40) or 'nil',"
                       " ('aaa'):gsub('a', 'b', 2^32)}, ',')})")
            << QStringLiteral("V") << QByteArray(",abc,3,3,nil,bbb,3");
        // As an int, 2^32 - 1 would be -1 and would select the last value, so the count would be
        // 1. It lies past the end, which leaves 0 values; the real -1 then gives b.
        QTest::newRow("select past the int range")
            << mission("AIM_AddMission({V = select('#', select(2^32 - 1, 'a', 'b')) .. select(-1, 'a', 'b')})")
            << QStringLiteral("V") << QByteArray("0b");
        // The parts in turn: positions 2 and 3 give bc, an empty range gives 0 values, a key of
        // 2^40 is found as it is and gives x, 7000 values fit, and a start of 1.9 is cut to 1 and
        // gives z.
        QTest::newRow("unpack within the stack")
            << mission("local t = {}\nfor i = 1, 7000 do t[i] = i end\n"
                       "AIM_AddMission({V = table.concat({unpack({'a', 'b', 'c'}, 2)}) .. select('#', unpack({}, 5, 4))"
                       " .. unpack({[2^40] = 'x'}, 2^40, 2^40) .. select('#', unpack(t)) .. unpack({'z'}, 1.9)})")
            << QStringLiteral("V") << QByteArray("bc0x7000z");
        // Removing at a position far past the end gives nil and leaves the table alone. With two
        // arguments, insert() takes 2^40 as the value to append and not as a position, so it
        // becomes the third entry.
        QTest::newRow("table positions past the int range")
            << mission("local t = {1, 2}\nlocal removed = table.remove(t, 1e10)\ntable.insert(t, 2^40)\n"
                       "AIM_AddMission({V = tostring(removed) .. #t .. ' ' .. t[3]})")
            << QStringLiteral("V") << QByteArray("nil3 1099511627776");
        // Two hundred optional letters match 200 of the 300. The thousand question marks are
        // allowed because the last argument asks for a plain search, which has no pattern to go
        // deep in; the text holds none, so it gives nil.
        QTest::newRow("patterns up to the bound")
            << mission("local s = ('a'):rep(300)\nAIM_AddMission({V = #s:match(('a?'):rep(200)) .. ' '"
                       " .. tostring(s:find(('?'):rep(1000), 1, true))})")
            << QStringLiteral("V") << QByteArray("200 nil");
        // The chances of failing are negligible: 2000 throws miss a side of the die, or 20 draws
        // from 2^32 numbers repeat one, practically never, and about half of the 20 should be
        // negative. A range computed as an int would overflow and spoil the last two.
        QTest::newRow("math.random over ranges past the int range")
            << mission("local seen, wide, low = {}, {}, 0\nfor i = 1, 2000 do\n local d = math.random(1, 6)\n"
                       " seen[d] = (seen[d] or 0) + 1\nend\nfor i = 1, 20 do\n local x = math.random(-2^31, 2^31 - 1)\n"
                       " wide[x] = true\n if x < 0 then low = low + 1 end\nend\n"
                       "local n = 0\nfor _ in pairs(wide) do n = n + 1 end\n"
                       "local big = math.random(2^40)\nlocal r = math.random()\n"
                       "AIM_AddMission({V = #seen .. ' ' .. n .. ' ' .. tostring(low > 0 and low < 20) .. ' '"
                       " .. tostring(big >= 1 and big <= 2^40 and big == math.floor(big)) .. ' ' .. tostring(r >= 0 and r < 1)})")
            << QStringLiteral("V") << QByteArray("6 20 true true true");
        // As ints both exponents would be 1 and both results 2. Taken as they are, the first is
        // too large for a double and the second too small.
        QTest::newRow("math.ldexp past the int range")
            << mission("AIM_AddMission({V = math.ldexp(1, 2^32 + 1) .. ' ' .. math.ldexp(1, -2^32 + 1)})")
            << QStringLiteral("V") << QByteArray("inf 0");
        // No script can set the process's locale: letters, classes and numbers are the C locale's.
        QTest::newRow("the C locale")
            << mission("AIM_AddMission({V = tostring(1.5) .. ('\\224'):upper() .. tostring(('\\224'):match('%a'))})")
            << QStringLiteral("V") << QByteArray("1.5\xe0nil");
        // The mission follows the skipped first line, so the script must still run after it. Its
        // result also shows that the debug library is not there.
        QTest::newRow("a shebang line")
            << QByteArray("#!/usr/bin/lua\r\n") + mission("AIM_AddMission({V = debug == nil and 'ok' or 'debug'})")
            << QStringLiteral("V") << QByteArray("ok");
        // Lua 5.1 calls __gc for userdata and not for tables, so the loop does not run, neither
        // during the script nor when its state is closed.
        QTest::newRow("a finalizer that loops")
            << mission("setmetatable({}, {__gc = function() while true do end end})\nAIM_AddMission({V = 'ok'})")
            << QStringLiteral("V") << QByteArray("ok");
    }

    void scriptsThatRunWithin()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        const MissionRun run = runChecked(script, 1);
        QVERIFY2(!run.error, run.error ? qPrintable(run.error->message) : "");
        QCOMPARE(run.missions.size(), 1);
        QCOMPARE(run.missions.first().value(field).toByteArray(), value);
    }

    // Whatever a script changes of its state, the next script gets a state as fresh as the first did.
    void freshStateForEachScript_data()
    {
        QTest::addColumn<QByteArray>("meddling");
        QTest::newRow("math.randomseed") << QByteArray("math.randomseed(424242)\nlocal x = math.random()\n");
        QTest::newRow("draws") << QByteArray("for i = 1, 1000 do math.random(1, 10) end\n");
        // All strings share one metatable, so this changes what ('x'):rep(2) and 'a' + 1 do for
        // the whole state. The probe uses both.
        QTest::newRow("the string metatable")
            << QByteArray("local mt = getmetatable('')\nmt.__index = {rep = function() return 'forged' end}\n"
                          "mt.__add = function() return 1 end\n");
        QTest::newRow("the string library") << QByteArray("string.rep = nil\nstring.upper = string.lower\n");
        QTest::newRow("the globals") << QByteArray("setmetatable(_G, nil)\nmath = nil\nAIM_AddMission = 1\n");
    }

    void freshStateForEachScript()
    {
        QFETCH(QByteArray, meddling);
        // The value starts with two random numbers, which are equal in two runs only if the
        // generator starts anew. After them come xx, A, false for the addition that must fail, and
        // true for the globals' metatable.
        const QByteArray probe = mission(
            "local ok = pcall(function() return 'a' + 1 end)\n"
            "AIM_AddMission({V = math.random() .. ' ' .. math.random(1, 1000000) .. ' ' .. ('x'):rep(2) .. ('a'):upper()"
            " .. tostring(ok) .. tostring(getmetatable(_G) ~= nil)})");
        // The first run thus meets a checker that has run nothing before, which is the state the
        // later run is measured against.
        stopCheckers();
        const MissionRun first = runChecked(probe, 1);
        QVERIFY2(!first.error, first.error ? qPrintable(first.error->message) : "");
        const auto checker = checkerProcesses();
        QCOMPARE(checker.size(), 1);
        // The meddling script has to run without an error, or its changes might not have been made
        // and the comparison would prove nothing.
        QVERIFY(!runChecked(meddling, 2).error);
        const MissionRun again = runChecked(probe, 1);
        QVERIFY(!again.error);
        // The same checker ran all three.
        QCOMPARE(checkerProcesses().size(), 1);
        QCOMPARE(checkerProcesses().first().pid, checker.first().pid);
        QCOMPARE(again.missions.first().value("V").toByteArray(), first.missions.first().value("V").toByteArray());
        QVERIFY(first.missions.first().value("V").toByteArray().endsWith(" xxAfalsetrue"));
    }

    // The instructions of every coroutine count against the one budget: a loop that runs the same
    // steps in coroutines stops after as many of them as the loop that calls them directly.
    void coroutinesCountAgainstTheBudget_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::newRow("coroutine.wrap") << QByteArray("coroutine.wrap(f)()");
        QTest::newRow("coroutine.create") << QByteArray("coroutine.resume(coroutine.create(f))");
        QTest::newRow("nested coroutines") << QByteArray("coroutine.wrap(function() coroutine.wrap(f)() end)()");
        // Here one coroutine lives through the whole loop and yields after each step, where the
        // rows above make a new one for each step.
        QTest::newRow("one coroutine resumed") << QByteArray("g()");
    }

    void coroutinesCountAgainstTheBudget()
    {
        QFETCH(QByteArray, step);
        LuaLimits limits;
        // A step takes its 320 turns of the loop and some instructions around them, so the budget
        // allows about 6000 steps, which is why the test asks for more than 5000 of the direct
        // ones.
        limits.instructions = 2'000'000;
        limits.seconds = 20;
        auto steps = [&](const QByteArray &call) {
            const MissionRun run = runChecked(
                "local function f() for i = 1, 320 do end end\n"
                "local g = coroutine.wrap(function() while true do f() coroutine.yield() end end)\n"
                "local n = 0\nwhile true do\n " + call + "\n n = n + 1\n print(n)\nend\n", 1, limits);
            // A run that ends for another reason gives -1, which fails both comparisons below
            // instead of passing as a small count.
            if (!run.error || run.error->kind != LuaError::Kind::InstructionLimit)
                return -1;
            const QList<QByteArray> lines = run.output.trimmed().split('\n');
            // The number comes from the last line but one of the output. That is the same for both
            // loops, so it does not shift the comparison.
            return lines.size() > 1 ? lines[lines.size() - 2].toInt() : 0;
        };
        const int direct = steps("f()");
        const int through = steps(step);
        QVERIFY2(direct > 5000, qPrintable(QString::number(direct)));
        // Calling through a coroutine adds a few instructions to a step, so slightly fewer steps
        // are right and a tenth fewer is allowed. More steps than the direct loop would mean that
        // some instructions were not counted.
        QVERIFY2(through > direct * 9 / 10 && through <= direct, qPrintable(QStringLiteral("%1 of %2").arg(through).arg(direct)));
    }

    // What a script hands back is bounded in the checker, each bound told in the finding.
    void resultsBoundedInTheChecker_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("missions");
        const int runtime = int(LuaError::Kind::Runtime);
        // A turn takes about 5 instructions, so 3 million turns need 15 million and the limit of
        // 10 million ends the script first. The note about the tables left out must then be added
        // to that error.
        QTest::newRow("AIM_AddMission called 3e6 times")
            << mission("for i = 1, 3e6 do AIM_AddMission({ID = i}) end") << int(LuaError::Kind::InstructionLimit)
            << QStringLiteral("razy; przekazano tylko pierwsze 1000 tabel") << 1000;
        // Passing the bound makes the run an error, yet the first 1000 tables are still handed
        // over. The row below shows that exactly 1000 calls are no error.
        QTest::newRow("AIM_AddMission called 1500 times")
            << mission("for i = 1, 1500 do AIM_AddMission({ID = i}) end") << runtime
            << QStringLiteral("AIM_AddMission wywołano 1500 razy; przekazano tylko pierwsze 1000 tabel") << 1000;
        QTest::newRow("AIM_AddMission called 1000 times") << mission("for i = 1, 1000 do AIM_AddMission({ID = i}) end")
                                                         << -1 << QString() << 1000;
        QTest::newRow("an error of 8 MiB") << QByteArray("error(string.rep('x', 8 * 1024 * 1024))\n") << runtime
                                           << QStringLiteral("Błąd Lua: ") + QString(4096, 'x') + QChar(0x2026) << 0;
        QTest::newRow("an error of 1 MiB") << mission("error(string.rep('y', 1024 * 1024))") << runtime
                                           << QStringLiteral("Błąd Lua: ") + QString(4096, 'y') + QChar(0x2026) << 0;
        // Cut before a whole letter, never inside it.
        QTest::newRow("an error of long letters") << QByteArray("error('a' .. string.rep('ż', 3000))\n") << runtime
                                                  << QStringLiteral("Błąd Lua: a") + QString(2047, QChar(0x017C)) + QChar(0x2026)
                                                  << 0;
        // The cut is made in Lua's English text without its position: "unexpected symbol near '"
        // takes 24 bytes and the token's own quote one more, so 4096 - 25 = 4071 letters are left.
        // Then the text is translated.
        QTest::newRow("a syntax error near a long token")
            << QByteArray("x = 1 '") + QByteArray(100000, 'z') + "'\n" << int(LuaError::Kind::Syntax)
            << QStringLiteral("nieoczekiwany symbol w pobliżu ''") + QString(4096 - 25, 'z') + QChar(0x2026) << 0;
    }

    void resultsBoundedInTheChecker()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, missions);
        const MissionRun run = runChecked(script, 1);
        QCOMPARE(run.error.has_value(), kind >= 0);
        if (run.error) {
            QCOMPARE(int(run.error->kind), kind);
            // Compared at its end, because the note about the tables may follow the text of
            // another error. The failure shows 300 characters at most, since these messages are
            // long.
            QVERIFY2(run.error->message.endsWith(message), qPrintable(run.error->message.left(300)));
        }
        // This holds also for runs with an error: an error does not throw away the missions given
        // before it.
        QCOMPARE(run.missions.size(), missions);
        if (missions > 0) {
            QCOMPARE(run.missions.first().value("ID").toInt(), 1);
            QCOMPARE(run.missions.last().value("ID").toInt(), missions);
        }
    }

    // Every error reads as Polish text, once, in the script's own encoding.
    void scriptMessages_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("error()") << QByteArray("x = 1\nerror()\n") << 2 << QStringLiteral("błąd bez opisu");
        QTest::newRow("error(nil, 2)") << QByteArray("error(nil, 2)\n") << 1 << QStringLiteral("błąd bez opisu");
        QTest::newRow("error({})") << QByteArray("error({})\n") << 1 << QStringLiteral("błąd: tabela");
        QTest::newRow("error(true)") << QByteArray("error(true)\n") << 1 << QStringLiteral("błąd: wartość logiczna");
        QTest::newRow("error(print)") << QByteArray("error(print)\n") << 1 << QStringLiteral("błąd: funkcja");
        QTest::newRow("error(a coroutine)") << QByteArray("error(coroutine.create(function() end))\n") << 1
                                            << QStringLiteral("błąd: współprogram");
        QTest::newRow("error(42, 0)") << QByteArray("error(42, 0)\n") << 1 << QStringLiteral("Błąd Lua: 42");
        QTest::newRow("a table with __tostring")
            << QByteArray("local e = setmetatable({}, {__tostring = function() return 'opis błędu' end})\nerror(e)\n") << 2
            << QStringLiteral("Błąd Lua: opis błędu");
        // A __tostring that fails, or in the row below gives no text, is not reported itself. The
        // message falls back to the type of the error object.
        QTest::newRow("a __tostring that fails")
            << QByteArray("error(setmetatable({}, {__tostring = function() error('inny') end}))\n") << 1
            << QStringLiteral("błąd: tabela");
        QTest::newRow("a __tostring that gives a table")
            << QByteArray("error(setmetatable({}, {__tostring = function() return {} end}))\n") << 1
            << QStringLiteral("błąd: tabela");
        QTest::newRow("a CP1250 script's letters") << QByteArray("error('Za\xbf\xf3\xb3\xe6')\n") << 1
                                                   << QStringLiteral("Błąd Lua: Zażółć");
        // The script is UTF-8, so its letters are read as such, and just the byte 255, which is no
        // UTF-8, is read as CP1250, where it is a dot above.
        QTest::newRow("a stray byte beside UTF-8 letters") << QByteArray("error('Zażółć \\255')\n") << 1
                                                           << QStringLiteral("Błąd Lua: Zażółć ˙");
        // The byte in the comment makes the whole script CP1250. The bytes 197 and 130 would be
        // one letter in UTF-8, but are shown as two CP1250 characters, because the script decides
        // and not the message.
        QTest::newRow("a CP1250 script with a UTF-8 message")
            << QByteArray("-- \xb3\nerror('\\197\\130')\n") << 2 << QStringLiteral("Błąd Lua: Ĺ‚");
        // Each coroutine.wrap resumes the next one from within the last, which uses the C stack
        // and not just Lua's. Lua bounds these calls, and the message must be the one for a stack
        // overflow.
        QTest::newRow("C stack through coroutine.wrap")
            << QByteArray("local function f() return coroutine.wrap(f)() end\nf()\n") << 1
            << QStringLiteral("przepełnienie stosu (zbyt głęboko zagnieżdżone wywołania)");
        QTest::newRow("an error passed on")
            << QByteArray("local ok, e = pcall(function()\n error('boom')\nend)\nerror(e)\n") << 2
            << QStringLiteral("Błąd Lua: boom");
        // assert() raises its message from a C function, which has no line, so the 2 must come
        // from the script's call.
        QTest::newRow("assert") << QByteArray("\nassert(false)\n") << 2
                                << QStringLiteral("warunek assert nie jest spełniony");
        QTest::newRow("a shebang keeps the lines") << QByteArray("#!/usr/bin/lua\nx = 1\nlocal y = x + nil\n") << 3
                                                   << QStringLiteral("próba działania arytmetycznego na wartości nil");
    }

    void scriptMessages()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, line);
        QFETCH(QString, message);
        const MissionRun run = runChecked(script, 1);
        QVERIFY(run.error);
        QCOMPARE(run.error->line, line);
        // The whole text is compared, not a part as in badScripts(), so a position or a prefix
        // that appears twice would fail here.
        QCOMPARE(run.error->message, message);
    }

    void printIsKeptUpToItsBound()
    {
        const MissionRun small = runChecked("print('Witaj', 1, nil, true)\nprint()\n", 0);
        QVERIFY(!small.error);
        // As in Lua itself, a tab stands between the values and a line end after each call, so
        // print() alone adds an empty line.
        QCOMPARE(small.output, QByteArray("Witaj\t1\tnil\ttrue\n\n"));
        // The loop prints about 10 MB. What is over the bound is dropped without an error, because
        // a script that prints a lot is not wrong.
        const MissionRun flood = runChecked("for i = 1, 100000 do print(string.rep('x', 100)) end\n", 0);
        QVERIFY2(!flood.error, flood.error ? qPrintable(flood.error->message) : "");
        QVERIFY(flood.output.size() <= MissionRun::maxOutputBytes);
        // A printed line has 101 bytes, so the output must be filled to within two lines of the
        // bound; a larger gap would mean that the keeping stopped too early.
        QVERIFY(flood.output.size() > MissionRun::maxOutputBytes - 200);
    }

    // The deadline counts the wall clock: copying long strings costs few instructions.
    void longCopiesEndOnTime()
    {
        LuaLimits limits;
        limits.seconds = 0.3;
        QElapsedTimer timer;
        timer.start();
        const MissionRun run = runChecked(
            mission("local s = string.rep('x', 8 * 2^20)\nwhile true do local t = s .. 'a' end"), 1, limits);
        QVERIFY(run.error);
        QCOMPARE(run.error->kind, LuaError::Kind::TimeLimit);
        // Far more than 0.3 seconds, to leave time for a slow machine to stop the checker, but too
        // little for a script that nobody stops.
        QVERIFY(timer.elapsed() < 5000);
        // The next script gets a new checker.
        const MissionRun next = runChecked(mission("AIM_AddMission({ID = MissionID})"), 7);
        QVERIFY(!next.error);
        QCOMPARE(next.missions.first().value("ID").toInt(), 7);
    }

    // A checker that dies under a script is a finding, and the next script runs in a new one.
    void checkerKilledUnderAScript()
    {
        // Written by the thread and read after join(), which is what makes it safe to use without
        // a lock.
        MissionRun run;
        std::thread running([&] {
            LuaLimits limits;
            // Long enough that the deadline cannot end the script before the signal does, which
            // would give another kind of error.
            limits.seconds = 20;
            run = runChecked(mission("xpcall(function() while true do end end, function() while true do end end)"), 1,
                             limits);
        });
        // The signal must meet a checker that is working on the script. One that is still starting
        // or waiting is not in state R yet.
        QTRY_VERIFY_WITH_TIMEOUT(!checkerProcesses().isEmpty() && checkerProcesses().first().state == 'R', 5000);
        // SIGABRT, as a failed assertion sends it: sanitizer builds take SIGSEGV over.
        for (const ProcessState &process : checkerProcesses())
            abortProcess(process.pid);
        running.join();
        QVERIFY(run.error);
        QCOMPARE(run.error->kind, LuaError::Kind::Aborted);
        QVERIFY2(run.error->message.startsWith(QStringLiteral("sprawdzanie przerwane: ")), qPrintable(run.error->message));
#ifdef Q_OS_WIN
        // On Windows, abort() in the C runtime ends a process with exit code 3; there is no signal
        // to name.
        QVERIFY2(run.error->message.contains(QStringLiteral("z kodem 3")), qPrintable(run.error->message));
#else
        QVERIFY2(run.error->message.contains(QStringLiteral("sygnałem %1 (przerwanie programu)").arg(SIGABRT)), qPrintable(run.error->message));
#endif
        QVERIFY(!runChecked(mission("AIM_AddMission({})"), 1).error);
    }

    // A checker runs below the editor's priority so typing wins the processor, and at the same
    // level whether the thread that starts it is the editor's or one already lowered.
    void checkersRunBelowTheEditor_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("fromLoweredThread");
        QTest::newRow("interactive, from the editor's thread") << int(CheckerRole::Interactive) << false;
        QTest::newRow("interactive, from a lowered thread") << int(CheckerRole::Interactive) << true;
        QTest::newRow("batch, from the editor's thread") << int(CheckerRole::Batch) << false;
        QTest::newRow("batch, from a lowered thread") << int(CheckerRole::Batch) << true;
    }

    void checkersRunBelowTheEditor()
    {
        QFETCH(int, role);
        QFETCH(bool, fromLoweredThread);
        // The priority is given when a checker starts, so one left from an earlier test would show
        // the level of that start and not of this one.
        stopCheckers();
        QVERIFY(checkerProcesses().isEmpty());
        MissionRun run;
        // A thread of its own, because lowering is meant for the calling thread and cannot in
        // general be undone without rights; the main thread has to keep its level for the
        // comparison below.
        std::thread starter([&] {
            if (fromLoweredThread)
                lowerThreadToBackground();
            run = runMissionScript(mission("AIM_AddMission({})"), 1, CheckerRole(role));
        });
        starter.join();
        QVERIFY(!run.error);
        const int editor = ownNiceness();
        const auto processes = checkerProcesses();
        QCOMPARE(processes.size(), 1);
        // The step is counted from the editor's level. If it were added to a thread already
        // lowered, the checker would end up two steps down. Nice values stop at 19, hence the
        // minimum.
        QCOMPARE(processes.first().niceness, std::min(editor + kBackgroundNicenessStep, 19));
        QVERIFY(processes.first().niceness > editor);
    }

    void cancelledRunEndsAtOnce()
    {
        std::atomic_bool cancel = false;
        MissionRun run;
        QElapsedTimer timer;
        timer.start();
        std::thread running([&] {
            // This script ends by the deadline or by the flag alone, so the kind of the error
            // tells which of the two ended it.
            run = runMissionScript(mission("xpcall(function() while true do end end, function() while true do end end)"),
                                   1, CheckerRole::Interactive, LuaLimits(), &cancel);
        });
        // Time for the script to get to the checker and start, so that a running script is
        // cancelled and not one still in the queue.
        QTest::qWait(200);
        cancel = true;
        running.join();
        QVERIFY(run.error);
        QCOMPARE(run.error->kind, LuaError::Kind::Cancelled);
        QVERIFY(timer.elapsed() < 4000);
    }

    // Scripts queued behind one that ends the checker still run, each with its own result.
    void queueOutlivesABrokenChecker_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<int>("kind");
        QTest::newRow("past its deadline") << false << int(LuaError::Kind::TimeLimit);
        QTest::newRow("checker killed") << true << int(LuaError::Kind::Aborted);
    }

    void queueOutlivesABrokenChecker()
    {
        QFETCH(bool, killed);
        QFETCH(int, kind);
        const QByteArray plain = mission("AIM_AddMission({ID = MissionID})");
        LuaLimits endless;
        // When the checker is to be killed, the deadline is moved out of the way; otherwise the
        // deadline is what ends script 2.
        endless.seconds = killed ? 20 : 0.5;
        std::vector<std::future<MissionRun>> runs;
        for (int n = 0; n < 2; ++n)
            runs.push_back(startMissionScript(plain, n, CheckerRole::Batch));
        // Script 2 breaks the checker. Two plain ones are queued before it and nine after it, so
        // results already given and scripts still waiting are both covered.
        runs.push_back(startMissionScript(kEndless, 2, CheckerRole::Batch, endless));
        for (int n = 3; n < 12; ++n)
            runs.push_back(startMissionScript(plain, n, CheckerRole::Batch));
        if (killed) {
            // When script 1 is done, the endless script is next, so the busy checker waited for
            // below is working on that one. Killed earlier, the checker would take a plain script
            // down with it.
            runs[1].wait();
            QTRY_VERIFY_WITH_TIMEOUT(!checkerProcesses().isEmpty() && !noCheckerBusy(), 5000);
            for (const ProcessState &process : checkerProcesses())
                abortProcess(process.pid);
        }
        for (int n = 0; n < int(runs.size()); ++n) {
            const MissionRun run = runs[size_t(n)].get();
            if (n == 2) {
                QVERIFY(run.error);
                QCOMPARE(int(run.error->kind), kind);
            } else {
                // The number shows that a result belongs to its own script: a result lost or moved
                // by one place would carry another ID.
                QVERIFY2(gaveMission(run, n), qPrintable(QString::number(n)));
            }
        }
    }

    // A script's time counts from when the checker starts on it, not from when it was queued.
    void queuedScriptGetsItsWholeTime()
    {
        LuaLimits slow;
        // The loop needs about 2 instructions a turn, 3e8 in all, which is past the default limit
        // of 10 million and well below this one.
        slow.instructions = 2'000'000'000;
        slow.seconds = 30;
        LuaLimits quick;
        // The second script waits far longer than this behind the first. If its time ran from the
        // moment it was queued, it would be over before it started.
        quick.seconds = 0.2;
        std::future<MissionRun> first =
            startMissionScript(mission("local x = 0\nfor i = 1, 1.5e8 do x = x + i end\nAIM_AddMission({ID = MissionID})"),
                               1, CheckerRole::Batch, slow);
        std::future<MissionRun> second =
            startMissionScript(mission("AIM_AddMission({ID = MissionID})"), 2, CheckerRole::Batch, quick);
        QVERIFY(gaveMission(first.get(), 1));
        const MissionRun run = second.get();
        QVERIFY2(gaveMission(run, 2), run.error ? qPrintable(run.error->message) : "");
    }

    // A script near the size limit reaches the checker whole, with small ones queued on both sides.
    void largeScriptAmongSmallOnes()
    {
        const QByteArray plain = mission("AIM_AddMission({ID = MissionID})");
        // The bulk is a comment, so the script stays quick to run, and a statement follows it:
        // text cut off or mixed up on the way would hardly still give the right mission.
        const QByteArray large = plain + "--" + QByteArray(15 * 1024 * 1024, '-') + "\nx = 1\n";
        std::vector<std::future<MissionRun>> runs;
        for (int n = 0; n < 7; ++n)
            runs.push_back(startMissionScript(n == 3 ? large : plain, n, CheckerRole::Batch));
        for (int n = 0; n < 7; ++n)
            QVERIFY2(gaveMission(runs[size_t(n)].get(), n), qPrintable(QString::number(n)));
    }

    // What the checker answers arrives as it was; a damaged answer is refused, never half read.
    void repliesRoundTrip_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("a run with results") << false;
        QTest::newRow("a run that failed") << true;
    }

    void repliesRoundTrip()
    {
        QFETCH(bool, failed);
        MissionRun sent = fullRun();
        if (failed)
            sent.error = LuaError{LuaError::Kind::Runtime, 5, QStringLiteral("próba wywołania wartości nil")};
        const QByteArray message = CheckerProtocol::encodeRun(sent);
        // A message is a header of fixed size and a payload. The header must state exactly the
        // length of what follows, since the reader waits for that many bytes.
        QCOMPARE(CheckerProtocol::payloadSize(message.constData(), CheckerProtocol::MaxReplyBytes),
                 message.size() - CheckerProtocol::HeaderBytes);
        const QByteArray payload = message.mid(CheckerProtocol::HeaderBytes);
        MissionRun got;
        QVERIFY(CheckerProtocol::decodeRun(payload, got));
        QCOMPARE(got.error.has_value(), failed);
        if (failed) {
            QCOMPARE(got.error->kind, LuaError::Kind::Runtime);
            QCOMPARE(got.error->line, 5);
            QCOMPARE(got.error->message, sent.error->message);
        }
        // The results are compared for the failed run as well: an error travels beside the other
        // parts and does not replace them.
        QCOMPARE(got.hasLoadMission, true);
        QCOMPARE(got.missions, sent.missions);
        const LuaTable inner = got.missions.first().value("Tabela").toMap();
        // Two numbers in a QVariant can be equal although their types differ, so the types the
        // reader relies on are tested by themselves.
        QCOMPARE(inner.value("x").typeId(), QMetaType::QByteArray);
        QCOMPARE(inner.value("1").typeId(), QMetaType::Double);
        QCOMPARE(inner.value("deep").toMap().value("b").typeId(), QMetaType::Bool);
        QCOMPARE(got.missionLines, sent.missionLines);
        QCOMPARE(got.newMissionLine, 7);
        QCOMPARE(got.fieldLines, sent.fieldLines);
        QCOMPARE(got.output, sent.output);
        QCOMPARE(got.globals.size(), 2);
        QCOMPARE(got.globals[1].name, QByteArray("Nieznana"));
        QCOMPARE(got.globals[1].line, 11);
        QCOMPARE(got.globals[0].set, true);
        QCOMPARE(got.globals[1].set, false);

        // The payload is cut at each length from 0 to one byte less than the whole. No cut may
        // pass, or a reply broken off could look like a run with fewer results.
        for (qsizetype size = 0; size < payload.size(); ++size) {
            MissionRun cut;
            QVERIFY2(!CheckerProtocol::decodeRun(payload.left(size), cut), qPrintable(QString::number(size)));
        }
        MissionRun longer;
        // One byte too many is refused too, so decoding must use up the payload exactly.
        QVERIFY(!CheckerProtocol::decodeRun(payload + '\0', longer));
    }

    void requestsRoundTrip()
    {
        LuaLimits limits;
        // The four limits get values that differ from each other, so two of them written in one
        // order and read in another would be noticed.
        limits.maxScriptBytes = 1234;
        limits.memoryBytes = 5 * 1024 * 1024;
        limits.instructions = 777;
        limits.seconds = 0.25;
        // The length is given because of the zero byte. Together with the byte 0xff it shows that
        // a script travels as bytes and not as text.
        const QByteArray script("function LoadMission(id)\r\n\0\xff end", 33);
        const QByteArray message = CheckerProtocol::encodeRequest({script, 42, limits});
        QCOMPARE(CheckerProtocol::payloadSize(message.constData(), CheckerProtocol::MaxRequestBytes),
                 message.size() - CheckerProtocol::HeaderBytes);
        CheckerProtocol::Request got;
        QVERIFY(CheckerProtocol::decodeRequest(message.mid(CheckerProtocol::HeaderBytes), got));
        QCOMPARE(got.script, script);
        QCOMPARE(got.missionNumber, 42);
        QCOMPARE(got.limits.maxScriptBytes, 1234);
        QCOMPARE(got.limits.memoryBytes, size_t(5 * 1024 * 1024));
        QCOMPARE(got.limits.instructions, 777L);
        QCOMPARE(got.limits.seconds, 0.25);
        // The last byte is missing here, and the request must be refused as a whole.
        QVERIFY(!CheckerProtocol::decodeRequest(message.mid(CheckerProtocol::HeaderBytes).chopped(1), got));
    }

    // A checker that cannot start says why, in the system's words.
    void missingChecker_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << false << QStringLiteral("nie ma takiego pliku ani katalogu");
        QTest::newRow("not executable") << true << QStringLiteral("brak uprawnień");
    }

    void missingChecker()
    {
        QFETCH(bool, exists);
        QFETCH(QString, reason);
        const QString program = QStringLiteral(GRIMWAKE_CHECKER);
        QTemporaryDir dir;
        const QString path = dir.filePath("grimwake-checker");
        if (exists) {
            QFile notExecutable(path);
            // Opening the file for writing creates it without the right to execute, so the start
            // fails for another reason than a missing file.
            QVERIFY(notExecutable.open(QIODevice::WriteOnly));
        }
        setCheckerProgram(path);
        // A checker that is still running would simply take the script, and the program set above
        // would not be started at all.
        stopCheckers();
        const MissionRun run = runChecked(mission("AIM_AddMission({})"), 1);
        // Put back before the first check, because a check that fails leaves the function at once
        // and the later tests would then have no checker.
        setCheckerProgram(program);
        QVERIFY(run.error);
        QCOMPARE(run.error->kind, LuaError::Kind::Unavailable);
        QCOMPARE(run.error->message,
                 QStringLiteral("nie można uruchomić programu sprawdzającego %1: %2").arg(QDir::toNativeSeparators(path), reason));
        // A failed start must not stick: with the right program set again, the next script runs.
        QVERIFY(!runChecked(mission("AIM_AddMission({})"), 1).error);
    }

    // The sandbox's own clock, apart from the editor's deadline: a script that the instruction
    // count does not stop ends with the time limit, at its line, in whichever way it spends the
    // time (but in an error handler, where Lua calls no hook: there only the deadline ends it).
    void sandboxClockIsTheTimeLimit_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<long>("instructions");
        QTest::addColumn<int>("line");
        // With the largest number as the count, the instruction limit cannot be reached, so the
        // clock is left to end the loops.
        const long endless = std::numeric_limits<long>::max();
        QTest::newRow("a loop") << mission("local n = 0\nwhile true do n = n + 1 end") << endless << 3;
        QTest::newRow("a loop under pcall") << mission("pcall(function()\n while true do end end)") << endless << 4;
        // Each copy is one instruction: the clock stops them long before the count would, in the
        // allocation of a copy, where no line is known.
        QTest::newRow("copies of a long string")
            << mission("local s = string.rep('x', 16 * 2^20)\nwhile true do local t = s .. 'a' end") << 999L << 0;
    }

    void sandboxClockIsTheTimeLimit()
    {
        QFETCH(QByteArray, script);
        QFETCH(long, instructions);
        QFETCH(int, line);
        LuaLimits limits;
        limits.instructions = instructions;
        limits.seconds = 0.05;
        // The sandbox runs in this program, with no checker process and no deadline from outside,
        // so a time limit can come from its own clock only.
        const MissionRun run = runInSandbox(script, 1, limits);
        QVERIFY(run.error);
        QCOMPARE(run.error->kind, LuaError::Kind::TimeLimit);
        QCOMPARE(run.error->message, QStringLiteral("skrypt działał dłużej niż 0.05 s"));
        if (line > 0)
            QVERIFY2(run.error->line >= 2 && run.error->line <= line, qPrintable(QString::number(run.error->line)));
    }

    // Back to back in the batch checker with a short budget, each script gets the time limit,
    // and the scripts after them run.
    void backToBackTimeLimits()
    {
        LuaLimits limits;
        limits.instructions = std::numeric_limits<long>::max();
        limits.seconds = 0.3;
        std::vector<std::future<MissionRun>> runs;
        // Together the four need about 1.2 seconds one after another, four times the budget of
        // one. The last of them passes only if its time starts with its own run.
        for (int n = 0; n < 4; ++n)
            runs.push_back(startMissionScript(mission("while true do end"), n, CheckerRole::Batch, limits));
        // The script after them gets the default limits, so it also shows that the short budget
        // does not stay in the checker.
        runs.push_back(startMissionScript(mission("AIM_AddMission({ID = MissionID})"), 4, CheckerRole::Batch));
        for (int n = 0; n < 4; ++n) {
            const MissionRun run = runs[size_t(n)].get();
            QVERIFY(run.error);
            QCOMPARE(run.error->kind, LuaError::Kind::TimeLimit);
            QCOMPARE(run.error->message, QStringLiteral("skrypt działał dłużej niż 0.3 s"));
        }
        QVERIFY(gaveMission(runs[4].get(), 4));
    }

    // The checker moves its CPU ceiling before each script, also when the scripts come with
    // pauses longer than the half second it may skip a look in: in a process of its own, more
    // CPU time in all than one script's budget ends without the ceiling's signal.
    void cpuCeilingFollowsScriptsWithPauses()
    {
#ifdef Q_OS_WIN
        QSKIP("On Windows the job object's time limit is the ceiling: the checker moves none.");
#else
        // The CPU ceiling belongs to the whole process and ends it by a signal, so it is tried in
        // a child whose end the test can look at.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Each script uses most of its budget of a second; five of them pass the first ceiling.
            for (int script = 0; script < 5; ++script) {
                // Called before the work, as the checker does before a script: each call has to
                // leave room for one more budget of a second, counted from the CPU time used so
                // far.
                raiseCpuCeiling(1);
                const auto start = std::clock();
                // std::clock() counts CPU time and not the time on the wall, so the loop uses 0.8
                // seconds of the budget however busy the machine is. Five rounds make 4 seconds.
                while (std::clock() - start < CLOCKS_PER_SEC * 8 / 10) {
                }
                usleep(550 * 1000);
            }
            // Ends the child without the exit handlers and buffers it copied from the test
            // program, which belong to the parent.
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Tested before the exit code, which has a meaning only when no signal ended the child.
        QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("signal %1").arg(WTERMSIG(status))));
        QCOMPARE(WEXITSTATUS(status), 0);
#endif
    }

    // What the checker keeps after a script that took all the memory it may, and after the
    // largest script, stays small: the next scripts do not start from a swollen process.
    void checkerMemoryStaysBounded()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("The sanitizer's allocator keeps freed memory in quarantine: the checker's size says nothing.");
#endif
        stopCheckers();
        QVERIFY(gaveMission(runChecked(mission("AIM_AddMission({ID = MissionID})"), 1), 1));
        // Measured after one plain script, so the memory a checker takes for its first run counts
        // as its normal size and not as growth.
        const qint64 fresh = checkerResidentKiB();
        // A size that could not be read is 0 and would make the comparison at the end meaningless.
        QVERIFY(fresh > 0);
        const MissionRun hungry =
            runChecked(mission("local t = {}\nlocal i = 0\nwhile true do i = i + 1; t[i] = {i, i, i} end"), 1);
        QVERIFY(hungry.error);
        QCOMPARE(hungry.error->kind, LuaError::Kind::MemoryLimit);
        const QByteArray large = mission("AIM_AddMission({ID = MissionID})") + "--" + QByteArray(15 * 1024 * 1024, '-') + "\n";
        QVERIFY(gaveMission(runChecked(large, 2), 2));
        // A small script comes last, because the size that matters is the one the scripts after a
        // large one would find.
        QVERIFY(gaveMission(runChecked(mission("AIM_AddMission({ID = MissionID})"), 3), 3));
        const qint64 after = checkerResidentKiB();
        // The margin is 8 MiB. Keeping the memory of the hungry script, up to 64 MB, or the 15 MB
        // of the large one would go past it.
        QVERIFY2(after < fresh + 8 * 1024, qPrintable(QStringLiteral("%1 KiB, %2 KiB fresh").arg(after).arg(fresh)));
    }

    void polishMessages_data()
    {
        QTest::addColumn<QString>("lua");
        QTest::addColumn<QString>("polish");
        QTest::newRow("call a field") << "attempt to call field 'x' (a nil value)"
                                      << "próba wywołania wartości nil (pole 'x')";
        // Lua's word for the kind of variable is translated and moved behind in brackets, while
        // the names of types, such as table, stay as Lua writes them.
        QTest::newRow("concatenate") << "attempt to concatenate upvalue 'u' (a table value)"
                                     << "próba złączenia wartości table (zmienna zewnętrzna 'u')";
        QTest::newRow("compare") << "attempt to compare number with nil" << "próba porównania wartości number z nil";
        // Lua could not name the variable here, and then the brackets are left out rather than
        // shown empty.
        QTest::newRow("index without a name") << "attempt to index a nil value" << "próba indeksowania wartości nil";
        QTest::newRow("for") << "'for' limit must be a number" << "granica pętli 'for' musi być liczbą";
        QTest::newRow("eof expected") << "'<eof>' expected near 'end'" << "oczekiwano końca pliku w pobliżu 'end'";
        // The text from the script is put into a translated pattern. A %1 within it must stay as
        // it is and not be taken for a place to fill.
        QTest::newRow("a % in the script's words") << "unexpected symbol near '%1'"
                                                   << "nieoczekiwany symbol w pobliżu '%1'";
        // A message without a translation is still shown, in Lua's words behind a Polish prefix,
        // so nothing is lost when Lua says something unexpected.
        QTest::newRow("any other") << "something odd" << "Błąd Lua: something odd";
    }

    void polishMessages()
    {
        QFETCH(QString, lua);
        QFETCH(QString, polish);
        QCOMPARE(polishLuaMessage(lua), polish);
    }
};

// Starts the tests with a QCoreApplication, so they need no display, and checkerProcesses() can
// ask it for the process number.
QTEST_GUILESS_MAIN(TestLua)
#include "test_lua.moc"
