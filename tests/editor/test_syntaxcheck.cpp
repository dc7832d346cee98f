/*
 * Tests the live syntax check in the program's forms and on a bare editor. A script is loaded or
 * edited, the check works out its result in the background, and the test waits with QTRY macros
 * until the line marker, the note under the line and the status text agree with it. Saving starts
 * a check at once, which the tests use to control when a result is due. Scripts lie in a temporary
 * folder, and init() writes two fresh missions before each test, one broken and one valid.
 */
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/syntaxcheck.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The second '=' on the third line is the error. shownLine() and the messages count lines from 1
// and give 3, while markers and annotations count from 0 and use 2.
const QByteArray kBroken = "x = 1\r\ny = 2\r\nz = = 3\r\n";
const QString kBrokenNote = QStringLiteral("Błąd składni: nieoczekiwany symbol w pobliżu '='");

// Gives null when the editor has no check, which descriptionNotChecked() relies on.
LiveSyntaxCheck *checkOf(CodeEditor *editor)
{
    return editor->findChild<LiveSyntaxCheck *>();
}

bool hasMarker(CodeEditor *editor, int line)
{
    // The editor returns one bit per marker number, so the number is shifted into a mask first.
    return editor->markersAtLine(line) & (1u << CodeEditor::SyntaxErrorMarker);
}

void replaceText(CodeEditor *editor, const QByteArray &bytes)
{
    // The text is changed by editing calls, not by a load, so the editor holds unsaved changes
    // afterwards.
    editor->selectAll();
    editor->removeSelectedText();
    editor->insert(QString::fromUtf8(bytes));
}

} // namespace

class TestSyntaxCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_game;

    QString missionPath(const QString &m) const
    {
        return m_game + "Data/Campaigns/Alpha/BriefingRoom/" + m + "/Mission.lua";
    }

