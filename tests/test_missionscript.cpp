/*
 * Checks the Lua mission script made from a MissionWizardValues set: byte for byte in one worked
 * example, line by line for many single settings, and then as a file on disk. Each data row
 * carries an Edit, a function that changes a fresh value set, together with the body lines
 * expected from it. conditions() applies the edit, calls MissionScriptBytes and takes off the
 * fixed header and footer before it compares. The last two tests go through WriteMissionScript and
 * expect either the same bytes in the file or, when the write must fail, its earlier content.
 */
#include "common/fileerror.h"
#include "common/textfile.h"
#include "wizard/missionscript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The fixed opening, 29 lines that each end with CRLF. bodyLines() takes it off by its length, so
// a change in the generated opening must be repeated here byte for byte.
const QByteArray kHeader =
    "local DIF_LEVEL_EASY = 1\r\n"
    "local DIF_LEVEL_MEDIUM = 2\r\n"
    "local DIF_LEVEL_HARD = 3\r\n"
    "local DIF_LEVEL_INSANE = 4\r\n"
    "\r\n"
    "SectorY =\r\n"
    "{\r\n"
    "\tMAP_ROW_A = 1,\r\n\tMAP_ROW_B = 2,\r\n\tMAP_ROW_C = 3,\r\n\tMAP_ROW_D = 4,\r\n"
    "\tMAP_ROW_E = 5,\r\n\tMAP_ROW_F = 6,\r\n\tMAP_ROW_G = 7,\r\n\tMAP_ROW_H = 8,\r\n"
    "\tMAP_ROW_I = 9,\r\n\tMAP_ROW_J = 10,\r\n\tMAP_ROW_K = 11,\r\n\tMAP_ROW_L = 12,\r\n"
    "\tMAP_ROW_M = 13,\r\n\tMAP_ROW_N = 14,\r\n\tMAP_ROW_O = 15,\r\n\tMAP_ROW_P = 16,\r\n"
    "}\r\n"
    "\r\n"
    "function LoadMission(MissionID)\r\n"
    "\r\n"
    "\tNewMission = {}\r\n"
    "\tNewMission.ID = MissionID\r\n";

const QByteArray kFooter = "\tAIM_AddMission (NewMission)\r\n\r\nend\r\n";

using Edit = std::function<void(MissionWizardValues &)>;

// The lines between the header and the footer, without indent and line ends.
QStringList bodyLines(const QByteArray &script)
{
    // The cut goes by size alone and checks nothing. The result means something only if the script
    // really starts with kHeader and ends with kFooter, which conditions() makes sure of first.
    QByteArray body = script.mid(kHeader.size(), script.size() - kHeader.size() - kFooter.size());
    QStringList lines = QString::fromLatin1(body).split(QStringLiteral("\r\n"));
    // The body ends with CRLF, so the split leaves an empty string behind the last line: two lines
    // come back as three entries. An empty body gives one empty entry, and the result is then an
    // empty list.
    lines.removeLast();
    // Trimming hides the indent, which is a tab before the fields but a space and a tab before the
    // Briefing Room comment. workedExample() is the test that checks those bytes.
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

} // namespace

