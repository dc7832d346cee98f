/*
 * Builds small campaigns on disk from wizard-written or hand-written Lua scripts, runs the
 * campaign check on them and compares missions, links, findings and offered fixes with exact
 * expectations. Reports then go on to the mission graph, whose nodes, marks and arrows are checked
 * before and after a layout by Graphviz or by the program's own rows. Editing of a script's link
 * lines works on bytes alone and needs no folder. Campaign folders come from one helper that
 * numbers them inside a temporary directory shared by the whole test object, so a slot never sees
 * another slot's missions. Slots ending in _data fill the rows that Qt Test feeds, one at a time,
 * to the slot of the same name without the suffix.
 */
#include "campaigns/campaigncheck.h"
#include "campaigns/checktexts.h"
#include "campaigns/dotlayout.h"
#include "campaigns/linkedit.h"
#include "campaigns/missiongraph.h"
#include "common/textfile.h"
#include "platform.h"
#include "testhelpers.h"
#include "wizard/missionscript.h"
#include "wizard/missiontypes.h"
#include "wizard/wizarddialog.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// A wizard-written mission of this type that leads to next and next2 (0: none).
QByteArray wizardMission(int type, int next, int next2 = 0)
{
    // Values left alone keep the wizard's defaults, so two scripts of the same type differ just in
    // their links. That is what lets linkLineEdits_data compare an edited script with a freshly
    // generated one byte for byte.
    MissionWizardValues values;
    values.ComboBox1 = type;
    values.CheckBox3 = true;
    values.ZadanieA2 = next;
    values.ZadanieB3 = next2;
    // The end of the campaign is set just for a mission that leads nowhere: wizardMission(6, 0)
    // ends it, wizardMission(10, 3, 7) does not.
    values.EndCampaign = next == 0 && next2 == 0;
    return missionScriptBytes(values);
}

// A wizard-written mission whose choice window offers missions a and b, and the special mission.
QByteArray choiceMission(int a, int b, int special)
{
    // The three numbers come out as NextMission, NextMission2 and NextMission3, so
    // choiceMission(1, 1, 2) gives three links, two of them to the same mission.
    MissionWizardValues values;
    values.ComboBox1 = 1;
    values.CheckBox3 = true;
    values.GroupBox5Enabled = true;
    values.ZadanieA = a;
    values.ZadanieB = b;
    values.ZadanieSpecjalneEnabled = true;
    values.ZadanieSpecjalne = special;
    return missionScriptBytes(values);
}

// The line of the script that sets the field, from 1.
int lineOf(const QByteArray &script, const QByteArray &field)
{
    // Counts the line feeds before the first occurrence, so a field on the first line gives 1. The
    // field must occur in the script, and a name that begins another one, as NextMission begins
    // NextMission2, would match whichever comes first.
    return int(script.left(script.indexOf(field)).count('\n')) + 1;
}

QStringList findingTexts(const CampaignReport &report)
{
    QStringList texts;
    for (const CampaignFinding &finding : report.findings)
        texts << finding.mission + ":" + QString::number(finding.line) + ": " + finding.text;
    return texts;
}

} // namespace

// Qt Test calls the private slots by name, and a failed QCOMPARE or QVERIFY returns from the slot
// at once. Whatever a slot must undo therefore has to be undone by a destructor or a scope guard,
// not by code at its end.
class TestCampaignCheck : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes all campaign folders with it, so the paths
    // returned by briefingRoom stay valid through a slot.
    QTemporaryDir m_dir;
    // Raised before use, so the first campaign is c1. Since it never goes back, data rows of one
    // slot get separate folders too.
    int m_fixture = 0;

    // A fresh BriefingRoom folder with these missions (a null script: a folder without Mission.lua).
    QString briefingRoom(const QList<QPair<QString, QByteArray>> &missions)
    {
        // The number is in the parent folder because the last part of the path has to stay
        // BriefingRoom for each campaign.
        const QString folder = m_dir.filePath(QStringLiteral("c%1/BriefingRoom").arg(++m_fixture));
        QDir().mkpath(folder);
        // The mission's folder is made before its script is looked at, which is how a row with
        // QByteArray() becomes a mission without Mission.lua.
        for (const auto &[name, script] : missions) {
            QDir().mkpath(folder + "/" + name);
            // Null and empty differ here: QByteArray() writes no file, while an empty but non-null
            // array would write a file of no bytes.
            if (!script.isNull())
                writeRaw(folder + "/" + name + "/Mission.lua", script);
        }
        return folder;
    }

