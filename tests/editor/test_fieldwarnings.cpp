#include "app/mainwindow.h"
#include "campaigns/fieldcheck.h"
#include "common/backgroundwork.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/fieldhelp.h"
#include "editor/fieldwarnings.h"
#include "editor/syntaxcheck.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kTypo = "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n\tNewMission.Typ = 1\r\n"
                         "\tNewMission.Mony = 5000\r\n\tAIM_AddMission (NewMission)\r\nend\r\n";
const QString kTypoNote = QStringLiteral("Nieznane pole NewMission.Mony (czy chodziło o Money?)");

bool hasWarning(CodeEditor *editor, int line)
{
    return editor->markersAtLine(line) & (1u << CodeEditor::FieldWarningMarker);
}

} // namespace

class TestFieldWarnings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_game = 0;

    QString game(const QByteArray &m00)
    {
        const QString folder = m_dir.filePath(QStringLiteral("g%1/").arg(++m_game));
        writeRaw(folder + "Data/Campaigns/Alpha/BriefingRoom/M00/Mission.lua", m00);
        return folder;
    }

private slots:
    // The mistyped field is marked on its line; mending it takes the mark and the note away.
    void warningShownAndTakenAway()
    {
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QVERIFY(check);
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        QVERIFY(hasWarning(form.SynEdit1, 3));
        QCOMPARE(form.SynEdit1->annotation(3), kTypoNote);

        form.SynEdit1->setCursorPosition(3, 15);
        QTest::keyClicks(form.SynEdit1, "e");
        QTRY_COMPARE(check->shownLines(), QList<int>());
        QVERIFY(!hasWarning(form.SynEdit1, 3));
        QVERIFY(form.SynEdit1->annotation(3).isEmpty());
    }

    // A syntax error's note stays where it is; the field check has nothing to say about a script that does not load.
    void syntaxErrorKeepsItsNote()
    {
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        form.SynEdit1->setCursorPosition(3, 17);
        QTest::keyClicks(form.SynEdit1, "=");
        QTRY_COMPARE(check->shownLines(), QList<int>());
        QTRY_VERIFY(form.SynEdit1->annotation(3).startsWith(QStringLiteral("Błąd składni")));
    }

    // A note shows the script's text as one line, its control characters written out.
    void noteOfScriptTextIsOneLine()
    {
        const QByteArray script = "function LoadMission(MissionID)\r\n\tNewMission = {Typ = 1}\r\n"
                                  "\tNewMission[\"Ty\\np\\r\\27[31m\\t<b>\"] = 1\r\n\tAIM_AddMission (NewMission)\r\nend\r\n";
        ScriptedPrompts prompts;
        TForm1 form(game(script));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QTRY_COMPARE(check->shownLines(), QList<int>{3});
        QCOMPARE(form.SynEdit1->annotation(2), QStringLiteral("Nieznane pole NewMission.Ty\\np\\r\\027[31m\t<b>"));
    }

    // Countless findings: the editor notes a bounded number of them, and its last note says how
    // many more there are.
    void countlessFindingsAreNotedInPart()
    {
        QByteArray script = "function LoadMission(id)\r\n  local t = {";
        for (int i = 0; i < 30; ++i)
            script += "Pierwsza" + QByteArray::number(i) + ", ";
        script += "}\r\n";
        for (int i = 0; i < 300; ++i)
            script += "  t.a" + QByteArray::number(i) + " = Dalsza" + QByteArray::number(i) + "\r\n";
        script += "  AIM_AddMission({Typ = 1})\r\nend\r\n";
        ScriptedPrompts prompts;
        TForm1 form(game(script));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QTRY_COMPARE(check->shownLines().size(), LiveFieldCheck::MaxNotedLines);
        const QList<int> lines = check->shownLines();
        QCOMPARE(lines.first(), 2);
        QCOMPARE(lines.last(), 2 + LiveFieldCheck::MaxNotedLines - 1);
        QCOMPARE(form.SynEdit1->annotation(1).count(QLatin1Char('\n')) + 1, LiveFieldCheck::MaxNotesOnALine);
        const int left = 330 - LiveFieldCheck::MaxNotesOnALine - (LiveFieldCheck::MaxNotedLines - 1);
        QVERIFY(form.SynEdit1->annotation(lines.last() - 1).endsWith("\n" + EditorTexts::MoreFieldWarnings.arg(left)));
    }

    // The status line shows Lua's message, which quotes the script, as plain text on one line.
    void syntaxStatusIsPlainText()
    {
        ScriptedPrompts prompts;
        TForm1 form(game("x = 1\r\ny = \"<b>gruby</b>\r\n"));
        openCampaign(form, prompts, "Alpha");
        auto *status = form.findChild<QLabel *>(QStringLiteral("SyntaxStatus"));
        QVERIFY(status);
        QTRY_VERIFY(status->text().contains(QStringLiteral("<b>gruby</b>")));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QVERIFY(!status->text().contains(QLatin1Char('\n')));
    }

    // Closing the window while the check of countless names runs gives the check up: its worker
    // ends with the window.
    void closingTheWindowGivesUpTheCheck()
    {
        QByteArray script;
        QByteArray reads;
        for (int i = 0; i < 30000; ++i) {
            const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
            script += "Set" + number + " = 1\r\n";
            reads += "    Sat" + number + ",\r\n";
        }
        script += "function LoadMission(id)\r\n  local t = {\r\n" + reads + "  }\r\n  AIM_AddMission({Typ = 1})\r\nend\r\n";
        {
            ScriptedPrompts prompts;
            TForm1 form(game(script));
            QSignalSpy compiled(form.SynEdit1->findChild<LiveSyntaxCheck *>(), &LiveSyntaxCheck::compiled);
            form.show();
            openCampaign(form, prompts, "Alpha");
            QTRY_VERIFY_WITH_TIMEOUT(compiled.count() > 0, 60000);
            QVERIFY(compiled.last().value(1).toBool());
            form.ToolButton4Click();
            QVERIFY(!form.isVisible());
        }
        backgroundPool().waitForDone();
        QCOMPARE(backgroundPool().activeThreadCount(), 0);
    }

    void hoverHelp_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field") << QByteArray("Typ =") << fieldHelpText("Typ", "M00");
        QTest::newRow("the table's name") << QByteArray("NewMission.Typ") << QString();
        QTest::newRow("unknown field") << QByteArray("Mony") << QString();
        QTest::newRow("a call") << QByteArray("AIM_AddMission") << QString();
    }

    void hoverHelp()
    {
        QFETCH(QByteArray, needle);
        QFETCH(QString, expected);
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *help = form.SynEdit1->findChild<FieldHoverHelp *>();
        QVERIFY(help);
        QVERIFY(!fieldHelpText("Typ", "M00").isEmpty());
        QCOMPARE(help->helpAt(int(kTypo.indexOf(needle)) + 1), expected);
    }
};

QTEST_MAIN(TestFieldWarnings)
#include "test_fieldwarnings.moc"