// QTest columns need a type known to Qt's meta type system, and std::function is not one by
// itself. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestMissionScript : public QObject
{
    Q_OBJECT

private slots:
    void workedExample()
    {
        MissionWizardValues v;
        v.ComboBox1 = 1;
        v.SpinEdit4 = 5000;
        v.SpinEdit5 = 20;
        v.SpinEdit6 = 0;
        v.SpinEdit9 = 12250;
        v.SpinEdit10 = 13450;
        v.SpinEdit15 = 2;
        v.SpinEdit16 = 1;
        const QByteArray expected = kHeader
            + "\tNewMission.Typ = 1\r\n"
              "\tNewMission.Money = 5000\r\n"
              "\tNewMission.NumTroops = 20\r\n"
              "\tNewMission.NumElites = 0\r\n"
              "\tNewMission.InsertMercGridNo = 12250\r\n"
              "\tNewMission.ExitMercGridNo = 13450\r\n"
              "\tNewMission.MissionOK = false\r\n"
              " \t-- Briefing Room\r\n"
              "\tNewMission.BRMaxPages = 2\r\n"
              "\tNewMission.BRMaxImages = 1\r\n"
            + kFooter;
        const QByteArray script = MissionScriptBytes(v);
        QCOMPARE(script, expected);
        // The header has 29 line ends, the body 10 and the footer 3, which makes 42. The same
        // count for LF alone proves that no line has lost its CR.
        QCOMPARE(script.count("\r\n"), 42);
        QCOMPARE(script.count('\n'), 42);
        QVERIFY(script.endsWith("\r\nend\r\n"));
    }

    void conditions_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("lines");
        const QStringList tail = {"NewMission.MissionOK = false", "-- Briefing Room"};
        // Builds a row for an edit that leaves the six leading numbers at 0. The middle lines go
        // before MissionOK and the after lines behind the Briefing Room comment. A case that adds
        // lines elsewhere, or changes one of the fixed ones, must spell out its whole list.
        auto row = [&](const char *name, Edit edit, QStringList middle, QStringList after = {}) {
            QStringList lines = {"NewMission.Typ = 0", "NewMission.Money = 0", "NewMission.NumTroops = 0",
                                 "NewMission.NumElites = 0", "NewMission.InsertMercGridNo = 0",
                                 "NewMission.ExitMercGridNo = 0"};
            lines += middle;
            lines += tail;
            lines += after;
            QTest::newRow(name) << edit << lines;
        };
        // Every type gets 7 and 3 in the two spin boxes, so the rows show which types use them: 1,
        // 5 and 11 write neither, 8 and 9 write Value1 and Value2, and the others listed write
        // Value1 only. These lines stand between Typ and Money.
        auto type = [&](const char *name, int t, QStringList typeLines) {
            QStringList lines = {QString("NewMission.Typ = %1").arg(t)};
            lines += typeLines;
            lines += {"NewMission.Money = 0", "NewMission.NumTroops = 0", "NewMission.NumElites = 0",
                      "NewMission.InsertMercGridNo = 0", "NewMission.ExitMercGridNo = 0"};
            lines += tail;
            QTest::newRow(name) << Edit([t](MissionWizardValues &v) {
                v.ComboBox1 = t;
                v.SpinEdit1 = 7;
                v.SpinEdit2 = 3;
            }) << lines;
        };
        for (int t : {1, 5, 11})
            type(qPrintable(QString("type %1").arg(t)), t, {});
        for (int t : {2, 3, 4, 6, 7, 10, 12})
            type(qPrintable(QString("type %1").arg(t)), t, {"NewMission.Value1 = 7"});
        for (int t : {8, 9})
            type(qPrintable(QString("type %1").arg(t)), t, {"NewMission.Value1 = 7", "NewMission.Value2 = 3"});

        // CheckBox2 wins over the sector: 5 and 3 are set here too, yet only MissionItems comes
        // out. Without it a sector needs a column and a row above 0; if either is 0, all three
        // MercItems lines go, Z included.
        row("all equipment in base", [](auto &v) { v.CheckBox2 = true; v.SpinEdit12 = 5; v.ComboBox2 = 3; },
            {"NewMission.MissionItems = true"});
        row("equipment sector", [](auto &v) { v.SpinEdit12 = 5; v.ComboBox2 = 3; },
            {"NewMission.MercItemsX = 5", "NewMission.MercItemsY = 3", "NewMission.MercItemsZ = 0"});
        row("sector column 0", [](auto &v) { v.SpinEdit12 = 0; v.ComboBox2 = 3; v.SpinEdit11 = 2; }, {});
        row("sector row 0", [](auto &v) { v.SpinEdit12 = 4; v.ComboBox2 = 0; }, {});
        row("mail without records", [](auto &v) { v.CheckBox1 = true; }, {"NewMission.EmailEnabled = true"});
        row("mail records 0 to 4", [](auto &v) { v.CheckBox1 = true; v.SpinEdit8 = 0; v.SpinEdit7 = 4; },
            {"NewMission.EmailEnabled = true", "NewMission.StartEmailRecord = 0", "NewMission.EndEmailRecord = 4"});
        row("mail records without mail", [](auto &v) { v.SpinEdit8 = 2; v.SpinEdit7 = 4; }, {});
        row("point lists", [](auto &v) {
            v.ListBox1 = {"1200", "1450", "0"};
            v.ListBox2 = {"77"};
            v.ListBox3 = {"5", "5"};
        }, {"NewMission.Waypoint1 = 1200", "NewMission.Waypoint2 = 1450", "NewMission.Waypoint3 = 0",
            "NewMission.InsertAltMercGridNo1 = 77", "NewMission.InMercGridNo1 = 5", "NewMission.InMercGridNo2 = 5"});
        // This row and the next two pin both limits of a quote pair. The number must be at least
        // 10 and the count at least 1: 9 of 5 fails the first, 10 of 0 fails the second, and 10 of
        // 1 is written.
        row("quote 9 of 5", [](auto &v) { v.GusQuoteNumWin = 9; v.GusNumQuotesWin = 5; }, {});
        row("quote 10 of 0", [](auto &v) { v.GusQuoteNumLos = 10; v.GusNumQuotesLos = 0; }, {});
        row("quotes 10 of 1", [](auto &v) {
            v.GusQuoteNumWin = 10; v.GusNumQuotesWin = 1;
            v.GusQuoteNumLos = 11; v.GusNumQuotesLos = 2;
            v.GusQuoteNum = 12; v.GusNumQuotes = 3;
        }, {"NewMission.GusQuoteNumWin = 10", "NewMission.GusNumQuotesWin = 1", "NewMission.GusQuoteNumLos = 11",
            "NewMission.GusNumQuotesLos = 2", "NewMission.GusQuoteNum = 12", "NewMission.GusNumQuotes = 3"});
        row("choice window disabled", [](auto &v) {
            v.ZadanieA = 3; v.ZadanieB = 4; v.ZadanieSpecjalne = 5; v.ZadanieSpecjalneEnabled = true;
            v.GusQuoteNumBox = 10; v.GusNumQuotesBox = 1; v.CheckBox4 = true;
            v.ZadanieTekstA = 0; v.ZadanieTekstB = 1; v.ZadanieText = 2;
            v.ZadanieA2Enabled = false; v.ZadanieB3Enabled = false;
        }, {});
        // The comment behind a link pads the mission number to two digits: 3 becomes M03, 10 stays
        // M10 and 254 becomes M254.
        row("choice window complete", [](auto &v) {
            v.GroupBox5Enabled = true;
            v.ZadanieA = 3; v.ZadanieB = 10; v.ZadanieSpecjalne = 254; v.ZadanieSpecjalneEnabled = true;
            v.GusQuoteNumBox = 10; v.GusNumQuotesBox = 1; v.CheckBox4 = true;
            v.ZadanieTekstA = 0; v.ZadanieTekstB = 1; v.ZadanieText = 2;
            v.ZadanieA2Enabled = false; v.ZadanieB3Enabled = false;
        }, {"NewMission.NextMission = 3 -- skok do misji \"BriefingRoom\\M03\"",
            "NewMission.NextMission2 = 10 -- skok do misji \"BriefingRoom\\M10\"",
            "NewMission.NextMission3 = 254 -- skok do misji \"BriefingRoom\\M254\"",
            "NewMission.GusQuoteNumBox = 10", "NewMission.GusNumQuotesBox = 1", "NewMission.MissionBox = true",
            "NewMission.ButtonBoxA = 0", "NewMission.ButtonBoxB = 1", "NewMission.TextBox = 2"});
        row("choice window quote 9 of 1", [](auto &v) {
            v.GroupBox5Enabled = true; v.GusQuoteNumBox = 9; v.GusNumQuotesBox = 1;
        }, {});
        // B at -1 holds back the A link, the special mission and MissionBox, although all three
        // are set. The button text does not depend on that pair and is still written.
        row("choice window half set", [](auto &v) {
            v.GroupBox5Enabled = true; v.CheckBox4 = true;
            v.ZadanieA = 3; v.ZadanieB = -1; v.ZadanieTekstA = 0;
            v.ZadanieSpecjalne = 4; v.ZadanieSpecjalneEnabled = true;
        }, {"NewMission.ButtonBoxA = 0"});
        row("special mission disabled", [](auto &v) {
            v.GroupBox5Enabled = true; v.ZadanieA = 1; v.ZadanieB = 2; v.ZadanieSpecjalne = 9;
        }, {"NewMission.NextMission = 1 -- skok do misji \"BriefingRoom\\M01\"",
            "NewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\""});
        // Both groups use the same Lua keys, so NextMission and NextMission2 each appear twice.
        // Their order matters: in Lua the later assignment stays, which here means missions 9 and
        // 12.
        row("both next-mission groups", [](auto &v) {
            v.GroupBox5Enabled = true; v.ZadanieA = 1; v.ZadanieB = 2; v.ZadanieA2 = 9; v.ZadanieB3 = 12;
        }, {"NewMission.NextMission = 1 -- skok do misji \"BriefingRoom\\M01\"",
            "NewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\"",
            "NewMission.NextMission = 9 -- skok do misji \"BriefingRoom\\M09\"",
            "NewMission.NextMission2 = 12 -- skok do misji \"BriefingRoom\\M12\""});
        row("next missions disabled", [](auto &v) {
            v.ZadanieA2 = 9; v.ZadanieA2Enabled = false; v.ZadanieB3 = 0;
        }, {});
        row("actions and turns", [](auto &v) {
            v.WinMissionActionID1 = 0; v.LosMissionActionID1 = -1; v.EndTurnValue = 0;
        }, {"NewMission.WinMissionActionID1 = 0"});
        row("turn limit", [](auto &v) { v.EndTurnValue = 30; v.LosMissionActionID1 = 403; },
            {"NewMission.LosMissionActionID1 = 403", "NewMission.EndTurnValue = 30"});
        // Written out in full because MissionOK is true and the end screen and Carp lines follow
        // it, a place that row() cannot reach. A disabled field is left out even when it holds a
        // value, as with 1 in TypEndGame and 4 in EndScreenLosID.
        QTest::newRow("last mission, ok") << Edit([](auto &v) {
            v.EndCampaign = true; v.CheckBox3 = true;
            v.TypEndGame = 1; v.TypEndGameEnabled = false;
            v.EndScreenWinID = 3; v.EndScreenWinIDEnabled = true;
            v.EndScreenLosID = 4; v.EndScreenLosIDEnabled = false;
            v.CarpQuoteNum = 10; v.CarpNumQuotes = 2;
        }) << QStringList({"NewMission.Typ = 0", "NewMission.Money = 0", "NewMission.NumTroops = 0",
                           "NewMission.NumElites = 0", "NewMission.InsertMercGridNo = 0",
                           "NewMission.ExitMercGridNo = 0", "NewMission.EndCampaign = true",
                           "NewMission.MissionOK = true", "NewMission.EndScreenWinID = 3",
                           "NewMission.CarpQuoteNum = 10", "NewMission.CarpNumQuotes = 2", "-- Briefing Room"});
        QTest::newRow("end game when lost") << Edit([](auto &v) {
            v.TypEndGame = 2; v.EndScreenLosID = 6; v.EndScreenLosIDEnabled = true;
        }) << QStringList({"NewMission.Typ = 0", "NewMission.Money = 0", "NewMission.NumTroops = 0",
                           "NewMission.NumElites = 0", "NewMission.InsertMercGridNo = 0",
                           "NewMission.ExitMercGridNo = 0", "NewMission.MissionOK = false",
                           "NewMission.TypEndGame = 2", "NewMission.EndScreenLosID = 6", "-- Briefing Room"});
        // X at -1 drops the Y of 60 as well, X at 0 drops only itself, and Y at -1 drops an X of
        // 120.
        row("picture X -1", [](auto &v) { v.SpinEdit17 = -1; v.SpinEdit18 = 60; }, {});
        row("picture X 0", [](auto &v) { v.SpinEdit17 = 0; v.SpinEdit18 = 60; }, {},
            {"NewMission.BRImagePositionY = 60"});
        row("picture 120 -1", [](auto &v) { v.SpinEdit17 = 120; v.SpinEdit18 = -1; }, {});
        row("picture 120 50", [](auto &v) { v.SpinEdit17 = 120; v.SpinEdit18 = 50; }, {},
            {"NewMission.BRImagePositionX = 120", "NewMission.BRImagePositionY = 50"});
        QTest::newRow("negative number") << Edit([](auto &v) { v.ComboBox1 = 2; v.SpinEdit1 = -7; })
                                         << QStringList({"NewMission.Typ = 2", "NewMission.Value1 = -7",
                                                         "NewMission.Money = 0", "NewMission.NumTroops = 0",
                                                         "NewMission.NumElites = 0", "NewMission.InsertMercGridNo = 0",
                                                         "NewMission.ExitMercGridNo = 0", "NewMission.MissionOK = false",
                                                         "-- Briefing Room"});
    }

    void conditions()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, lines);
        MissionWizardValues v;
        edit(v);
        const QByteArray script = MissionScriptBytes(v);
        QVERIFY(script.startsWith(kHeader));
        QVERIFY(script.endsWith(kFooter));
        QCOMPARE(bodyLines(script), lines);
        // The cast matters: where plain char is signed, a byte of 128 or more would be negative
        // and would pass the comparison.
        for (char c : script)
            QVERIFY(uchar(c) < 128);
        QVERIFY(!script.contains("  "));
        // A blank line with proper ends reads LF, CR, LF, so two LF side by side would mean a
        // missing CR.
        QVERIFY(!script.contains("\n\n"));
    }

    void replacesExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Mission.lua");
        {
            // 20000 bytes are far more than the script needs, so a tail left over from the old
            // file would show. The inner block closes the file, and so flushes it, before the
            // script is written.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(20000, 'x'));
        }
        MissionWizardValues v;
        WriteMissionScript(v, path);
        QCOMPARE(readFileBytes(path), MissionScriptBytes(v));
    }

    void failedWrites()
    {
        QTemporaryDir dir;
        MissionWizardValues v;
        QVERIFY_THROWS_EXCEPTION(FileError, WriteMissionScript(v, dir.filePath("missing/Mission.lua")));
        QVERIFY(!QFile::exists(dir.filePath("missing")));

        // The commit cannot name the temporary file beside this name (too long): the write fails, also for root.
        const QString path = dir.filePath(QString(250, 'M'));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("previous\r\n");
        }
        // A failed write must leave the earlier file whole, neither emptied nor half replaced.
        QVERIFY_THROWS_EXCEPTION(FileError, WriteMissionScript(v, path));
        QCOMPARE(readFileBytes(path), QByteArray("previous\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestMissionScript)
#include "test_missionscript.moc"
