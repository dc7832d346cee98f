/*
 * Tests the script writer, the reader that turns a script back into wizard values, and the list of
 * inputs the writer leaves out. The writer is checked line by line: each row of a table changes a
 * fresh value set through an Edit function and names the lines expected between the fixed header
 * and footer. The reader is mostly checked through the writer, because the values it reads must
 * write the same bytes again. Hand-written scripts then check single values and the errors for
 * scripts that cannot be read.
 */
#include "common/fileerror.h"
#include "common/textfile.h"
#include "randomwizardvalues.h"
#include "wizard/missionscript.h"
#include "wizard/readback.h"
#include "wizard/wizardtexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <set>

namespace {

// The fixed start of every script. It leaves LoadMission open, so the body lines follow inside the
// function and kFooter closes it. Since bodyLines cuts by its length, any change to the writer's
// fixed text has to be made here as well.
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

// Hands the filled table to the game and closes the function that the header opened.
const QByteArray kFooter = "\tAIM_AddMission (NewMission)\r\n\r\nend\r\n";

using Edit = std::function<void(MissionWizardValues &)>;

// The lines between the header and the footer, without indent and line ends.
QStringList bodyLines(const QByteArray &script)
{
    // Cuts by length alone, so the result only makes sense for a script that really starts with
    // kHeader and ends with kFooter.
    QByteArray body = script.mid(kHeader.size(), script.size() - kHeader.size() - kFooter.size());
    QStringList lines = QString::fromLatin1(body).split(QStringLiteral("\r\n"));
    // The last body line ends with \r\n too, so the split leaves an empty entry behind it.
    lines.removeLast();
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

} // namespace

// A test table can only hold types known to Qt's meta-type system, and this has to stand outside
// any namespace.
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
        // A zero is still written here: the expected text has NumElites = 0.
        v.SpinEdit6 = 0;
        v.SpinEdit9 = 12250;
        v.SpinEdit10 = 13450;
        // These two become BRMaxPages and BRMaxImages. The rows of conditions_data leave both
        // untouched and expect neither line.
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
        const QByteArray script = missionScriptBytes(v);
        QCOMPARE(script, expected);
        // The header has 29 line ends, the body 10 and the footer 3, which makes 42.
        QCOMPARE(script.count("\r\n"), 42);
        // The same count for \n alone shows that no line ends without its \r.
        QCOMPARE(script.count('\n'), 42);
        QVERIFY(script.endsWith("\r\nend\r\n"));
    }

    void conditions_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("lines");
        const QStringList tail = {"NewMission.MissionOK = false", "-- Briefing Room"};
        // Builds the expected lines for a set that keeps type 0 and the other basic fields
        // untouched. The middle lines stand before MissionOK and the after lines behind the
        // briefing comment. A row that needs something between those two, or another MissionOK,
        // has to spell out its whole list.
        auto row = [&](const char *name, Edit edit, QStringList middle, QStringList after = {}) {
            QStringList lines = {"NewMission.Typ = 0", "NewMission.Money = 0", "NewMission.NumTroops = 0",
                                 "NewMission.NumElites = 0", "NewMission.InsertMercGridNo = 0",
                                 "NewMission.ExitMercGridNo = 0"};
            lines += middle;
            lines += tail;
            lines += after;
            QTest::newRow(name) << edit << lines;
        };
        // The type's own lines stand between Typ and Money. Both value fields are always filled,
        // with 7 and 3, so a missing Value line shows that the type leaves it out and not that the
        // field was empty.
        auto type = [&](const char *name, int t, QStringList typeLines) {
            QStringList lines = {QString("NewMission.Typ = %1").arg(t)};
            lines += typeLines;
            lines += {"NewMission.Money = 0", "NewMission.NumTroops = 0", "NewMission.NumElites = 0",
                      "NewMission.InsertMercGridNo = 0", "NewMission.ExitMercGridNo = 0"};
            lines += tail;
            // Captures t by value, because the function only runs later, in conditions(), when the
            // loop variable is gone.
            QTest::newRow(name) << Edit([t](MissionWizardValues &v) {
                v.ComboBox1 = t;
                v.SpinEdit1 = 7;
                v.SpinEdit2 = 3;
            }) << lines;
        };
        // The three loops together cover the types 1 to 12, each once: no value, the first value
        // only, or both.
        for (int t : {1, 5, 11})
            type(qPrintable(QString("type %1").arg(t)), t, {});
        for (int t : {2, 3, 4, 6, 7, 10, 12})
            type(qPrintable(QString("type %1").arg(t)), t, {"NewMission.Value1 = 7"});
        for (int t : {8, 9})
            type(qPrintable(QString("type %1").arg(t)), t, {"NewMission.Value1 = 7", "NewMission.Value2 = 3"});

        // The sector is filled in as well, yet only MissionItems is expected: equipment in the
        // base takes the place of a sector.
        row("all equipment in base", [](auto &v) { v.CheckBox2 = true; v.SpinEdit12 = 5; v.ComboBox2 = 3; },
            {"NewMission.MissionItems = true"});
        // Column and row are both above 0, so all three lines are written, the level even when it
        // is 0.
        row("equipment sector", [](auto &v) { v.SpinEdit12 = 5; v.ComboBox2 = 3; },
            {"NewMission.MercItemsX = 5", "NewMission.MercItemsY = 3", "NewMission.MercItemsZ = 0"});
        // A column or a row of 0 drops the whole sector, including a level that was set.
        row("sector column 0", [](auto &v) { v.SpinEdit12 = 0; v.ComboBox2 = 3; v.SpinEdit11 = 2; }, {});
        row("sector row 0", [](auto &v) { v.SpinEdit12 = 4; v.ComboBox2 = 0; }, {});
        row("mail without records", [](auto &v) { v.CheckBox1 = true; }, {"NewMission.EmailEnabled = true"});
        // The row above leaves both record numbers untouched and gets no record lines. Here the
        // start is 0 and is written, so a start of 0 alone does not hold the pair back.
        row("mail records 0 to 4", [](auto &v) { v.CheckBox1 = true; v.SpinEdit8 = 0; v.SpinEdit7 = 4; },
            {"NewMission.EmailEnabled = true", "NewMission.StartEmailRecord = 0", "NewMission.EndEmailRecord = 4"});
        row("mail records without mail", [](auto &v) { v.SpinEdit8 = 2; v.SpinEdit7 = 4; }, {});
        // Entries are numbered from 1 in list order. Neither a 0 nor a repeated number is dropped.
        row("point lists", [](auto &v) {
            v.ListBox1 = {"1200", "1450", "0"};
            v.ListBox2 = {"77"};
            v.ListBox3 = {"5", "5"};
        }, {"NewMission.Waypoint1 = 1200", "NewMission.Waypoint2 = 1450", "NewMission.Waypoint3 = 0",
            "NewMission.InsertAltMercGridNo1 = 77", "NewMission.InMercGridNo1 = 5", "NewMission.InMercGridNo2 = 5"});
        // This row and the next miss one condition each: the quote number has to be above 9 and
        // the count above 0.
        row("quote 9 of 5", [](auto &v) { v.GusQuoteNumWin = 9; v.GusNumQuotesWin = 5; }, {});
        row("quote 10 of 0", [](auto &v) { v.GusQuoteNumLos = 10; v.GusNumQuotesLos = 0; }, {});
        // 10 of 1 is the lowest pair that is written. The three pairs get different numbers so
        // that a mix-up between them would show.
        row("quotes 10 of 1", [](auto &v) {
            v.GusQuoteNumWin = 10; v.GusNumQuotesWin = 1;
            v.GusQuoteNumLos = 11; v.GusNumQuotesLos = 2;
            v.GusQuoteNum = 12; v.GusNumQuotes = 3;
        }, {"NewMission.GusQuoteNumWin = 10", "NewMission.GusNumQuotesWin = 1", "NewMission.GusQuoteNumLos = 11",
            "NewMission.GusNumQuotesLos = 2", "NewMission.GusQuoteNum = 12", "NewMission.GusNumQuotes = 3"});
        // The inputs of the choice window are filled in but GroupBox5Enabled is not set, which is
        // enough to keep every one of them out. The next row sets it and gets the lines.
        row("choice window disabled", [](auto &v) {
            v.ZadanieA = 3; v.ZadanieB = 4; v.ZadanieSpecjalne = 5; v.ZadanieSpecjalneEnabled = true;
            v.GusQuoteNumBox = 10; v.GusNumQuotesBox = 1; v.CheckBox4 = true;
            v.ZadanieTekstA = 0; v.ZadanieTekstB = 1; v.ZadanieText = 2;
            v.ZadanieA2Enabled = false; v.ZadanieB3Enabled = false;
        }, {});
        // The mission number in the trailing comment has at least two digits: 3 gives M03, 10
        // gives M10 and 254 gives M254.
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
        // With B at -1 the pair of missions is incomplete. That also keeps out the special mission
        // and MissionBox, although both are switched on, while the button text does not depend on
        // the pair and is written.
        row("choice window half set", [](auto &v) {
            v.GroupBox5Enabled = true; v.CheckBox4 = true;
            v.ZadanieA = 3; v.ZadanieB = -1; v.ZadanieTekstA = 0;
            v.ZadanieSpecjalne = 4; v.ZadanieSpecjalneEnabled = true;
        }, {"NewMission.ButtonBoxA = 0"});
        // ZadanieSpecjalne has a value, but its enabled flag is not set, so no NextMission3 is
        // expected.
        row("special mission disabled", [](auto &v) {
            v.GroupBox5Enabled = true; v.ZadanieA = 1; v.ZadanieB = 2; v.ZadanieSpecjalne = 9;
        }, {"NewMission.NextMission = 1 -- skok do misji \"BriefingRoom\\M01\"",
            "NewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\""});
        // Both groups write the same two names, the choice window first. When the script runs, the
        // later assignments win, so 9 and 12 would stay. The writer does not settle this by
        // itself; the enabled states have to.
        row("both next-mission groups", [](auto &v) {
            v.GroupBox5Enabled = true; v.ZadanieA = 1; v.ZadanieB = 2; v.ZadanieA2 = 9; v.ZadanieB3 = 12;
        }, {"NewMission.NextMission = 1 -- skok do misji \"BriefingRoom\\M01\"",
            "NewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\"",
            "NewMission.NextMission = 9 -- skok do misji \"BriefingRoom\\M09\"",
            "NewMission.NextMission2 = 12 -- skok do misji \"BriefingRoom\\M12\""});
        row("next missions disabled", [](auto &v) {
            v.ZadanieA2 = 9; v.ZadanieA2Enabled = false; v.ZadanieB3 = 0;
        }, {});
        // For an action 0 is a real number and only -1 means none, whereas a turn limit of 0 means
        // no limit and is not written.
        row("actions and turns", [](auto &v) {
            v.WinMissionActionID1 = 0; v.LosMissionActionID1 = -1; v.EndTurnValue = 0;
        }, {"NewMission.WinMissionActionID1 = 0"});
        row("turn limit", [](auto &v) { v.EndTurnValue = 30; v.LosMissionActionID1 = 403; },
            {"NewMission.LosMissionActionID1 = 403", "NewMission.EndTurnValue = 30"});
        // Spelled out in full because EndCampaign comes first and MissionOK is true. TypEndGame
        // and EndScreenLosID have values but are disabled, so only EndScreenWinID is written.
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
        // TypEndGame stands between MissionOK and the briefing comment, a place the row helper
        // cannot fill.
        QTest::newRow("end game when lost") << Edit([](auto &v) {
            v.TypEndGame = 2; v.EndScreenLosID = 6; v.EndScreenLosIDEnabled = true;
        }) << QStringList({"NewMission.Typ = 0", "NewMission.Money = 0", "NewMission.NumTroops = 0",
                           "NewMission.NumElites = 0", "NewMission.InsertMercGridNo = 0",
                           "NewMission.ExitMercGridNo = 0", "NewMission.MissionOK = false",
                           "NewMission.TypEndGame = 2", "NewMission.EndScreenLosID = 6", "-- Briefing Room"});
        // These four rows set out the picture's position: -1 in either field drops both lines,
        // while an X of 0 drops only the X line and keeps Y.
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
        const QByteArray script = missionScriptBytes(v);
        QVERIFY(script.startsWith(kHeader));
        QVERIFY(script.endsWith(kFooter));
        // The two checks above return from the test when they fail, so bodyLines only ever cuts a
        // script with the right ends.
        QCOMPARE(bodyLines(script), lines);
        // Plain ASCII reads the same in every code page that extends it.
        for (char c : script)
            QVERIFY(uchar(c) < 128);
        QVERIFY(!script.contains("  "));
        // The script's empty lines are \r\n\r\n, so two \n side by side would mean a bare line
        // end.
        QVERIFY(!script.contains("\n\n"));
    }

    void replacesExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Mission.lua");
        {
            // The block closes the file before the write below replaces it. The old content is far
            // longer than the script, so bytes left over from it would show in the comparison.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(20000, 'x'));
        }
        MissionWizardValues v;
        writeFileBytes(path, missionScriptBytes(v));
        QCOMPARE(readFileBytes(path), missionScriptBytes(v));
    }

    void failedWrites()
    {
        QTemporaryDir dir;
        MissionWizardValues v;
        // A missing folder has to be reported as an error, and the failed write must not have
        // created it.
        QVERIFY_THROWS_EXCEPTION(FileError, writeFileBytes(dir.filePath("missing/Mission.lua"), missionScriptBytes(v)));
        QVERIFY(!QFile::exists(dir.filePath("missing")));

        // The commit cannot name the temporary file beside this name (too long): the write fails, also for root.
        const QString path = dir.filePath(QString(250, 'M'));
        {
            // A name of 250 characters still fits the usual limit of 255, so this file itself can
            // be made.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("previous\r\n");
        }
        QVERIFY_THROWS_EXCEPTION(FileError, writeFileBytes(path, missionScriptBytes(v)));
        // The previous content must survive a write that failed.
        QCOMPARE(readFileBytes(path), QByteArray("previous\r\n"));
    }

    // Every value set the wizard can give comes back from its own script as a set
    // that writes the same bytes; together the sets write every line the script can hold.
    void readsBackWhatItWrote()
    {
        // A fixed seed, so the check below that every kind of line appeared gives the same answer
        // on each run.
        RandomWizardValues random(20261216);
        std::set<QString> keys;
        bool choiceLinks = false, finishLinks = false;
        for (int i = 0; i < 400; ++i) {
            const MissionWizardValues values = random.next();
            const QByteArray script = missionScriptBytes(values);
            // The 400 rounds go through the mission numbers 0 to 299 and then 0 to 99 again.
            const MissionWizardValues read = readMissionScript(script, i % 300);
            // Compares the bytes and not the fields: what the writer left out, such as a quote
            // number of 9, is not in the script and cannot come back.
            QCOMPARE(missionScriptBytes(read), script);
            const QStringList lines = bodyLines(script);
            // Reduces a line to its kind: the value and the digits at the end of the name go, but
            // true or false is kept. "NewMission.Waypoint10 = 1200" becomes "NewMission.Waypoint"
            // and "NewMission.MissionOK = true" becomes "NewMission.MissionOKtrue".
            for (const QString &line : lines)
                keys.insert(line.section(QStringLiteral(" = "), 0, 0).remove(QRegularExpression("\\d+$"))
                            + (line.endsWith("true") || line.endsWith("false") ? line.section(" = ", 1) : QString()));
            // NextMission2 comes from the choice window or from the plain next missions, and the
            // keys cannot tell which. The two flags make sure that each way occurred at least
            // once.
            choiceLinks |= lines.contains("NewMission.MissionBox = true") && script.contains("NewMission.NextMission2 = ");
            finishLinks |= !lines.contains("NewMission.MissionBox = true") && script.contains("NewMission.NextMission2 = ");
        }
        QVERIFY(choiceLinks);
        QVERIFY(finishLinks);
        const QStringList all = {
            "NewMission.Typ", "NewMission.Value", "NewMission.Money", "NewMission.NumTroops", "NewMission.NumElites",
            "NewMission.InsertMercGridNo", "NewMission.ExitMercGridNo", "NewMission.MissionItemstrue",
            "NewMission.MercItemsX", "NewMission.MercItemsY", "NewMission.MercItemsZ", "NewMission.EmailEnabledtrue",
            "NewMission.StartEmailRecord", "NewMission.EndEmailRecord", "NewMission.Waypoint",
            "NewMission.InsertAltMercGridNo", "NewMission.InMercGridNo", "NewMission.GusQuoteNumWin",
            "NewMission.GusNumQuotesWin", "NewMission.GusQuoteNumLos", "NewMission.GusNumQuotesLos",
            "NewMission.GusQuoteNum", "NewMission.GusNumQuotes", "NewMission.NextMission", "NewMission.GusQuoteNumBox",
            "NewMission.GusNumQuotesBox", "NewMission.MissionBoxtrue", "NewMission.ButtonBoxA", "NewMission.ButtonBoxB",
            "NewMission.TextBox", "NewMission.WinMissionActionID", "NewMission.LosMissionActionID",
            "NewMission.EndTurnValue", "NewMission.EndCampaigntrue", "NewMission.MissionOKtrue",
            "NewMission.MissionOKfalse", "NewMission.TypEndGame", "NewMission.EndScreenLosID",
            "NewMission.EndScreenWinID", "NewMission.CarpQuoteNum", "NewMission.CarpNumQuotes", "-- Briefing Room",
            "NewMission.BRMaxPages", "NewMission.BRMaxImages", "NewMission.BRImagePositionX",
            "NewMission.BRImagePositionY"};
        // The set is already in order, so the list is sorted to match. A kind that never appeared
        // fails the test, and so does one missing from the list: a new line in the writer needs
        // its entry above.
        QCOMPARE(QStringList(keys.begin(), keys.end()), [&] { QStringList sorted = all; sorted.sort(); return sorted; }());
    }

    void readsBackEdgeSets_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("untouched") << Edit([](MissionWizardValues &) {});
        QTest::newRow("type 8 with its civilians") << Edit([](auto &v) { v.ComboBox1 = 8; v.SpinEdit1 = 32; v.SpinEdit2 = 1; });
        // Ten, five and ten entries, the most that RandomWizardValues draws for these lists, with
        // numbers down from 500000000 in the first.
        QTest::newRow("every list full") << Edit([](auto &v) {
            v.ComboBox1 = 12;
            for (int i = 0; i < 10; ++i) {
                v.ListBox1 << QString::number(500000000 - i);
                v.ListBox3 << QString::number(i);
            }
            v.ListBox2 = {"0", "0", "0", "0", "0"};
        });
        // The script holds only the Y line here. To write it again the reader has to give X the
        // value 0, because an X of -1 would drop Y too.
        QTest::newRow("picture X 0") << Edit([](auto &v) { v.ComboBox1 = 1; v.SpinEdit17 = 0; v.SpinEdit18 = 60; });
        QTest::newRow("picture Y 0") << Edit([](auto &v) { v.ComboBox1 = 1; v.SpinEdit17 = 120; v.SpinEdit18 = 0; });
        // No missions are chosen in the window, so a button text is the one trace it leaves in the
        // script. The reader has to recognise the window from that alone.
        QTest::newRow("choice window with a button text only") << Edit([](auto &v) {
            v.ComboBox1 = 2; v.CheckBox4 = true; v.ZadanieTekstA = 0; v.ZadanieA2 = 7;
            setNextMissionEnabledStates(v);
        });
        QTest::newRow("choice window complete, ok only") << Edit([](auto &v) {
            v.ComboBox1 = 3; v.CheckBox4 = true; v.CheckBox3 = true;
            v.ZadanieA = 1; v.ZadanieB = 254; v.ZadanieSpecjalne = 9;
            v.GusQuoteNumBox = 10; v.GusNumQuotesBox = 1; v.ZadanieTekstB = 5000000; v.ZadanieText = 0;
            setNextMissionEnabledStates(v);
        });
        // Mission 0 at the low end and 254 at the high end, together with an end option and the
        // largest end screen number.
        QTest::newRow("next mission after a finish") << Edit([](auto &v) {
            v.ComboBox1 = 4; v.ZadanieA2 = 0; v.ZadanieB3 = 254; v.TypEndGame = 1; v.EndScreenWinID = 50000000;
            setNextMissionEnabledStates(v);
        });
        QTest::newRow("last mission") << Edit([](auto &v) {
            v.ComboBox1 = 5; v.EndCampaign = true; v.EndScreenWinID = 1; v.EndScreenLosID = 2;
            v.WinMissionActionID1 = 0; v.LosMissionActionID1 = 50000000; v.EndTurnValue = 1;
            setNextMissionEnabledStates(v);
        });
        // The sector, its level and the last mail record stand at the upper ends that
        // RandomWizardValues uses, and the first record at 0.
        QTest::newRow("equipment and mail") << Edit([](auto &v) {
            v.ComboBox1 = 10; v.SpinEdit1 = 500000000; v.SpinEdit12 = 16; v.ComboBox2 = 16; v.SpinEdit11 = 3;
            v.CheckBox1 = true; v.SpinEdit8 = 0; v.SpinEdit7 = 1000000;
        });
    }

    void readsBackEdgeSets()
    {
        QFETCH(Edit, edit);
        MissionWizardValues values;
        edit(values);
        const QByteArray script = missionScriptBytes(values);
        QCOMPARE(missionScriptBytes(readMissionScript(script, 1)), script);
    }

    // The values themselves, where the script holds them, and the fields it does not write keep their start.
    void readsValuesFromHandWrittenScripts()
    {
        // Not in the writer's form at all: a table constructor, a sum, a loop and names put
        // together at run time. The values can only be found by running the script, not by
        // matching its lines.
        const QByteArray script =
            "SectorY = { MAP_ROW_C = 3 }\n"
            "function LoadMission(MissionID)\n"
            "  NewMission = { ID = MissionID, Typ = 11, Money = 2 * 2500 }\n"
            "  NewMission.MercItemsX = 5; NewMission.MercItemsY = SectorY.MAP_ROW_C; NewMission.MercItemsZ = 0\n"
            "  for i = 1, 3 do NewMission['Waypoint' .. i] = 100 * i end\n"
            "  NewMission.Waypoint5 = 500\n"
            "  NewMission.ButtonBoxA = 0\n"
            "  NewMission.NextMission = 4\n"
            "  NewMission.NumTroops = 'dwadzieścia'\n"
            "  NewMission.NumElites = 2.5\n"
            "  NewMission.EndTurnValue = 1e12\n"
            "  NewMission.Tajne = 7\n"
            "  AIM_AddMission(NewMission)\n"
            "end\n";
        const MissionWizardValues v = readMissionScript(script, 3);
        QCOMPARE(v.ComboBox1, 11);
        // The script gives this as 2 * 2500.
        QCOMPARE(v.SpinEdit4, 5000);
        QCOMPARE(v.SpinEdit12, 5);
        // Comes from the script's own SectorY table, where MAP_ROW_C is 3.
        QCOMPARE(v.ComboBox2, 3);
        // The loop sets Waypoint1 to Waypoint3 and Waypoint4 is missing, so the list ends there
        // and Waypoint5 is not taken.
        QCOMPARE(v.ListBox1, QStringList({"100", "200", "300"}));
        // A button text is only written by the choice window: the mission reference is its button A.
        QVERIFY(v.CheckBox4);
        QVERIFY(v.GroupBox5Enabled);
        QVERIFY(!v.ZadanieA2Enabled);
        QCOMPARE(v.ZadanieTekstA, 0);
        QCOMPARE(v.ZadanieA, 4);
        // The reference must land in one group only, or the writer could put out NextMission
        // twice.
        QCOMPARE(v.ZadanieA2, -1);
        // Numbers the wizard cannot hold keep the start values.
        QCOMPARE(v.SpinEdit5, 0);
        // 2.5 is not a whole number, so it is not rounded but ignored.
        QCOMPARE(v.SpinEdit6, 0);
        // 1e12 is beyond what a 32-bit int can hold.
        QCOMPARE(v.EndTurnValue, 0);
        QCOMPARE(v.SpinEdit17, -1);
        QVERIFY(!v.CheckBox3);

        // This script sets no global NewMission: the mission is the table passed to
        // AIM_AddMission. With no line of the choice window in it, 4 and 6 go to the plain next
        // missions.
        const MissionWizardValues finish = readMissionScript(
            "function LoadMission(id) AIM_AddMission({NextMission = 4, NextMission2 = 6, MissionOK = true}) end", 0);
        QVERIFY(!finish.CheckBox4);
        QCOMPARE(finish.ZadanieA2, 4);
        QCOMPARE(finish.ZadanieB3, 6);
        QCOMPARE(finish.ZadanieA, -1);
        QVERIFY(finish.CheckBox3);
        // MissionOK is true, so the field for B is disabled, yet its value 6 is still read.
        QVERIFY(!finish.ZadanieB3Enabled);
    }

    void refusesScriptsItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("script");
        // Lines count from 1. The rows with 0 are errors that belong to no line, such as a missing
        // function.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax error") << QByteArray("function LoadMission(id)\r\n\tNewMission = {}\r\n\tNewMission.Typ = = 1\r\nend\r\n")
                                      << 3 << "nieoczekiwany symbol w pobliżu '='";
        QTest::newRow("runtime error") << QByteArray("function LoadMission(id)\n\n  NewMission.Typ = 1\nend\n") << 3
                                       << "próba indeksowania wartości nil (zmienna globalna 'NewMission')";
        // The reader has to break off the loop by itself, or this row would never end.
        QTest::newRow("endless loop") << QByteArray("function LoadMission(id)\n  while true do end\nend\n") << 2
                                      << "pętla bez końca";
        // The whole text is one Lua comment and would be valid, so only its size, two bytes over
        // 20 MiB, can be the reason to refuse it.
        QTest::newRow("huge") << QByteArray("--") + QByteArray(20 * 1024 * 1024, 'x') << 0 << "skrypt jest za duży";
        // The length is passed because the data holds a zero byte, at which a plain string literal
        // would be cut short. The next row needs it for the same reason.
        QTest::newRow("bytecode") << QByteArray("\x1bLua\x51\x00\x01\x04", 8) << 1 << "kod binarny";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 1 << "nieoczekiwany symbol";
        // Valid Lua that does nothing: the error comes only once LoadMission is looked for.
        QTest::newRow("placeholder") << QByteArray("-- Ten plik Mission.lua jest pusty.\r\n") << 0
                                     << "nie definiuje funkcji LoadMission";
        // The function runs to its end without an error, but no table ever reaches AIM_AddMission.
        QTest::newRow("never adds the mission") << QByteArray("function LoadMission(id)\n  NewMission = {Typ = 1}\nend\n")
                                                << 0 << "nie przekazuje zadania do AIM_AddMission";
    }

    void refusesScriptsItCannotRead()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            readMissionScript(script, 1);
            // Reached only if nothing was thrown, so a script that is read after all fails the
            // test.
            QFAIL("read");
        } catch (const MissionScriptError &error) {
            QCOMPARE(error.line(), line);
            // Only part of the message has to match, so the reader may add details around it.
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void inputsDropped_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("nothing") << Edit([](auto &v) { v.GusQuoteNum = 10; v.GusNumQuotes = 1; v.SpinEdit17 = 120; v.SpinEdit18 = 50; })
                                 << QStringList();
        // A count is given, so the number 9 is the only reason, and the message names the field
        // and its value.
        QTest::newRow("quote 9") << Edit([](auto &v) { v.CarpQuoteNum = 9; v.CarpNumQuotes = 3; })
                                 << QStringList({"CarpQuoteNum = 9: numer cytatu 9 lub mniejszy nie jest zapisywany"});
        QTest::newRow("quote without a count") << Edit([](auto &v) { v.GusQuoteNumLos = 12; })
                                               << QStringList({"GusQuoteNumLos: bez liczby cytatów numer cytatu nie jest zapisywany"});
        // The window is off as a whole, so its inputs are not reported one by one, although the
        // quote number 3 would be too low.
        QTest::newRow("choice window off") << Edit([](auto &v) { v.GusQuoteNumBox = 3; v.GusNumQuotesBox = 1; v.ZadanieA = 4; })
                                           << QStringList();
        // One mission without the other is not written, and each side has a message of its own.
        QTest::newRow("A without B") << Edit([](auto &v) { v.GroupBox5Enabled = true; v.ZadanieA = 4; })
                                     << QStringList({WizardTexts::DroppedChoiceA});
        QTest::newRow("B without A") << Edit([](auto &v) { v.GroupBox5Enabled = true; v.ZadanieB = 4; })
                                     << QStringList({WizardTexts::DroppedChoiceB});
        QTest::newRow("column without row") << Edit([](auto &v) { v.SpinEdit12 = 3; })
                                            << QStringList({WizardTexts::DroppedSectorColumn});
        QTest::newRow("row without column") << Edit([](auto &v) { v.ComboBox2 = 3; })
                                            << QStringList({WizardTexts::DroppedSectorRow});
        // A row without a column would be reported, but with the equipment in the base the sector
        // does not matter.
        QTest::newRow("equipment in base") << Edit([](auto &v) { v.CheckBox2 = true; v.ComboBox2 = 3; }) << QStringList();
        // Only X is reported, since Y is still written. In the next row Y is untouched, and the X
        // of 120 is lost with it.
        QTest::newRow("picture X 0") << Edit([](auto &v) { v.SpinEdit17 = 0; v.SpinEdit18 = 60; })
                                     << QStringList({WizardTexts::DroppedPictureX});
        QTest::newRow("picture X without Y") << Edit([](auto &v) { v.SpinEdit17 = 120; })
                                             << QStringList({WizardTexts::DroppedPictureWithoutY});
    }

    void inputsDropped()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, dropped);
        MissionWizardValues v;
        edit(v);
        // The whole list is compared, so a message too many fails as well as a missing one.
        QCOMPARE(droppedInputs(v), dropped);
    }
};

// Starts the tests without a GUI application, so they need no display.
QTEST_GUILESS_MAIN(TestMissionScript)
#include "test_missionscript.moc"
