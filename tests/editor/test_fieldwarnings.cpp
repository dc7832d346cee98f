#include "app/mainwindow.h"
#include "campaigns/fieldcheck.h"
#include "common/backgroundwork.h"
#include "editor/codeeditor.h"
#include "editor/editorfixes.h"
#include "editor/editortexts.h"
#include "editor/fieldhelp.h"
#include "editor/fieldwarnings.h"
#include "common/textfile.h"
#include "editor/syntaxcheck.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The mistyped field stands on the fourth line, index 3, where the tests expect the mark. Cursor
// columns, byte offsets and expected menu texts below depend on this exact text, so a change here
// must be carried through them.
const QByteArray kTypo = "function LoadMission(MissionID)\r\n\tNewMission = {}\r\n\tNewMission.Typ = 1\r\n"
                         "\tNewMission.Mony = 5000\r\n\tAIM_AddMission (NewMission)\r\nend\r\n";
const QString kTypoNote = QStringLiteral("Nieznane pole NewMission.Mony (czy chodziło o Money?)");

bool hasWarning(CodeEditor *editor, int line)
{
    // markersAtLine() gives a bit mask with one bit per marker number, so the number is shifted
    // into a bit before the test. Other markers on the same line don't disturb the answer.
    return editor->markersAtLine(line) & (1u << CodeEditor::FieldWarningMarker);
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    // A separator is written as "--", so a comparison also covers where the groups of the menu
    // divide.
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// The menu a key, a click or the context menu has just opened.
QMenu *openMenu()
{
    // Gives null when no popup is open, or when the open one is not a menu. A test that opens
    // several menus must close each before asking again, or it would find the old one.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

} // namespace

class TestFieldWarnings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_game = 0;

    // Each call gets a fresh numbered folder, g1/, g2/ and so on, so tests don't see each other's
    // scripts. The returned path keeps its trailing slash because callers append relative paths
    // straight to it.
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
        // Declared before the form and so destroyed after it: the prompts outlive the window.
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QVERIFY(check);
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        QVERIFY(hasWarning(form.SynEdit1, 3));
        QCOMPARE(form.SynEdit1->annotation(3), kTypoNote);

        // Column 15 lies between "Mon" and "y", counting the leading tab as one column, so the
        // typed "e" makes the name Money.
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
        // Waiting for the warning first makes the later empty list a real change and not just the
        // state before the first check.
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        // Column 17 is just before the "=", so the key turns the assignment into "==", a bare
        // comparison that Lua doesn't accept as a statement.
        form.SynEdit1->setCursorPosition(3, 17);
        QTest::keyClicks(form.SynEdit1, "=");
        QTRY_COMPARE(check->shownLines(), QList<int>());
        QTRY_VERIFY(form.SynEdit1->annotation(3).startsWith(QStringLiteral("Błąd składni")));
    }

    // A note shows the script's text as one line, its control characters written out.
    void noteOfScriptTextIsOneLine()
    {
        // The doubled backslashes leave the escapes for Lua to resolve, so the field's name really
        // holds a line break, a carriage return, an escape character and a tab. In the expected
        // note the first three are spelled out, the escape as \027, while the tab stays a tab and
        // the markup stays as written.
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
        // text() returns the same string whatever the format, so the format is checked too: under
        // Qt's automatic detection the tags could be rendered as bold text.
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QVERIFY(!status->text().contains(QLatin1Char('\n')));
    }

    // Closing the window while the check of countless names runs gives the check up: its worker
    // ends with the window.
    void closingTheWindowGivesUpTheCheck()
    {
        QByteArray script;
        QByteArray reads;
        // Every name read differs by one letter from a name that is set, Sat00000 from Set00000,
        // and the zero padding keeps all of them equally long. The script comes to some 60,000
        // lines.
        for (int i = 0; i < 30000; ++i) {
            const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
            script += "Set" + number + " = 1\r\n";
            reads += "    Sat" + number + ",\r\n";
        }
        script += "function LoadMission(id)\r\n  local t = {\r\n" + reads + "  }\r\n  AIM_AddMission({Typ = 1})\r\nend\r\n";
        {
            ScriptedPrompts prompts;
            TForm1 form(game(script));
            // The spy is attached before the campaign is opened, so it can't miss the signal for
            // this script. The long timeout below allows for the size of the script.
            QSignalSpy compiled(form.SynEdit1->findChild<LiveSyntaxCheck *>(), &LiveSyntaxCheck::compiled);
            form.show();
            openCampaign(form, prompts, "Alpha");
            QTRY_VERIFY_WITH_TIMEOUT(compiled.count() > 0, 60000);
            QVERIFY(compiled.last().value(1).toBool());
            form.ToolButton4Click();
            QVERIFY(!form.isVisible());
        }
        // The inner block has destroyed the window by now. This wait has no time limit, so it
        // returns only when the pool's work has ended.
        backgroundPool().waitForDone();
        QCOMPARE(backgroundPool().activeThreadCount(), 0);
    }

    // A finding with a fix shows a light bulb on its mark; the editor's context menu, opened on
    // its line, lists the fix first; choosing it edits the editor's text, never the file, as one
    // step to undo.
    void fixFromTheContextMenu()
    {
        ScriptedPrompts prompts;
        const QString folder = game(kTypo);
        TForm1 form(folder);
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        QVERIFY(form.SynEdit1->markersAtLine(3) & (1u << CodeEditor::FixMarker));
        QVERIFY(!(form.SynEdit1->markersAtLine(2) & (1u << CodeEditor::FixMarker)));
        form.show();
        const long position = form.SynEdit1->positionFromLineIndex(3, 2);
        // Scintilla takes the position as the second argument and ignores the first. The two
        // pixels added to y move the point off the line's top edge and into the line.
        const QPoint at(int(form.SynEdit1->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
                        int(form.SynEdit1->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.SynEdit1->viewport()->mapToGlobal(at));
        QApplication::sendEvent(form.SynEdit1->viewport(), &event);
        QMenu *menu = openMenu();
        QVERIFY(menu);
        const QStringList texts = actionTexts(menu);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(texts.mid(0, 2), (QStringList{"Popraw: Zmień na NewMission.Money", "--"}));
        QVERIFY(texts.size() > 3);
        menu->actions().first()->trigger();
        menu->close();
        QByteArray fixed = kTypo;
        fixed.replace("Mony", "Money");
        QCOMPARE(form.SynEdit1->checkBytes(), fixed);
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(readFileBytes(folder + "Data/Campaigns/Alpha/BriefingRoom/M00/Mission.lua"), kTypo);
        QTRY_COMPARE(check->shownLines(), QList<int>());
        // A single undo must bring back the whole text, and the warning then returns by way of a
        // new check.
        form.SynEdit1->undo();
        QCOMPARE(form.SynEdit1->checkBytes(), kTypo);
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
    }

    // Ctrl+. on the line and a click on the bulb open the menu of the line's fixes; a line
    // without any says so.
    void fixMenuFromTheKeyAndTheMark()
    {
        ScriptedPrompts prompts;
        TForm1 form(game(kTypo));
        openCampaign(form, prompts, "Alpha");
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        QTRY_COMPARE(check->shownLines(), QList<int>{4});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SynEdit1->setFocus();
        // The cursor is at the line's start, away from the mistyped name: the key offers the fixes
        // of the whole line.
        form.SynEdit1->setCursorPosition(3, 0);
        QTest::keyClick(form.SynEdit1, Qt::Key_Period, Qt::ControlModifier);
        QMenu *menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), QStringList{"Popraw: Zmień na NewMission.Money"});
        menu->close();

        const long position = form.SynEdit1->positionFromLineIndex(3, 0);
        const int y = int(form.SynEdit1->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 2;
        // Four pixels from the left edge the click lands in the margin, not in the text.
        QTest::mouseClick(form.SynEdit1->viewport(), Qt::LeftButton, {}, QPoint(4, y));
        menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(actionTexts(menu), QStringList{"Popraw: Zmień na NewMission.Money"});
        menu->close();

        form.SynEdit1->setCursorPosition(1, 0);
        QTest::keyClick(form.SynEdit1, Qt::Key_Period, Qt::ControlModifier);
        QVERIFY(!openMenu());
        QCOMPARE(form.statusBar()->currentMessage(), EditorTexts::NoFixesOnLine);
    }

    // A fix worked out before the text changed is neither offered nor made; once the text is
    // checked again, its fix is offered anew. A CP1250 script keeps its letters.
    void fixOfTextChangedSinceTheCheck()
    {
        const QByteArray script = "-- \xbf\xf3\xb3w\r\n" + kTypo;
        ScriptedPrompts prompts;
        TForm1 form(game(script));
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(form.SynEdit1->encoding(), TextEncoding::Cp1250);
        auto *check = form.SynEdit1->findChild<LiveFieldCheck *>();
        auto *fixes = form.SynEdit1->findChild<EditorFixes *>();
        QTRY_COMPARE(check->shownLines(), QList<int>{5});
        const QList<FindingFix> offered = fixes->fixesOnLine(4);
        QCOMPARE(offered.size(), 1);
        form.SynEdit1->setCursorPosition(0, 3);
        QTest::keyClicks(form.SynEdit1, "x");
        // Compared without waiting, before a new check can bring the fix back. The fix kept in
        // offered then stands for a choice made too late.
        QVERIFY(fixes->fixesOnLine(4).isEmpty());
        const QByteArray edited = form.SynEdit1->checkBytes();
        fixes->make(offered.first());
        QCOMPARE(form.SynEdit1->checkBytes(), edited);
        QCOMPARE(form.statusBar()->currentMessage(), EditorTexts::FixOutdated);
        QTRY_COMPARE(fixes->fixesOnLine(4).size(), 1);
        fixes->make(fixes->fixesOnLine(4).first());
        QCOMPARE(form.SynEdit1->checkBytes(), QByteArray(edited).replace("Mony", "Money"));
        QVERIFY(form.SynEdit1->fileBytes().startsWith("-- x\xbf\xf3\xb3w\r\n"));
    }

    void hoverHelp_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QString>("expected");
        // Only the field row expects a text; the others expect none.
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
        // Without this, an empty help text would let the field row pass with no help shown.
        QVERIFY(!fieldHelpText("Typ", "M00").isEmpty());
        // One byte past the needle's start is inside the word: "Typ =" begins at offset 63, so 64
        // is its "y". The script is plain ASCII, so byte offsets and character positions agree.
        QCOMPARE(help->helpAt(int(kTypo.indexOf(needle)) + 1), expected);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it.
QTEST_MAIN(TestFieldWarnings)
#include "test_fieldwarnings.moc"