private slots:
    void branchBrokenLinkAndUnreachable()
    {
        // M00 branches to M01 and M02, both lead on to M03, and M02 also names M07, which has no
        // folder. M05 has a good link of its own to M03, but nothing leads to M05.
        const QString folder = briefingRoom({{"M00", wizardMission(1, 1, 2)},
                                             {"M01", wizardMission(2, 3)},
                                             {"M02", wizardMission(10, 3, 7)},
                                             {"M03", wizardMission(6, 0)},
                                             {"M05", wizardMission(3, 3)}});
        const CampaignReport report = checkCampaign(folder);
        QCOMPARE(report.missions.size(), 5);
        QCOMPARE(report.first, 0);
        QCOMPARE(report.missions[2].fields.value("Typ").toInt(), 10);
        // Links are listed by mission and then by field: M00 to M01, M00 to M02, M01 to M03, M02
        // to M03, M02 to M07, M05 to M03. Index 4 is therefore the second link of M02.
        QCOMPARE(report.links.size(), 6);
        const CampaignLink &broken = report.links[4];
        QCOMPARE(broken.from, 2);
        QCOMPARE(broken.which, 2);
        // A link to a missing folder stays in the report with -1 in place of a mission index. Code
        // that indexes report.missions with it must check first; the folder's name is still in
        // target.
        QCOMPARE(broken.to, -1);
        QCOMPARE(broken.target, QStringLiteral("M07"));
        // The line is worked out from the generated script and not written as a number, so a
        // change in the generator's header or field order does not break the expectation.
        const int brokenLine = wizardMission(10, 3, 7).left(wizardMission(10, 3, 7).indexOf("NextMission2")).count('\n') + 1;
        // The two findings differ in place: the broken link points at the line that sets
        // NextMission2, while being out of reach is no fault of a line in M05 and carries 0.
        QCOMPARE(findingTexts(report),
                 (QStringList{QStringLiteral("M02:%1: NextMission2 = 7: nie ma katalogu misji M07").arg(brokenLine),
                              QStringLiteral("M05:0: Żadna ścieżka od misji M00 nie prowadzi do tej misji")}));
        QCOMPARE(report.findings[0].kind, CampaignFinding::Kind::MissingNext);
        QCOMPARE(report.findings[1].kind, CampaignFinding::Kind::Unreachable);
    }

    // What the campaign's own findings offer: a mission to make or another to link to for a
    // missing next mission, a link from another mission for one no path reaches, the wizard
    // for a script the game takes nothing from.
    void fixesOfCampaignFindings()
    {
        // A mission that ends the campaign gets a link whose value is an expression. It comes to 7
        // when the script runs, so the check finds M07 missing although no 7 is written in the
        // text.
        QByteArray computed = wizardMission(2, 0);
        computed.replace("\tAIM_AddMission", "\tNewMission.NextMission = 2 + 5\r\n\tAIM_AddMission");
        // M00 reaches M01, and the rest stand alone: M01 names 300, M03 has a LoadMission that
        // adds nothing, M04 has none, M05 has no file. Bonus has no number in its name, and
        // nothing is expected to be offered for it.
        const QString folder = briefingRoom({{"M00", wizardMission(1, 1, 7)},
                                             {"M01", wizardMission(2, 300)},
                                             {"M02", computed},
                                             {"M03", "function LoadMission(id) end\r\n"},
                                             {"M04", "x = 1\r\n"},
                                             {"M05", QByteArray()},
                                             {"Bonus", wizardMission(3, 0)}});
        const CampaignReport report = checkCampaign(folder);
        QStringList offered;
        for (const CampaignFinding &finding : report.findings) {
            for (const FindingFix &fix : finding.fixes) {
                // Each part is printed just when the fix carries it: the mission number from 0 up,
                // the link field from 1 up, and the mark for a fix that can be applied without
                // asking. "M00: Zmień na istniejącą misję… which 2" thus speaks of NextMission2.
                offered << finding.mission + ": " + fix.title
                               + (fix.number >= 0 ? " " + QString::number(fix.number) : QString())
                               + (fix.which > 0 ? " which " + QString::number(fix.which) : QString())
                               + (fix.automatic ? " (auto)" : "");
            }
        }
        // The value 300 is offered the limit 254 or another mission, but no new mission with that
        // number. M02 may have M07 made, yet gets no offer to change the link itself, since its
        // value is computed; linkLineEdits refuses to rewrite such a line.
        QCOMPARE(offered, (QStringList{"M00: Utwórz misję M07 7", "M00: Zmień na istniejącą misję… which 2",
                                       "M01: Ustaw 254 — największa wartość (auto)",
                                       "M01: Zmień na istniejącą misję… which 1",
                                       "M02: Utwórz misję M07 7", "M02: Powiąż z…",
                                       "M03: Otwórz w Kreatorze", "M03: Powiąż z…",
                                       "M04: Otwórz w Kreatorze", "M04: Powiąż z…",
                                       "M05: Powiąż z…"}));
    }

    // Each row is the script of M01 in a campaign where nothing else is wrong, so exactly one
    // finding may come out of it.
    void scriptFindings_data()
    {
        QTest::addColumn<QByteArray>("script");
        // Kinds travel through the table as int and are cast back to int for the comparison, so
        // the enum needs no metatype of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        using K = CampaignFinding::Kind;
        // The first equals sign is valid and the second is the unexpected symbol, so the message
        // quotes '=' and names the second line of the script.
        QTest::newRow("syntax") << QByteArray("function LoadMission(id)\r\n  x = = 1\r\nend\r\n") << int(K::SyntaxError)
                                << 2 << QStringLiteral("Błąd składni w wierszu 2: nieoczekiwany symbol w pobliżu '='");
        // NewMission is indexed before anything was assigned to it. The script compiles, and the
        // fault shows up only when LoadMission is called.
        QTest::newRow("runtime") << QByteArray("function LoadMission(id)\r\n  NewMission.Typ = 1\r\nend\r\n")
                                 << int(K::RuntimeError) << 2
                                 << QStringLiteral("Błąd wykonania w wierszu 2: próba indeksowania wartości nil (zmienna globalna 'NewMission')");
        QTest::newRow("no LoadMission") << QByteArray("-- Ten plik Mission.lua jest pusty.\r\n") << int(K::NoLoadMission)
                                        << 0 << QStringLiteral("Skrypt nie ma funkcji LoadMission");
        QTest::newRow("never added") << QByteArray("function LoadMission(id)\r\n  NewMission = {}\r\nend\r\n")
                                     << int(K::NotAdded) << 0 << QStringLiteral("LoadMission nie wywołuje AIM_AddMission");
        QTest::newRow("no script") << QByteArray() << int(K::NoScript) << 0 << QStringLiteral("Brak pliku Mission.lua");
        // Such a loop compiles and never returns, so the run has to be cut off by counting
        // instructions. The finding names the line that was running when the limit of 10000000 was
        // reached.
        QTest::newRow("endless loop") << QByteArray("function LoadMission(id)\r\n  while true do end\r\nend\r\n")
                                      << int(K::RuntimeError) << 2
                                      << QStringLiteral("Skrypt przerwany: skrypt przekroczył limit 10000000 instrukcji (pętla bez końca?)");
        // The os library is not there for mission scripts, so the name is an ordinary nil global
        // and the call fails before it can start a program.
        QTest::newRow("os.execute") << QByteArray("function LoadMission(id)\r\n  os.execute('x')\r\nend\r\n")
                                    << int(K::RuntimeError) << 2
                                    << QStringLiteral("Błąd wykonania w wierszu 2: próba indeksowania wartości nil (zmienna globalna 'os')");
        // Puts 262199 different numbers in one table, more constants than a single Lua function
        // can hold. The comma after the last number is legal in a table constructor, so the count
        // is the sole fault.
        QByteArray constants = "x = {";
        for (int i = 1; i < 262200; ++i)
            constants += QByteArray::number(i) + ',';
        QTest::newRow("syntax without a line") << constants + "}\r\n" << int(K::SyntaxError) << 0
                                               << QStringLiteral("Błąd składni: za dużo stałych w jednej funkcji");
        // The loop calls AIM_AddMission 1200 times. The first 1000 tables are kept and the rest
        // just counted, which bounds the memory a script can take, while the message still gives
        // the full number of calls.
        QTest::newRow("many tables added")
            << QByteArray("function LoadMission(id)\r\n  for i = 1, 1200 do\r\n    AIM_AddMission({ID = id})\r\n  end\r\nend\r\n")
            << int(K::RuntimeError) << 3
            << QStringLiteral("Błąd wykonania w wierszu 3: AIM_AddMission wywołano 1200 razy; przekazano tylko pierwsze 1000 tabel");
        // The size 6 is given because the array ends in a zero byte, which a plain C string would
        // drop. A chunk that starts with the escape byte is Lua bytecode and is turned down before
        // any of it is run.
        QTest::newRow("bytecode") << QByteArray("\x1bLuaQ\0", 6) << int(K::SyntaxError) << 1
                                  << QStringLiteral("Skrypt nie został wczytany: skrypt jest skompilowany (kod binarny Lua), a nie tekstem");
    }

    // Each value replaces the number in an otherwise good script. The expected text shows the
    // value as the script writes it, not as Lua would print the result.
    void oddNextMissionValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("too large") << QByteArray("2147483647")
                                   << QStringLiteral("NextMission = 2147483647: to nie jest numer misji");
        QTest::newRow("fraction") << QByteArray("0.5") << QStringLiteral("NextMission = 0.5: to nie jest numer misji");
        QTest::newRow("negative") << QByteArray("-3") << QStringLiteral("NextMission = -3: to nie jest numer misji");
        // The semicolon ends the statement and is not part of the value, so the text says 1e3. As
        // a number it is whole, so it names a folder, M1000, and the fault is just that the folder
        // is missing.
        QTest::newRow("exponent") << QByteArray("1e3;")
                                  << QStringLiteral("NextMission = 1e3: nie ma katalogu misji M1000");
        // The comment is cut off and the expression is quoted whole. It comes to 0.75, which is no
        // whole number, so no folder name is made from it.
        QTest::newRow("computed") << QByteArray("3 * 0.25 -- trzy czwarte")
                                  << QStringLiteral("NextMission = 3 * 0.25: to nie jest numer misji");
    }

    void oddNextMissionValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QByteArray script = wizardMission(1, 1);
        const qsizetype at = script.indexOf("NewMission.NextMission = ");
        // Without this check a generator that wrote the field differently would give -1 here, and
        // the replacement below would damage some other place of the script.
        QVERIFY(at >= 0);
        const qsizetype from = at + qsizetype(strlen("NewMission.NextMission = "));
        // Replaces all from the value up to the line end, which takes the generator's own trailing
        // comment along. The line must end in CR LF, as the generator writes it.
        script.replace(from, script.indexOf("\r\n", from) - from, value);
        const CampaignReport report = checkCampaign(briefingRoom({{"M00", script}}));
        // The position is still good after the replacement, because the bytes changed lie behind
        // it and the line feeds counted lie before it.
        const int line = int(script.left(at).count('\n')) + 1;
        // The field check may say more about the value; the link's finding is the one asked for.
        QStringList links;
        for (const CampaignFinding &finding : report.findings) {
            if (finding.kind == CampaignFinding::Kind::MissingNext)
                links << finding.mission + ":" + QString::number(finding.line) + ": " + finding.text;
        }
        QCOMPARE(links, QStringList{QStringLiteral("M00:%1: %2").arg(line).arg(text)});
        // A value that is no mission number still counts as a link, with no mission at its end.
        // The script does set the field, and dropping the link would hide that.
        QCOMPARE(report.links.size(), 1);
        QCOMPARE(report.links[0].to, -1);
    }

    // A link's finding names the line the run saw set the field, with the value as written there;
    // a table constructor records no line, so there the text's first setting counts.
    void linkLineIsWhereTheScriptSetsIt_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("finding");
        // The first line mentions the field with the value 4, but the run sees the fifth line set
        // it to 7. A plain search of the text would report the comment. The semicolon and the
        // comment after the value are left out of the finding.
        QTest::newRow("a comment names the field first")
            << QByteArray("-- NextMission = 4 was the old way\r\nfunction LoadMission(id)\r\n  NewMission = {}\r\n"
                          "  NewMission.Typ = 1\r\n  NewMission.NextMission = 7 ; -- to M07\r\n"
                          "  AIM_AddMission(NewMission)\r\nend\r\n")
            << QStringLiteral("M00:5: NextMission = 7: nie ma katalogu misji M07");
        // The whole table is built in one go, so the run cannot tell which line gave the field.
        // The text search finds it on the third line, and the comma is not taken as part of the
        // value.
        QTest::newRow("table constructor")
            << QByteArray("function LoadMission(id)\r\n  NewMission = { Typ = 1,\r\n    NextMission = 8, -- dalej\r\n"
                          "  }\r\n  AIM_AddMission(NewMission)\r\nend\r\n")
            << QStringLiteral("M00:3: NextMission = 8: nie ma katalogu misji M08");
        // Setting by a string key is seen by the run like any other, and the finding writes it in
        // the usual form, NextMission = 6, whatever the script's spelling. The comment on the
        // first line must not win.
        QTest::newRow("set by a string key")
            << QByteArray("-- NextMission = 2\r\nfunction LoadMission(id)\r\n  NewMission = {}\r\n"
                          "  NewMission[\"NextMission\"] = 6\r\n  AIM_AddMission(NewMission)\r\nend\r\n")
            << QStringLiteral("M00:4: NextMission = 6: nie ma katalogu misji M06");
        // NextMission2 stands one line earlier and begins with the same letters, so a search that
        // ignores where the name ends would report the third line in place of the fourth.
        QTest::newRow("NextMission2 is another field")
            << QByteArray("function LoadMission(id)\r\n  NewMission = {}\r\n  NewMission.NextMission2 = 5\r\n"
                          "  NewMission.NextMission = 9\r\n  AIM_AddMission(NewMission)\r\nend\r\n")
            << QStringLiteral("M00:4: NextMission = 9: nie ma katalogu misji M09");
    }

    void linkLineIsWhereTheScriptSetsIt()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, finding);
        const CampaignReport report = checkCampaign(briefingRoom({{"M00", script}}));
        QStringList links;
        for (const CampaignFinding &found : report.findings) {
            // The space before the equals sign keeps NextMission2 out. In the last row that field
            // also names a missing folder, M05, and would otherwise add a second text.
            if (found.kind == CampaignFinding::Kind::MissingNext && found.text.startsWith("NextMission ="))
                links << found.mission + ":" + QString::number(found.line) + ": " + found.text;
        }
        QCOMPARE(links, QStringList{finding});
    }

    // The mission with the fault is M01; M00 leads to it, so nothing else is found.
    void scriptFindings()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(QString, text);
        // M01 has to be reachable, or an Unreachable finding would join the one expected. M00 is
        // written by the wizard so that it brings no finding of its own.
        const QString folder = briefingRoom({{"M00", wizardMission(1, 1)}, {"M01", script}});
        const CampaignReport report = checkCampaign(folder);
        QCOMPARE(report.findings.size(), 1);
        const CampaignFinding &finding = report.findings.first();
        QCOMPARE(finding.mission, QStringLiteral("M01"));
        QCOMPARE(int(finding.kind), kind);
        QCOMPARE(finding.line, line);
        QCOMPARE(finding.text, text);
    }

    // A Mission.lua that is no file: a folder is no script, a pipe one that cannot be read.
    void scriptThatIsNoFile_data()
    {
        // Both cases give a path named Mission.lua that exists but holds no text. They must end in
        // different findings, since the user has to do different things about them.
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("a folder") << false << int(CampaignFinding::Kind::NoScript)
                                  << QStringLiteral("Brak pliku Mission.lua");
        QTest::newRow("a pipe") << true << int(CampaignFinding::Kind::Unreadable)
                                << QStringLiteral("Nie można odczytać pliku Mission.lua: to nie jest zwykły plik");
    }

    void scriptThatIsNoFile()
    {
        QFETCH(bool, pipe);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // M01 is made without a script so that its path is free for the folder or the pipe. As M01
        // then leads nowhere, M02 cannot be reached and gives the second finding.
        const QString folder =
            briefingRoom({{"M00", wizardMission(1, 1)}, {"M01", QByteArray()}, {"M02", wizardMission(2, 0)}});
        const QString path = folder + "/M01/Mission.lua";
        if (pipe) {
#ifdef Q_OS_WIN
            QSKIP("Windows puts no pipe among a folder's files.");
#else
            // Nobody writes to this pipe, and an ordinary open for reading would wait for a writer
            // forever. The check has to look at what the path is before it opens it; otherwise
            // this row hangs instead of failing.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        const CampaignReport report = checkCampaign(folder);
        QCOMPARE(report.findings.size(), 2);
        QCOMPARE(report.findings[0].mission, QStringLiteral("M01"));
        QCOMPARE(int(report.findings[0].kind), kind);
        QCOMPARE(report.findings[0].text, text);
        // A pipe counts as a script that is present but unreadable, while a folder of that name
        // counts as no script at all.
        QCOMPARE(report.missions[1].hasScript, pipe);
        QCOMPARE(report.findings[1].kind, CampaignFinding::Kind::Unreachable);
        // The mission after the odd one must still be read properly, so a bad path may neither
        // stop the check nor shift the results.
        QCOMPARE(report.missions[2].fields.value("Typ").toInt(), 2);
    }

    // More missions than wait in the checker at once: each gets the result of its own script.
    void manyMissionsKeepTheirResults()
    {
        // Types whose wizard-written missions the check finds nothing in; M16 leads past M17 too.
        const int types[] = {1, 2, 3, 4, 5, 6, 10};
        // Neighbouring missions get different types, for example M08 type 2 and M09 type 3, so a
        // result handed to the mission next to its own would show.
        auto typeOf = [&](int n) { return types[n % 7]; };
        QList<QPair<QString, QByteArray>> missions;
        // Builds a chain from M00 to M39, where the last one gets 0 and ends the campaign. M16
        // also leads to M18, which keeps the missions after M17 within reach once M17 has lost its
        // link.
        for (int n = 0; n < 40; ++n)
            missions.append({QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0')),
                             wizardMission(typeOf(n), n + 1 < 40 ? n + 1 : 0, n == 16 ? 18 : 0)});
        // This script takes far longer than the others, so results may be ready out of order
        // around it. Its single finding must be the whole list.
        missions[17].second = "function LoadMission(id)\r\n  while true do end\r\nend\r\n";
        const CampaignReport report = checkCampaign(briefingRoom(missions));
        QCOMPARE(report.missions.size(), 40);
        for (int n = 0; n < 40; ++n) {
            // M17 is stopped before it adds a mission, so it has no fields to compare.
            if (n != 17)
                QCOMPARE(report.missions[n].fields.value("Typ").toInt(), typeOf(n));
        }
        // The chain has 39 links. M17 loses its own and M16 has one more, so 38 + 1 gives 39
        // again.
        QCOMPARE(report.links.size(), 39);
        QCOMPARE(findingTexts(report),
                 QStringList{QStringLiteral("M17:2: Skrypt przerwany: skrypt przekroczył limit 10000000 instrukcji (pętla bez końca?)")});
    }

    // The mission in the editor is checked as the editor holds it; no file is written.
    void editedTextChecked()
    {
        // The campaign on disk has no faults, so whatever is found in the first check must come
        // from the text passed in for M01.
        const QString folder = briefingRoom({{"M00", wizardMission(1, 1)}, {"M01", wizardMission(2, 0)}});
        const QByteArray onDisk = readFileBytes(folder + "/M01/Mission.lua");
        const CampaignReport report = checkCampaign(folder, "M01", "function LoadMission(\r\n");
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings.first().kind, CampaignFinding::Kind::SyntaxError);
        // The text breaks off after its first line end, so the parser notices what is missing at
        // the end of the text, which is already on the second line.
        QCOMPARE(report.findings.first().line, 2);
        QCOMPARE(readFileBytes(folder + "/M01/Mission.lua"), onDisk);
        // Checked again without the editor's text, the campaign has no findings. The edited text
        // is therefore not kept from one call to the next.
        QVERIFY(checkCampaign(folder).findings.isEmpty());
    }

    // Files and hidden folders are no missions: such a campaign has one finding of its own.
    void noMissionsIsAFinding()
    {
        // The folder itself exists but gets no mission folders; the file and the hidden folder
        // added next must not be counted as missions.
        const QString folder = briefingRoom({});
        writeRaw(folder + "/Missions.lua", "-- missions\r\n");
        QVERIFY(makeHiddenFolder(folder + "/.hidden"));
        const CampaignReport report = checkCampaign(folder);
        QCOMPARE(report.missions.size(), 0);
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings.first().kind, CampaignFinding::Kind::NoMissions);
        QCOMPARE(report.findings.first().mission, QString());
        QCOMPARE(report.findings.first().line, 0);
        QCOMPARE(report.findings.first().text, QStringLiteral("Kampania nie ma żadnej misji"));
        // With no missions there is no first mission to start from, so the graph has to cope with
        // an empty report rather than look one up.
        QVERIFY(missionGraph(report).nodes.isEmpty());

        // An empty folder is enough to be a mission. The campaign's own finding goes away and M00
        // gets one for its missing script, but none for reach, since it is the first mission.
        QDir().mkpath(folder + "/M00");
        QCOMPARE(findingTexts(checkCampaign(folder)), QStringList{QStringLiteral("M00:0: Brak pliku Mission.lua")});
    }

    // Without M00 the lowest number starts the campaign; a link names its folder in any case.
    void firstMissionAndFolderCase()
    {
        // Of the numbers 3 and 2 the lower one starts the campaign, and Extra has no number, so it
        // cannot. Nothing leads to Extra, and its finding names M02 as the start instead of M00.
        const QString folder = briefingRoom({{"m03", wizardMission(1, 0)}, {"M02", wizardMission(1, 3)}, {"Extra", wizardMission(1, 0)}});
        const CampaignReport report = checkCampaign(folder);
        QCOMPARE(report.missions[report.first].name, QStringLiteral("M02"));
        QCOMPARE(report.links.size(), 1);
        // The value 3 would be spelled M03. The match ignores case, and the link takes the name
        // the folder really has.
        QCOMPARE(report.links.first().target, QStringLiteral("m03"));
        QCOMPARE(findingTexts(report), QStringList{QStringLiteral("Extra:0: Żadna ścieżka od misji M02 nie prowadzi do tej misji")});
    }

    void graphLaidOut()
    {
        const QString folder = briefingRoom({{"M00", wizardMission(1, 1, 2)},
                                             {"M01", wizardMission(2, 3)},
                                             {"M02", wizardMission(10, 3, 7)},
                                             {"M03", wizardMission(6, 0)},
                                             {"M05", wizardMission(3, 3)}});
        MissionGraph graph = missionGraph(checkCampaign(folder));
        // Five missions have folders, and the missing M07 gets a node of its own behind them.
        // Indexes of real missions are thus the same in the graph as in the report.
        QCOMPARE(graph.nodes.size(), 6);
        QCOMPARE(graph.nodes.last().name, QStringLiteral("M07"));
        QVERIFY(!graph.nodes.last().exists);
        // A broken link is an error of M02; being out of reach is only a warning of M05.
        QCOMPARE(graph.nodes[2].mark, MissionGraph::Node::Mark::Error);
        QCOMPARE(graph.nodes[4].mark, MissionGraph::Node::Mark::Warning);
        QCOMPARE(graph.nodes[0].mark, MissionGraph::Node::Mark::None);
        QVERIFY(!graph.nodes[4].reachable);
        QVERIFY(graph.nodes[0].first);
        QCOMPARE(graph.nodes[2].type, 10);
        QCOMPARE(graph.arrows.size(), 6);
        QVERIFY(graph.arrows[4].broken);
        // Arrows follow the order of the report's links, so this is again the second link of M02.
        // Where the link had -1, the arrow has the index of the added node, 5, and can be drawn
        // like the rest.
        QCOMPARE(graph.arrows[4].to, 5);

        // The layout needs each node's size and label beforehand. It knows nothing of fonts, so
        // whoever draws the graph measures the text and fills these in.
        for (MissionGraph::Node &node : graph.nodes) {
            node.size = QSizeF(120, 40);
            node.label = QStringList{node.name};
        }
        QCOMPARE(layOutMissionGraph(graph), LayoutOutcome::Graphviz);
        // M01 and M02 are both one step from M00 and stand side by side, so the drawing must be
        // wider than a single box.
        QVERIFY(graph.bounds.width() > 120);
        for (int i = 0; i < graph.nodes.size(); ++i) {
            // A node is placed by its centre, so half of 120 by 40 is taken off to get the corner.
            // Comparing with earlier nodes alone still covers each pair once.
            const QRectF box(graph.nodes[i].center - QPointF(60, 20), QSizeF(120, 40));
            QVERIFY(graph.bounds.contains(box));
            for (int j = 0; j < i; ++j)
                QVERIFY(!box.intersects(QRectF(graph.nodes[j].center - QPointF(60, 20), QSizeF(120, 40))));
        }
        // M00 leads down to its successors.
        QVERIFY(graph.nodes[1].center.y() > graph.nodes[0].center.y());
        for (const MissionGraph::Arrow &arrow : graph.arrows) {
            // Graphviz describes an edge by 3n + 1 spline points, a start and three for each
            // curve, so four is the least a usable path can have.
            QVERIFY(arrow.path.size() >= 4);
            // The box is grown by 2 on each side, 120 to 124 and 40 to 44, because an arrow's tip
            // stops at the edge of the box and rounding may leave it just outside.
            const QRectF target(graph.nodes[arrow.to].center - QPointF(62, 22), QSizeF(124, 44));
            QVERIFY(target.contains(arrow.tip));
        }
    }

    // Our own layout, used when Graphviz is stopped or too slow: rows by distance from the
    // first mission, the unreachable after them, nothing overlapping, every arrow ending at its target.
    void rankedLayout()
    {
        // Much the same campaign as in graphLaidOut, but M03 leads to itself, so the layout must
        // also draw an arrow that returns to its own node. Distances from M00 are 1 for M01 and
        // M02, and 2 for M03 and M07.
        const QString folder = briefingRoom({{"M00", wizardMission(1, 1, 2)},
                                             {"M01", wizardMission(2, 3)},
                                             {"M02", wizardMission(10, 3, 7)},
                                             {"M03", wizardMission(6, 3)},
                                             {"M05", wizardMission(3, 3)}});
        MissionGraph graph = missionGraph(checkCampaign(folder));
        // One box is wider than the others, so spacing that assumes equal widths would make
        // neighbours in a row overlap.
        for (MissionGraph::Node &node : graph.nodes)
            node.size = QSizeF(node.name == "M02" ? 160 : 120, 40);
        rankMissionGraph(graph);
        // Gives the height of the named node. An unknown name gives -1, written as a double so
        // that both returns agree on the lambda's type.
        auto rowOf = [&](const QString &name) {
            for (const MissionGraph::Node &node : std::as_const(graph.nodes)) {
                if (node.name == name)
                    return node.center.y();
            }
            return -1.0;
        };
        QVERIFY(rowOf("M00") < rowOf("M01"));
        QCOMPARE(rowOf("M01"), rowOf("M02"));
        QVERIFY(rowOf("M02") < rowOf("M03"));
        // M07 has no folder but is still two steps from M00, so it shares the row of M03. M05
        // leads into the graph but cannot be reached, so its row comes last.
        QCOMPARE(rowOf("M03"), rowOf("M07"));
        QVERIFY(rowOf("M07") < rowOf("M05"));
        for (int i = 0; i < graph.nodes.size(); ++i) {
            const MissionGraph::Node &node = graph.nodes[i];
            const QRectF box(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size);
            // The bounds are widened by 1 on each side because a box lying exactly on the border
            // may miss it by a rounding error.
            QVERIFY(graph.bounds.adjusted(-1, -1, 1, 1).contains(box));
            for (int j = 0; j < i; ++j) {
                const MissionGraph::Node &other = graph.nodes[j];
                QVERIFY(!box.intersects(QRectF(other.center - QPointF(other.size.width(), other.size.height()) / 2, other.size)));
            }
        }
        for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows)) {
            const MissionGraph::Node &to = graph.nodes[arrow.to];
            const QRectF target(to.center - QPointF(to.size.width(), to.size.height()) / 2 - QPointF(1, 1),
                                to.size + QSizeF(2, 2));
            QCOMPARE(arrow.path.size(), 4);
            QVERIFY(target.contains(arrow.tip));
            // The second point of the path bends the curve and must lie outside the target box, or
            // the arrow would run beneath it. An arrow back to its own node is let off, since it
            // starts and ends at the same box.
            QVERIFY(!target.contains(arrow.path[1]) || arrow.from == arrow.to);
        }
    }

    // Graphviz gets a graph only while it lays it out quickly. Missions in few rows by their
    // distance from the first are given those rows; a long chain with links far back ranks
    // itself up to a size, and past it gets our rows at once, without the layout process.
    void graphvizOrOurRows_data()
    {
        // The shapes differ in depth. "far" spreads out to all sides and has few rows, while in
        // the other two the sole way forward is from each mission to the next, so 255 missions are
        // 255 steps deep.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("missions");
        QTest::addColumn<bool>("graphviz");
        QTest::newRow("three links far, 500") << "far" << 500 << true;
        QTest::newRow("on and back to the half, 255") << "half" << 255 << true;
        // With the same 255 missions, "half" has 255 + 254 = 509 arrows and "third" has 254 more,
        // 763. So the number of missions alone does not decide; the long links back count as well.
        QTest::newRow("on, back to the half and the third, 255") << "third" << 255 << false;
        QTest::newRow("three links far, 1,100") << "far" << 1100 << false;
    }

    void graphvizOrOurRows()
    {
        QFETCH(QString, shape);
        QFETCH(int, missions);
        QFETCH(bool, graphviz);
        // The graph is filled in by hand, without folders or scripts, as running more than a
        // thousand scripts would add time and nothing to the question of layout.
        MissionGraph graph;
        for (int n = 0; n < missions; ++n) {
            MissionGraph::Node node;
            node.name = QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            node.first = n == 0;
            node.size = QSizeF(120, 40);
            node.label = QStringList{node.name};
            graph.nodes.append(node);
        }
        // Sets what a layout needs of an arrow: its two ends, as indexes into the nodes, and which
        // link field it stands for.
        auto link = [&graph](int from, int to, int which) {
            MissionGraph::Arrow arrow;
            arrow.from = from;
            arrow.to = to;
            arrow.which = which;
            graph.arrows.append(arrow);
        };
        for (int n = 0; n < missions; ++n) {
            if (shape == "far") {
                // With 500 missions, M00 leads to 131, 262 and 393, and M100 to 331, 462 and 93.
                // The remainder keeps each target a valid index.
                for (int which = 1; which <= 3; ++which)
                    link(n, (n * 7 + which * 131) % missions, which);
            } else {
                // The last mission leads back to the first, which closes the chain to a ring. The
                // links to n / 2 and n / 3 leave out mission 0, which would otherwise lead to
                // itself.
                link(n, (n + 1) % missions, 1);
                if (n > 0)
                    link(n, n / 2, 2);
                if (shape == "third" && n > 0)
                    link(n, n / 3, 3);
            }
        }
#ifdef Q_OS_WIN
        // Windows runs no shell script to tell whether the layout process started: the outcome says it.
        QCOMPARE(layOutMissionGraph(graph), graphviz ? LayoutOutcome::Graphviz : LayoutOutcome::TooLarge);
#else
        // A small shell script stands in front of the layout program and leaves a file behind when
        // it is started. That tells a graph turned down at once from one that was handed to
        // Graphviz and given up.
        QTemporaryDir dir;
        const QString started = dir.filePath("started");
        const QString wrapper = dir.filePath("layout");
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // With exec the layout program takes the place of the shell, keeping its process and its
        // input and output. Stopping the process then stops the layout itself and not just a shell
        // around it.
        script.write("#!/bin/sh\ntouch '" + QFile::encodeName(started) + "'\nexec '" + QFile::encodeName(layoutProgram()) + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The real path must be read before the wrapper is set, or the guard would restore the
        // wrapper. The program's path is shared by all layouts in the process.
        const QString layout = layoutProgram();
        setLayoutProgram(wrapper);
        // Restores the path on every way out, including a failed comparison. Without it later
        // slots would start a script in a folder that is gone. Declared after dir, the guard runs
        // before that folder is removed.
        const auto restore = qScopeGuard([layout] { setLayoutProgram(layout); });
        QCOMPARE(layOutMissionGraph(graph), graphviz ? LayoutOutcome::Graphviz : LayoutOutcome::TooLarge);
        // For a graph that is too large the process must not even start, so the absence of the
        // file is checked too, not just the outcome.
        QCOMPARE(QFileInfo::exists(started), graphviz);
#endif
        // The rows are compared just for the "far" graph that Graphviz laid out. A chain is left
        // to rank itself, so its rows need not follow the distances.
        if (!graphviz || shape != "far")
            return;
        // Graphviz's rows are the distances from the first mission.
        QList<int> distance(missions, -1);
        distance[0] = 0;
        // Each round passes over all arrows and shortens distances where it can; -1 means not
        // reached yet. A shortest way has at most missions - 1 arrows, and each round settles at
        // least one more of them, so this many rounds are enough.
        for (int round = 0; round < missions; ++round) {
            for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows)) {
                if (distance[arrow.from] >= 0 && (distance[arrow.to] < 0 || distance[arrow.to] > distance[arrow.from] + 1))
                    distance[arrow.to] = distance[arrow.from] + 1;
            }
        }
        QHash<int, double> rowY;
        for (int n = 0; n < missions; ++n) {
            QVERIFY(distance[n] >= 0);
            const double y = graph.nodes[n].center.y();
            // The first mission met at some distance has no height to compare with, so its own is
            // the default and the check passes. Later ones may differ by less than half a unit,
            // which leaves room for rounding.
            QVERIFY2(std::abs(rowY.value(distance[n], y) - y) < 0.5, qPrintable(graph.nodes[n].name));
            rowY.insert(distance[n], y);
            QVERIFY(distance[n] == 0 || y > rowY.value(distance[n] - 1));
        }
    }

    // Expected labels hold Graphviz escapes, not real line breaks: the lines are joined by a
    // backslash and an n, and a backslash that belongs to the text is doubled.
    void graphvizLabels_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("label");
        QTest::newRow("plain") << QStringList{"M03", "Eskorta"} << QByteArray("M03\\nEskorta");
        QTest::newRow("escapes") << QStringList{"M\\back\\N\\G\\L"} << QByteArray("M\\\\back\\\\N\\\\G\\\\L");
        // The text holds a backslash followed by a letter, as typed by a user, and no line break.
        // It must show up as typed, so the backslashes are doubled and the letters lose their
        // special meaning.
        QTest::newRow("line breaks") << QStringList{"a\\nb\\l\\r"} << QByteArray("a\\\\nb\\\\l\\\\r");
        // The hardest case for the joint: the doubled backslash is followed directly by the line
        // break's own, three in a row. If the first were left single, it would pair with the next
        // and the n would be printed.
        QTest::newRow("trailing backslash") << QStringList{"M\\", "x"} << QByteArray("M\\\\\\nx");
        QTest::newRow("polish") << QStringList{"Żółw"} << QStringLiteral("Żółw").toUtf8();
    }

    // Graphviz turns \ into one backslash and reads no escape after it.
    void graphvizLabels()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, label);
        QCOMPARE(graphvizLabel(lines), label);
    }

    // One line of the script's bytes changes, in the generator's form; refusals say why.
    void linkLineEdits_data()
    {
        // In the rows, which picks NextMission, NextMission2 or NextMission3, and a target of -1
        // removes the link. A row expects either bytes or a refusal: where a refusal is given, the
        // expected bytes are empty.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("choiceWindow");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("refusal");

        const QByteArray two = wizardMission(1, 3, 4);
        const QByteArray one = wizardMission(1, 3);
        const QByteArray line3 = "\tNewMission.NextMission = 3 -- skok do misji \"BriefingRoom\\M03\"\r\n";
        const QByteArray line4 = "\tNewMission.NextMission2 = 4 -- skok do misji \"BriefingRoom\\M04\"\r\n";
        // Most rows build their expectation with replace(), which does nothing when the text is
        // not found. This check stops the table early if the generator's lines no longer look like
        // line3 and line4.
        QVERIFY(two.contains(line3) && two.contains(line4) && !one.contains("NextMission2"));
        // replace() changes the array it is called on, so a copy is taken first and the shared
        // script stays whole for the rows below.
        QTest::newRow("replace") << two << 1 << 12 << false
                                 << QByteArray(two).replace(line3, "\tNewMission.NextMission = 12 -- skok do misji \"BriefingRoom\\M12\"\r\n") << "";
        QTest::newRow("remove") << two << 2 << -1 << false << QByteArray(two).replace(line4, "") << "";
        // The result must equal the script the wizard would have written with both links, so the
        // new line has to go in the same place and form, not just somewhere before AIM_AddMission.
        QTest::newRow("add where the generator writes it") << one << 2 << 4 << false << two << "";
        QTest::newRow("add the special mission") << choiceMission(1, 2, -1) << 3 << 2 << true << choiceMission(1, 2, 2) << "";
        // No field line shows where links go, so the new line goes right before AIM_AddMission. It
        // takes its indent of two spaces and its LF from the script, not the generator's tab and
        // CR LF.
        QTest::newRow("add the first without any NewMission line")
            << QByteArray("function LoadMission(MissionID)\n  NewMission = {}\n  AIM_AddMission (NewMission)\nend\n") << 1 << 7 << false
            << QByteArray("function LoadMission(MissionID)\n  NewMission = {}\n  NewMission.NextMission = 7 -- skok do misji \"BriefingRoom\\M07\"\n  AIM_AddMission (NewMission)\nend\n")
            << "";
        // Hand edits, CP1250 bytes and LF line ends stay as they are.
        const QByteArray hand = "-- Misja \xb9\x9c\xbf\n" + QByteArray(one).replace("\r\n", "\n").replace("NewMission.Money = 0", "NewMission.Money = 5 -- r\xea" "cznie");
        QTest::newRow("hand edited") << hand << 1 << 9 << false
                                     << QByteArray(hand).replace("NextMission = 3 -- skok do misji \"BriefingRoom\\M03\"",
                                                                 "NextMission = 9 -- skok do misji \"BriefingRoom\\M09\"")
                                     << "";
        // The run would give 3, but putting a plain number there would throw away the calculation,
        // so the edit is refused and no bytes come back.
        QTest::newRow("computed") << QByteArray(one).replace("NextMission = 3 --", "NextMission = 1 + 2 --") << 1 << 5 << false
                                  << QByteArray() << CheckTexts::LinkComputed.arg("NextMission");
        QTest::newRow("set twice") << QByteArray(one).replace(line3, line3 + line3) << 1 << -1 << false << QByteArray()
                                   << CheckTexts::LinkSetTwice.arg("NextMission");
        // The second setting uses a string key and would overwrite the first when the script runs.
        // Changing just the plain line would then have no effect, so both spellings are counted.
        QTest::newRow("set by name too") << QByteArray(one).replace(line3, line3 + "\tNewMission[\"NextMission\"] = 5\r\n") << 1 << 5 << false
                                         << QByteArray() << CheckTexts::LinkSetTwice.arg("NextMission");
        // Whether this line runs depends on the mission number, so a changed value would hold just
        // sometimes. The loop in the next row is refused for the same reason, even for a removal.
        QTest::newRow("in a condition") << QByteArray(one).replace(line3, "\tif MissionID > 1 then\r\n" + line3 + "\tend\r\n") << 1 << 5
                                        << false << QByteArray() << CheckTexts::LinkConditional.arg("NextMission");
        QTest::newRow("in a loop") << QByteArray(one).replace(line3, "\tfor i = 1, 2 do\r\n" + line3 + "\tend\r\n") << 1 << -1
                                   << false << QByteArray() << CheckTexts::LinkConditional.arg("NextMission");
        QTest::newRow("remove what is not set") << one << 2 << -1 << false << QByteArray() << CheckTexts::LinkNotSet.arg("NextMission2");
        // There is neither a table being filled nor a call that adds it, so no place exists where
        // a new line would take effect.
        QTest::newRow("nowhere to add") << QByteArray("function LoadMission(MissionID)\nend\n") << 3 << 2 << false << QByteArray()
                                        << CheckTexts::LinkNoAddMission.arg("NextMission3");
        QTest::newRow("comment is no setting") << QByteArray(two).replace(line3, "\t-- NewMission.NextMission = 8\r\n" + line3) << 2 << 5 << false
                                               << QByteArray(two).replace(line3, "\t-- NewMission.NextMission = 8\r\n" + line3)
                                                      .replace(line4, "\tNewMission.NextMission2 = 5 -- skok do misji \"BriefingRoom\\M05\"\r\n")
                                               << "";

        // Lines end as the editor ends them: CR LF, a lone CR or a lone LF.
        const QByteArray cr = QByteArray(two).replace("\r\n", "\r");
        const QByteArray line3cr = QByteArray(line3).replace("\r\n", "\r");
        const QByteArray line4cr = QByteArray(line4).replace("\r\n", "\r");
        QTest::newRow("lone CR: replace") << cr << 1 << 12 << false
                                          << QByteArray(cr).replace(line3cr, "\tNewMission.NextMission = 12 -- skok do misji \"BriefingRoom\\M12\"\r")
                                          << "";
        QTest::newRow("lone CR: remove") << cr << 2 << -1 << false << QByteArray(cr).replace(line4cr, "") << "";
        QTest::newRow("lone CR: add") << QByteArray(cr).replace(line4cr, "") << 2 << 4 << false << cr << "";
        // The lines end in LF and just the last one in a lone CR. The added line must take its end
        // from its surroundings, not from the end of the file.
        const QByteArray lastCr = "function LoadMission(MissionID)\n\tNewMission = {}\n\tAIM_AddMission(NewMission)\nend\r";
        QTest::newRow("last line ends in a lone CR") << lastCr << 1 << 7 << false
                                                     << QByteArray(lastCr).replace("\tAIM_AddMission", "\tNewMission.NextMission = 7 -- skok do misji \"BriefingRoom\\M07\"\n\tAIM_AddMission")
                                                     << "";
        // A block the line before opens goes on to its end: the new line comes after it.
        const QByteArray opened = "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n\tNewMission.Typ = 1\r\n"
                                  "\tNewMission.NumElites = 4 if Hard then\r\n\t\tNewMission.NumElites = 8\r\n\tend\r\n"
                                  "\tAIM_AddMission(NewMission)\r\nend\r\n";
        QTest::newRow("after a block the line opens") << opened << 1 << 3 << false
                                                      << QByteArray(opened).replace("\tAIM_AddMission", line3 + "\tAIM_AddMission") << "";
        // So does a table or an expression the line before leaves open.
        const QByteArray table = QByteArray(opened).replace("\tNewMission.NumElites = 4 if Hard then\r\n\t\tNewMission.NumElites = 8\r\n\tend\r\n",
                                                            "\tNewMission.NumElites = math.max(4,\r\n\t\t8) +\r\n\t\t1\r\n\tNewMission.Money = 0\r\n");
        QTest::newRow("after a table the line opens") << table << 1 << 3 << false
                                                      << QByteArray(table).replace("\tAIM_AddMission", line3 + "\tAIM_AddMission") << "";
        // Words in a string of any length are no code; nor is code in a long comment or string.
        const QByteArray words = QByteArray(one).replace("\tNewMission.Money = 0", "\tNewMission.Money = 0 local s = \"" + QByteArray(" if do function ").repeated(3200) + "\"");
        QVERIFY(words.size() > 50000);
        QTest::newRow("50 KB line of words in a string") << words << 1 << 9 << false
                                                         << QByteArray(words).replace(line3, "\tNewMission.NextMission = 9 -- skok do misji \"BriefingRoom\\M09\"\r\n")
                                                         << "";
        // The setting occurs three times, but the first is in a long comment and the second in a
        // long string. The comment also holds ]], which does not close it, as the number of equals
        // signs differs. The third is the one to edit.
        const QByteArray hidden = QByteArray(one).replace(line3, "\t--[==[ " + line3 + "]] ]==]\r\n\tlocal s = [[\r\n" + line3 + "]]\r\n" + line3);
        QTest::newRow("long comment and string hold no setting") << hidden << 1 << 9 << false
                                                                 << QByteArray(hidden).replace("]]\r\n" + line3, "]]\r\n\tNewMission.NextMission = 9 -- skok do misji \"BriefingRoom\\M09\"\r\n")
                                                                 << "";
        // Setup is not LoadMission, yet it can set the same field of the global table, so the two
        // settings count together and the edit is refused.
        QTest::newRow("set outside LoadMission") << "function Setup()\n" + line3 + "end\n" + one << 1 << 5 << false << QByteArray()
                                                 << CheckTexts::LinkSetTwice.arg("NextMission");
        QTest::newRow("set in another function only") << "function Setup()\n" + line3 + "end\n" + QByteArray(one).replace(line3, "")
                                                      << 1 << 5 << false << QByteArray() << CheckTexts::LinkOutsideLoadMission.arg("NextMission");
        // Assigning a function to the name defines LoadMission just as the usual form does, so its
        // body must be found in this spelling too.
        const QByteArray assigned = "LoadMission = function(MissionID)\n\tNewMission = {}\n\tAIM_AddMission(NewMission)\nend\n";
        QTest::newRow("LoadMission assigned a function") << assigned << 3 << 2 << false
                                                        << QByteArray(assigned).replace("\tAIM_AddMission", "\tNewMission.NextMission3 = 2 -- skok do misji \"BriefingRoom\\M02\"\n\tAIM_AddMission")
                                                        << "";
        // In Lua a return has to be the last statement of its block, so a line added behind it
        // would be a syntax error. With no AIM_AddMission to go before, the edit is refused.
        QTest::newRow("nothing after a return") << QByteArray("function LoadMission(MissionID)\n\tNewMission = {}\n\treturn\nend\n") << 1 << 2
                                                << false << QByteArray() << CheckTexts::LinkNoAddMission.arg("NextMission");
    }

    // Whatever the script, an edit made once can be made again to the same bytes, an added
    // line removed gives the script back, and the line reported is the one changed as the
    // editor counts lines.
    void linkEditsRepeatAndUndo_data()
    {
        // The rows are awkward scripts and not expected results. An edit may be refused for any of
        // them; what must hold is that an accepted edit keeps the rules checked in
        // linkEditsRepeatAndUndo.
        QTest::addColumn<QByteArray>("script");
        const QByteArray one = wizardMission(1, 3);
        const QByteArray two = wizardMission(1, 3, 4);
        QTest::newRow("generator") << two;
        QTest::newRow("LF") << QByteArray(one).replace("\r\n", "\n");
        QTest::newRow("lone CR") << QByteArray(two).replace("\r\n", "\r");
        QTest::newRow("lone CR before an empty LF line") << QByteArray(one).replace("\r\n\tAIM_AddMission", "\r\n\r\n\tAIM_AddMission").replace("\r\n\r\n", "\r\n\n").replace("\tNewMission.Money = 0\r\n", "\tNewMission.Money = 0\r");
        QTest::newRow("mixed, no last line end") << QByteArray(two).replace("\tNewMission.Typ = 1\r\n", "\tNewMission.Typ = 1\n").chopped(2);
        // Lua takes LF CR as one line end, while the editor counts two. The line reported must
        // follow the editor, or it would point too far up.
        QTest::newRow("LF CR pairs") << QByteArray(one).replace("\r\n", "\n\r");
        QTest::newRow("block opened on a line") << QByteArray("function LoadMission(MissionID)\r\n\tNewMission = {}\r\n"
                                                              "\tNewMission.NumElites = 4 if Hard then\r\n\t\tNewMission.NumElites = 8\r\n"
                                                              "\tend\r\n\tAIM_AddMission(NewMission)\r\nend\r\n");
        // A backslash before the line end carries the string on to the next line. What stands
        // there looks like a setting and an end but is text, so it must neither be edited nor
        // close a block.
        QTest::newRow("strings with escaped line ends") << QByteArray(one).replace("\tNewMission.Money = 0", "\tNewMission.Money = 0 s = 'a\\\r\nNewMission.NextMission2 = 1 end'");
        QTest::newRow("all on one line") << QByteArray("function LoadMission(MissionID) NewMission = {} NewMission.NextMission = 3 AIM_AddMission(NewMission) end");
        // The string is never closed, so all the rest of the script, AIM_AddMission included, is
        // part of it and no code.
        QTest::newRow("unclosed long string") << QByteArray(one).replace("\tNewMission.Money = 0", "\tNewMission.Money = [==[");
        QTest::newRow("empty") << QByteArray();
    }

    void linkEditsRepeatAndUndo()
    {
        QFETCH(QByteArray, script);
        // Lines as the editor counts them.
        auto lineText = [](const QByteArray &bytes, int line) {
            // CR LF is turned into LF first, so that the pair counts as one line end and not two.
            // A line out of range gives an empty text, which fails the check instead of crashing.
            return QString::fromLatin1(bytes).replace("\r\n", "\n").replace('\r', '\n').split('\n').value(line - 1);
        };
        for (int which = 1; which <= 3; ++which) {
            const QString field = nextMissionField(which);
            // Asks for a removal just to learn from the refusal whether the field is set. Any
            // other refusal also counts as set, which merely skips the comparison with the
            // original below.
            const bool wasSet = editLinkLine(script, which, -1, false).refusal != CheckTexts::LinkNotSet.arg(field);
            const LinkEdit set = editLinkLine(script, which, 5, false);
            if (set.refusal.isEmpty()) {
                // The indent is trimmed because it comes from the script. What follows must be in
                // the generator's form on the very line reported, also when the field was set
                // before.
                QVERIFY2(lineText(set.bytes, set.line).trimmed().startsWith("NewMission." + field + " = 5 --"), qPrintable(field));
                const LinkEdit again = editLinkLine(set.bytes, which, 5, false);
                QCOMPARE(again.refusal, QString());
                QCOMPARE(again.bytes, set.bytes);
                QCOMPARE(again.line, set.line);
                const LinkEdit removed = editLinkLine(set.bytes, which, -1, false);
                QCOMPARE(removed.refusal, QString());
                // Removing gives the old bytes back just when the line was added by the edit. If
                // the field was set before, its line was rewritten and is now gone, so the script
                // is shorter than the original.
                if (!wasSet)
                    QCOMPARE(removed.bytes, script);
                QCOMPARE(editLinkLine(removed.bytes, which, -1, false).refusal, CheckTexts::LinkNotSet.arg(field));
            }
            // Removal is also tried on the untouched script, where the line has the script's own
            // form and not the one an edit has just written.
            const LinkEdit removed = editLinkLine(script, which, -1, false);
            if (removed.refusal.isEmpty())
                QCOMPARE(editLinkLine(removed.bytes, which, -1, false).refusal, CheckTexts::LinkNotSet.arg(field));
        }
    }

    void linkLineEdits()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, which);
        QFETCH(int, target);
        QFETCH(bool, choiceWindow);
        QFETCH(QByteArray, expected);
        QFETCH(QString, refusal);
        const LinkEdit edit = editLinkLine(script, which, target, choiceWindow);
        QCOMPARE(edit.refusal, refusal);
        // For a refused edit this compares with an empty array, so a caller must look at the
        // refusal before it saves the bytes, or it would empty the script.
        QCOMPARE(edit.bytes, expected);
    }

    // The choice window's special mission is a link like the others: it reaches a mission,
    // is found missing, and is drawn.
    void specialMissionIsALink()
    {
        // Both ordinary choices lead to M01, so M02 can be reached by the special mission alone.
        // If the check ignored that field, M02 would be reported as out of reach.
        const QByteArray toM02 = choiceMission(1, 1, 2);
        const CampaignReport reached = checkCampaign(
            briefingRoom({{"M00", toM02}, {"M01", wizardMission(1, 0)}, {"M02", wizardMission(2, 0)}}));
        // lineOf is used on this field further down and needs it to be there.
        QVERIFY(toM02.contains("NextMission3 = 2"));
        QCOMPARE(findingTexts(reached), QStringList());
        QCOMPARE(reached.links.size(), 3);
        const CampaignLink &special = reached.links.last();
        QCOMPARE(special.which, 3);
        QCOMPARE(special.from, 0);
        QCOMPARE(special.to, 2);
        QCOMPARE(special.line, lineOf(toM02, "NextMission3"));
        const MissionGraph graph = missionGraph(reached);
        QCOMPARE(graph.arrows.size(), 3);
        QCOMPARE(graph.arrows.last().which, 3);
        QCOMPARE(graph.arrows.last().to, 2);
        QVERIFY(!graph.arrows.last().broken);
        QVERIFY(graph.nodes[2].reachable);

        // The same mission with a special number that has no folder. The finding must name
        // NextMission3 and its line, as it does for the other two fields.
        const QByteArray toM07 = choiceMission(1, 1, 7);
        const CampaignReport missing = checkCampaign(briefingRoom({{"M00", toM07}, {"M01", wizardMission(1, 0)}}));
        QCOMPARE(findingTexts(missing),
                 QStringList{QStringLiteral("M00:%1: NextMission3 = 7: nie ma katalogu misji M07").arg(lineOf(toM07, "NextMission3"))});
        QCOMPARE(missing.findings.first().kind, CampaignFinding::Kind::MissingNext);
        const MissionGraph broken = missionGraph(missing);
        QCOMPARE(broken.nodes.size(), 3);
        QCOMPARE(broken.nodes.last().name, QStringLiteral("M07"));
        QVERIFY(!broken.nodes.last().exists);
        QCOMPARE(broken.arrows.last().which, 3);
        // M00 and M01 take the indexes 0 and 1, so the node added for M07 is 2.
        QCOMPARE(broken.arrows.last().to, 2);
        QVERIFY(broken.arrows.last().broken);
    }

    // Every link to a missing folder leads to the same dashed node.
    void oneNodeForAMissingFolder()
    {
        // M00 names M07 in its second link and M01 in its first. Two missions and one missing
        // folder make three nodes; one node for each broken link would make four.
        const CampaignReport report
            = checkCampaign(briefingRoom({{"M00", wizardMission(1, 1, 7)}, {"M01", wizardMission(2, 7)}}));
        const MissionGraph graph = missionGraph(report);
        QCOMPARE(graph.nodes.size(), 3);
        QCOMPARE(graph.nodes[2].name, QStringLiteral("M07"));
        QVERIFY(!graph.nodes[2].exists);
        QList<int> brokenFrom;
        for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows)) {
            if (arrow.broken) {
                QCOMPARE(arrow.to, 2);
                brokenFrom << arrow.from;
            }
        }
        QCOMPARE(brokenFrom, (QList<int>{0, 1}));
    }

    void typeCaptionsAreTheWizards()
    {
        QTemporaryDir dir;
        // The folder is passed with a slash at its end. It is empty, so the captions compared here
        // cannot come from files of a campaign.
        TForm4 wizard(dir.path() + "/");
        // The list has one entry more than there are types, at index 0, so an entry's index is the
        // type's number and the loop starts at 1.
        QCOMPARE(wizard.ComboBox1->count(), int(MissionTypeCaptions.size()) + 1);
        for (int type = 1; type < wizard.ComboBox1->count(); ++type)
            QCOMPARE(missionTypeCaption(type), wizard.ComboBox1->itemText(type));
        // Numbers outside the known types give an empty caption rather than a read past the table,
        // since a script can set any number as its type.
        QVERIFY(missionTypeCaption(0).isEmpty());
        QVERIFY(missionTypeCaption(13).isEmpty());
    }
};

// Creates the application object before the slots run, which the wizard dialog in
// typeCaptionsAreTheWizards needs, as Qt allows no widgets without one.
QTEST_MAIN(TestCampaignCheck)
#include "test_campaigncheck.moc"
