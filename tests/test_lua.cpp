/*
 * Exercises the Lua engine through checkLuaSyntax, which takes a script's bytes, and
 * runMissionScript, which also takes a mission number and optional limits. The run tests read back
 * the tables that LoadMission hands to AIM_AddMission and the lines of those calls, or the kind,
 * line and text of the error that ended the script. Table-driven tests come in pairs: the slot
 * ending in _data supplies rows, and its partner runs once for each row. Helper mission() wraps a
 * body in LoadMission, which shifts the expected line numbers by one.
 */
#include "lua/luaengine.h"
#include "wizard/missionscript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TestLua : public QObject
{
    Q_OBJECT

private slots:
    // Kind -1 means that no error is expected, and the line and message of such a row are not
    // looked at. An empty message in a failing row means that its wording is not compared.
    void syntax_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const int syntax = int(LuaError::Kind::Syntax);
        QTest::newRow("valid") << QByteArray("x = 1\r\ny = {1, 2}\r\n") << -1 << 0 << QString();
        QTest::newRow("empty") << QByteArray() << -1 << 0 << QString();
        QTest::newRow("unexpected symbol") << QByteArray("x = 1\r\n= 2\r\n") << syntax << 2
                                           << QStringLiteral("unexpected symbol near '='");
        QTest::newRow("missing end") << QByteArray("function f()\n  return 1\n") << syntax << 3
                                     << QStringLiteral("'end' expected (to close 'function' at line 1) near '<eof>'");
        QTest::newRow("lone cr lines") << QByteArray("a = 1\rb = 2\rc = = 3\r") << syntax << 3
                                       << QStringLiteral("unexpected symbol near '='");
        QTest::newRow("cp1250 in strings and comments")
            << QByteArray("-- za\xbf\xf3\xb3\xe6\r\nx = 'g\xea\x9c\x6c\xb9'\r\n") << -1 << 0 << QString();
        // Byte 0xB3 is 179 in decimal, the number the message shows. The row above has the same
        // byte in a comment, where it is accepted.
        QTest::newRow("cp1250 letter as a name") << QByteArray("x = \xb3\r\n") << syntax << 1
                                                 << QStringLiteral("unexpected symbol near '\\179'");
        // The length is given because a QByteArray made from a plain literal would stop at the
        // nul. The 10 bytes count the nul and the newline.
        QTest::newRow("nul in a string") << QByteArray("x = 'a\0b'\n", 10) << -1 << 0 << QString();
        QTest::newRow("nul in the code") << QByteArray("x = 1\n\0\n", 8) << syntax << 2
                                         << QStringLiteral("unexpected symbol");
        QTest::newRow("bytecode") << kBytecode << int(LuaError::Kind::Precompiled) << 1 << QString();
        // Spaces alone are valid Lua, so nothing but the size can be the reason for refusal.
        QTest::newRow("50 MB") << QByteArray(50 * 1024 * 1024, ' ') << int(LuaError::Kind::TooLarge) << 0
                               << QString();
    }

    void syntax()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(QString, message);
        const std::optional<LuaError> error = checkLuaSyntax(script);
        QCOMPARE(error.has_value(), kind >= 0);
        if (!error)
            return;
        QCOMPARE(int(error->kind), kind);
        QCOMPARE(error->line, line);
        // Even where a row gives no wording, the error must carry some text.
        QVERIFY(!error->message.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(error->message, message);
    }

    // Goes full circle: wizard values become script bytes, the script is run, and the captured
    // table must hold the values again.
    void capturesWizardMission()
    {
        MissionWizardValues values;
        values.ComboBox1 = 3;
        values.SpinEdit1 = 7;
        values.ListBox1 = {QStringLiteral("12345"), QStringLiteral("23456")};
        values.GroupBox5Enabled = true;
        values.ZadanieA = 4;
        values.ZadanieB = 12;
        values.CheckBox3 = true;
        const MissionRun run = runMissionScript(MissionScriptBytes(values), 3);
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
        // The type is checked apart from the value, since toBool() would also turn a number such
        // as 1 into true.
        QCOMPARE(fields.value("MissionOK").typeId(), QMetaType::Bool);
        QCOMPARE(fields.value("MissionOK").toBool(), true);
        QVERIFY(!fields.contains("NextMission3"));
        QCOMPARE(run.missionLines.first(), MissionScriptBytes(values).count('\n') - 2);
    }

    void capturesNestedValuesAsTheyAre()
    {
        // The letter a is written as \x61 because a plain a after \xbf would be read as part of
        // that hex escape.
        const QByteArray script = mission("local M = {Name = 'Wie\xbf\x61', Ok = false, Half = 0.5, Points = {11, 22, {x = 1}}}\n"
                                          "M.Nul = 'a\\0b'\nM.f = function() end\nAIM_AddMission(M)\nAIM_AddMission({ID = MissionID})");
        const MissionRun run = runMissionScript(script, 42);
        QVERIFY(!run.error);
        QCOMPARE(run.missions.size(), 2);
        const LuaTable &fields = run.missions.first();
        QCOMPARE(fields.value("Name").toByteArray(), QByteArray("Wie\xbf\x61"));
        // The script holds the Lua escape \0, so the string is three bytes long with a nul in the
        // middle and must not be cut there.
        QCOMPARE(fields.value("Nul").toByteArray(), QByteArray("a\0b", 3));
        QCOMPARE(fields.value("Ok").toBool(), false);
        // A missing key would read as false as well; isValid() proves that the field was captured.
        QVERIFY(fields.value("Ok").isValid());
        QCOMPARE(fields.value("Half").toDouble(), 0.5);
        // A function has no counterpart in the captured table: it is left out, and the rest of the
        // mission is kept.
        QVERIFY(!fields.contains("f"));
        // A nested table arrives as a map with text keys, so Lua's index 1 is found under "1".
        const LuaTable points = fields.value("Points").toMap();
        QCOMPARE(points.value("1").toInt(), 11);
        QCOMPARE(points.value("2").toInt(), 22);
        QCOMPARE(points.value("3").toMap().value("x").toInt(), 1);
        QCOMPARE(run.missions.last().value("ID").toInt(), 42);
        QCOMPARE(run.missionLines, (QList<int>{5, 6}));
    }

    // These scripts are no failures: they run without an error and add no mission. A LoadMission
    // that is not a function counts as absent.
    void missionsThatGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("hasLoadMission");
        QTest::newRow("no LoadMission") << QByteArray("NewMission = {}\n") << false;
        QTest::newRow("LoadMission not a function") << QByteArray("LoadMission = 3\n") << false;
        // Filling a global table is not enough; a mission counts when it is passed to
        // AIM_AddMission.
        QTest::newRow("AIM_AddMission never called") << mission("NewMission = {}") << true;
        QTest::newRow("placeholder") << QByteArray("-- Ten plik Mission.lua jest pusty.\r\n") << false;
    }

    void missionsThatGiveNothing()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, hasLoadMission);
        const MissionRun run = runMissionScript(script, 0);
        QVERIFY(!run.error);
        QCOMPARE(run.hasLoadMission, hasLoadMission);
        QVERIFY(run.missions.isEmpty());
    }

    // Each hostile or broken script ends with its own error, nothing outside is touched.
    void badScripts_data()
    {
        // A line of 0 means that the line is not compared, as where a limit may strike at more
        // than one line. The sign @ in a script stands for the test's temporary folder and is
        // replaced before the run.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const int runtime = int(LuaError::Kind::Runtime);
        const int instructions = int(LuaError::Kind::InstructionLimit);
        const int memory = int(LuaError::Kind::MemoryLimit);
        QTest::newRow("endless loop") << mission("local n = 0\nwhile true do\n n = n + 1\nend") << instructions << 0
                                      << QString();
        QTest::newRow("endless loop at load") << QByteArray("x = 1\nrepeat until false\n") << instructions << 2
                                              << QString();
        // The outer loop would start the inner one again if pcall could swallow the limit's error,
        // so the limit has to end the whole run.
        QTest::newRow("endless loop under pcall")
            << mission("while true do pcall(function() while true do end end) end") << instructions << 0 << QString();
        // A coroutine runs on a Lua thread of its own, and the instruction limit has to hold there
        // too.
        QTest::newRow("endless loop in a coroutine")
            << mission("coroutine.wrap(function() while true do end end)()") << instructions << 0 << QString();
        // Every new table stays reachable through t, so the collector can free none of them and
        // memory runs out before the instructions do.
        QTest::newRow("endless allocation")
            << mission("local t = {}\nlocal i = 0\nwhile true do i = i + 1; t[i] = {i, i, i} end") << memory << 0
            << QString();
        // The string doubles each round, so 30 rounds would already make 1 GiB: memory ends this
        // long before the instruction count could.
        QTest::newRow("endless string growth") << mission("local s = 'x'\nwhile true do s = s .. s end") << memory << 0
                                               << QString();
        // The addition still waits for the inner result, so each call keeps its stack frame until
        // the stack is full.
        QTest::newRow("endless recursion") << mission("local function f(n) return 1 + f(n + 1) end\nf(1)") << runtime
                                           << 2 << QStringLiteral("stack overflow");
        // A tail call reuses its frame, so the stack never fills and the instruction limit must
        // stop it instead.
        QTest::newRow("endless tail call") << mission("local function f(n) return f(n + 1) end\nf(1)")
                                           << instructions << 0 << QString();
        QTest::newRow("os.execute") << mission("os.execute('touch @/executed')") << runtime << 2
                                    << QStringLiteral("attempt to index global 'os' (a nil value)");
        QTest::newRow("io.open") << mission("io.open('@/opened', 'w'):write('x')") << runtime << 2
                                 << QStringLiteral("attempt to index global 'io' (a nil value)");
        QTest::newRow("require") << QByteArray("require('os').execute('touch @/required')\n") << runtime << 1
                                 << QStringLiteral("attempt to call global 'require' (a nil value)");
        // getfenv(0) itself works and returns the global table, but os is missing there as well.
        // Hence the message speaks of a field, not of a global.
        QTest::newRow("environment") << QByteArray("getfenv(0).os.execute('touch @/env')\n") << runtime << 1
                                     << QStringLiteral("attempt to index field 'os' (a nil value)");
        QTest::newRow("dofile") << QByteArray("dofile('@/x.lua')\n") << runtime << 1
                                << QStringLiteral("attempt to call global 'dofile' (a nil value)");
        QTest::newRow("string.dump") << QByteArray("local f = string.dump(print)\n") << runtime << 1
                                     << QStringLiteral("attempt to call field 'dump' (a nil value)");
        QTest::newRow("loadstring of bytecode")
            << QByteArray("local f, e = loadstring(...)\nassert(f, e)\n").replace("...", "'" + kBytecode.mid(0, 5).replace("\x1b", "\\27") + "'")
            << runtime << 2 << QStringLiteral("skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
        QTest::newRow("load of bytecode")
            << QByteArray("local p = {'\\27Lua', 'Q'}\nlocal f, e = load(function() return table.remove(p, 1) end)\nassert(f, e)\n")
            << runtime << 3 << QStringLiteral("skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
        // Two bytes repeated 2^40 times would be 2 TiB. The expected error is the function's own,
        // not the memory limit.
        QTest::newRow("string.rep without end") << QByteArray("local s = string.rep('ab', 2^40)\n") << runtime << 1
                                                << QStringLiteral("string.rep: wynik byłby za długi");
        // Matching happens inside a single library call, where Lua's instruction count stands
        // still. The expected error shows that find is not offered at all.
        QTest::newRow("a pattern that never ends") << QByteArray("local i = ('a'):rep(5000):find(('a-'):rep(40) .. 'b')\n")
                                                   << runtime << 1 << QStringLiteral("attempt to call method 'find' (a nil value)");
        QTest::newRow("a table that holds itself") << mission("local t = {}\nt.t = t\nAIM_AddMission(t)") << runtime
                                                   << 4 << QString();
        QTest::newRow("error without a position") << mission("\nerror('broken', 0)") << runtime << 3
                                                  << QStringLiteral("broken");
        // An error value that is a table has no text of its own, so a substitute text is expected.
        QTest::newRow("error object a table") << mission("error({})") << runtime << 2
                                              << QStringLiteral("(error object is a table value)");
        QTest::newRow("AIM_AddMission without a table") << mission("AIM_AddMission(nil)") << runtime << 2
                                                        << QStringLiteral("bad argument #1 to 'AIM_AddMission' (table expected, got nil)");
        QTest::newRow("bytecode") << kBytecode << int(LuaError::Kind::Precompiled) << 1 << QString();
        // Lua's loader takes any chunk that starts with this byte as binary, whatever follows.
        QTest::newRow("escape byte without Lua") << QByteArray("\x1b" "x = 1\n") << int(LuaError::Kind::Precompiled) << 1
                                                  << QStringLiteral("skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
        // The dashes continue one comment, so the script would be valid if it were shorter.
        QTest::newRow("50 MB") << QByteArray("x = 1 --") + QByteArray(50 * 1024 * 1024, '-')
                               << int(LuaError::Kind::TooLarge) << 0 << QString();
        QTest::newRow("cp1250 letter") << mission("local x = \xb3") << int(LuaError::Kind::Syntax) << 2
                                       << QStringLiteral("unexpected symbol near '\\179'");
        QTest::newRow("nul") << QByteArray("x = 1\n\0\n", 8) << int(LuaError::Kind::Syntax) << 2
                             << QStringLiteral("unexpected symbol");
    }

    void badScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Gives the scripts a real, empty folder to write to, so that a call that got through
        // would leave a file there for the last check to find.
        script.replace('@', QDir(dir.path()).absolutePath().toUtf8());
        const MissionRun run = runMissionScript(script, 1);
        QVERIFY(run.error);
        QCOMPARE(int(run.error->kind), kind);
        if (line > 0)
            QCOMPARE(run.error->line, line);
        QVERIFY(!run.error->message.isEmpty());
        if (!message.isEmpty())
            QVERIFY2(run.error->message.contains(message), qPrintable(run.error->message));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // Copying long strings costs few instructions: the clock ends it.
    void longCopiesEndOnTime()
    {
        // Each round copies 8 MiB in one concatenation and drops the result, so the collector can
        // free it and neither memory nor instructions are what should stop the loop.
        LuaLimits limits;
        limits.seconds = 0.3;
        QElapsedTimer timer;
        timer.start();
        const MissionRun run = runMissionScript(
            mission("local s = string.rep('x', 8 * 2^20)\nwhile true do local t = s .. 'a' end"), 1, limits);
        QVERIFY(run.error);
        QCOMPARE(run.error->kind, LuaError::Kind::TimeLimit);
        // Far above the 0.3 seconds allowed, so a busy machine passes while a loop that runs on
        // for long does not.
        QVERIFY(timer.elapsed() < 5000);
    }
};

// No window is opened here, so the tests run without a GUI application object and need no display.
QTEST_GUILESS_MAIN(TestLua)
#include "test_lua.moc"