private slots:
    void init()
    {
        // The folder carries the current time in milliseconds, because m_dir is shared by all
        // tests and some of them save over their scripts.
        m_game = m_dir.path() + "/game" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "/";
        writeRaw(missionPath("M00"), kBroken);
        writeRaw(missionPath("M01"), "x = 1\r\n");
    }

    // A loaded mission with an error is marked; fixing the text takes the marks away.
    void errorShownAndTakenAway()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        LiveSyntaxCheck *check = checkOf(form.SynEdit1);
        QVERIFY(check);
        QTRY_COMPARE(check->shownLine(), 3);
        QVERIFY(hasMarker(form.SynEdit1, 2));
        QCOMPARE(form.SynEdit1->annotation(2), kBrokenNote);
        QCOMPARE(check->statusText(), QStringLiteral("Błąd składni w wierszu 3: nieoczekiwany symbol w pobliżu '='"));

        // In "z = = 3" column 4 is the second '='. Deleting it leaves "z =  3", which is valid.
        form.SynEdit1->setCursorPosition(2, 4);
        QTest::keyClick(form.SynEdit1, Qt::Key_Delete);
        QTRY_COMPARE(check->shownLine(), 0);
        QVERIFY(!hasMarker(form.SynEdit1, 2));
        QVERIFY(form.SynEdit1->annotation(2).isEmpty());
        QVERIFY(check->statusText().isEmpty());
        QCOMPARE(form.SynEdit1->markerFindNext(0, 1 << CodeEditor::SyntaxErrorMarker), -1);
    }

    // A save is never refused: the file is written and the status bar names the line.
    void saveWithErrorIsReported()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(1);
        form.ListBox1Click();
        LiveSyntaxCheck *check = checkOf(form.SynEdit1);
        // The brace is never closed, so the error is found only at the end of the text: the empty
        // third line after the last CR LF.
        replaceText(form.SynEdit1, "a = 1\r\nb = {\r\n");
        form.ToolButton12Click();
        // The file is compared without waiting, so the save must be complete when the click
        // returns; only the syntax message may come later.
        QCOMPARE(readFileBytes(missionPath("M01")), QByteArray("a = 1\r\nb = {\r\n"));
        QTRY_COMPARE(check->statusText(), EditorTexts::SavedWithSyntaxError.arg(3));
        QCOMPARE(check->statusText(), QStringLiteral("Zapisano z błędem składni w wierszu 3"));
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(hasMarker(form.SynEdit1, 2));
    }

    // A result for a text that changed while it was worked out is never shown.
    void staleResultDropped()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(1);
        form.ListBox1Click();
        LiveSyntaxCheck *check = checkOf(form.SynEdit1);
        QTRY_COMPARE(check->shownLine(), 0);
        QSignalSpy shown(check, &LiveSyntaxCheck::shown);
        replaceText(form.SynEdit1, "broken = = 1\r\n");
        form.ToolButton12Click(); // starts a check at once
        // Replaced straight after the save, with no wait between, so that the result for the
        // broken text finds a different text in the editor.
        replaceText(form.SynEdit1, "fixed = 1\r\n");
        QVERIFY(shown.wait(5000));
        // Had the broken text's result been shown, this would be 1.
        QCOMPARE(check->shownLine(), 0);
        QVERIFY(check->statusText().isEmpty());
        QVERIFY(!hasMarker(form.SynEdit1, 0));
    }

    // Each check reads the text as it stands when it starts, growing or shrinking, whether the
    // scripts it handed out are still held (their bytes stay) or let go (their memory is reused).
    void eachCheckReadsTheTextAsItStands_data()
    {
        QTest::addColumn<bool>("scriptsHeld");
        QTest::newRow("scripts held") << true;
        QTest::newRow("scripts let go") << false;
    }

    void eachCheckReadsTheTextAsItStands()
    {
        QFETCH(bool, scriptsHeld);
        CodeEditor editor;
        QStatusBar statusBar;
        auto *check = new LiveSyntaxCheck(&editor, &statusBar);
        QList<QByteArray> held;
        QList<bool> asItStood;
        QByteArray expected;
        // With this as context the lambda runs in the test's own thread, so the lists need no
        // lock.
        connect(check, &LiveSyntaxCheck::compiled, this, [&](const QByteArray &script, bool) {
            asItStood.append(script == expected);
            // A held QByteArray shares its bytes with the one handed out, so a later check must
            // not write into that memory. When it is not held, the check is free to use the memory
            // again.
            if (scriptsHeld)
                held.append(script);
        });
        // The sizes go 7, 14000, 7, 13300, 7000 and 9 bytes, so bytes left over from a longer text
        // would show up in a shorter one. The last script is broken and must be reported through
        // compiled as well.
        const QList<QByteArray> texts = {"a = 1\r\n", QByteArray("b = 2\r\n").repeated(2000), "c = 3\r\n",
                                         QByteArray("d = 4\r\n").repeated(1900), QByteArray("e = 5\r\n").repeated(1000),
                                         "f = = 6\r\n"};
        QList<QByteArray> expectedScripts;
        for (const QByteArray &text : texts) {
            editor.loadBytes(text);
            expected = editor.textBytes();
            expectedScripts.append(expected);
            editor.markSaved(); // starts a check at once
            // Waits for this text's check before the next load, since the lambda compares with
            // expected and the next round overwrites it.
            QTRY_COMPARE(asItStood.size(), expectedScripts.size());
        }
        QCOMPARE(asItStood, QList<bool>(texts.size(), true));
        // Compared only after the last check, to show that the earlier scripts kept their bytes
        // through all the later ones.
        if (scriptsHeld)
            QCOMPARE(held, expectedScripts);
    }

    void missionsLuaEditorChecked()
    {
        ScriptedPrompts prompts;
        const QString path = m_dir.filePath("Missions.lua");
        writeRaw(path, "Missions = {\r\n  1, 2\r\n  3\r\n}\r\n");
        TForm3 form(path);
        LiveSyntaxCheck *check = checkOf(form.SynEdit1);
        QVERIFY(check);
        QTRY_COMPARE(check->shownLine(), 3);
        QVERIFY(hasMarker(form.SynEdit1, 2));
        QCOMPARE(form.SynEdit1->annotation(2), QStringLiteral("Błąd składni: oczekiwano '}' (zamykającego '{' z wiersza 1) w pobliżu '3'"));
        // isVisibleTo() tells whether the label would show along with the form, which is itself
        // never shown here.
        QVERIFY(form.StatusBar1->findChild<QLabel *>("SyntaxStatus")->isVisibleTo(&form));
        form.ToolButton2Click();
        QTRY_COMPARE(check->statusText(), QStringLiteral("Zapisano z błędem składni w wierszu 3"));
    }

    void caretLineStaysInView_data()
    {
        QTest::addColumn<int>("errorBelowCaret"); // the broken line, counted from the caret's line
        QTest::newRow("note under the caret's line") << 0;
        QTest::newRow("note above the caret's line") << -1;
    }

    // The caret sits on the last line on screen when a note appears.
    void caretLineStaysInView()
    {
        QFETCH(int, errorBelowCaret);
        ScriptedPrompts prompts;
        const QString path = m_dir.filePath("Long.lua");
        QByteArray script;
        for (int i = 0; i < 200; ++i)
            script += "x = 1\r\n";
        writeRaw(path, script);
        TForm3 form(path);
        form.resize(500, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        CodeEditor *editor = form.SynEdit1;
        LiveSyntaxCheck *check = checkOf(editor);
        QTRY_COMPARE(check->shownLine(), 0);
        editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 50UL);
        const int caret = 50 + int(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) - 1;
        editor->setCursorPosition(caret, 0);
        QVERIFY(editor->caretLineInView());
        const int broken = caret + errorBelowCaret;
        // This message inserts without scrolling to the caret, unlike typing, so only the arriving
        // note can move the view. The line becomes "= x = 1", which is an error.
        editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT,
                              static_cast<uintptr_t>(editor->positionFromLineIndex(broken, 0)), "= ");
        QTRY_COMPARE(check->shownLine(), broken + 1);
        QVERIFY(!editor->annotation(broken).isEmpty());
        const long first = editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long end = first + editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        const long row = editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(caret));
        QVERIFY2(row >= first && row < end, qPrintable(QString("row %1, shown %2 to %3").arg(row).arg(first).arg(end)));
        // The caret's own note is shown whole.
        QVERIFY(row + long(editor->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONGETLINES, static_cast<unsigned long>(caret))) < end);
    }

    void descriptionNotChecked()
    {
        ScriptedPrompts prompts;
        const QString path = m_dir.filePath("Description.txt");
        // The same text would be an error in a script, so a missing marker shows that the form
        // leaves this file unchecked.
        writeRaw(path, "Opis kampanii = = ...\r\n");
        TForm3 form(path);
        QVERIFY(!checkOf(form.SynEdit1));
        QCOMPARE(form.SynEdit1->markerFindNext(0, 1 << CodeEditor::SyntaxErrorMarker), -1);
    }
};

// The forms and editors are widgets, so these tests need the full application object.
QTEST_MAIN(TestSyntaxCheck)
#include "test_syntaxcheck.moc"
