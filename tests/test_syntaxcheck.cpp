#include "app/apptexts.h"
#include "app/codeeditor.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "app/syntaxcheck.h"
#include "common/textfile.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The error is in the third line, at the second equals sign.
const QByteArray kBroken = "x = 1\r\ny = 2\r\nz = = 3\r\n";
const QString kBrokenNote = QStringLiteral("Błąd składni: nieoczekiwany symbol w pobliżu '='");

LiveSyntaxCheck *checkOf(CodeEditor *editor)
{
    // The check is found as a child of its editor; a null result means that the editor has none,
    // which descriptionNotChecked() relies on.
    return editor->findChild<LiveSyntaxCheck *>();
}

bool hasMarker(CodeEditor *editor, int line)
{
    return editor->markersAtLine(line) & (1u << CodeEditor::SyntaxErrorMarker);
}

void replaceText(CodeEditor *editor, const QByteArray &bytes)
{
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
        // Runs before each test and names a new game folder after the current time, so one test
        // does not start from files another has saved. The final slash is needed because
        // missionPath() appends to m_game directly.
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
        QCOMPARE(check->statusText(), QStringLiteral("Błąd składni w linii 3: nieoczekiwany symbol w pobliżu '='"));

        // In "z = = 3" column 4 is the second equals sign. Delete removes it, and the line becomes
        // a valid assignment.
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
        replaceText(form.SynEdit1, "a = 1\r\nb = {\r\n");
        form.ToolButton12Click();
        QCOMPARE(readFileBytes(missionPath("M01")), QByteArray("a = 1\r\nb = {\r\n"));
        QTRY_COMPARE(check->statusText(), AppTexts::SavedWithSyntaxError.arg(3));
        QCOMPARE(check->statusText(), QStringLiteral("Zapisano z błędem składni w linii 3"));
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
        replaceText(form.SynEdit1, "fixed = 1\r\n");
        // The text was replaced before this wait began. If the result for the broken text were
        // shown, it would end the wait and fail the checks below.
        QVERIFY(shown.wait(5000));
        QCOMPARE(check->shownLine(), 0);
        QVERIFY(check->statusText().isEmpty());
        QVERIFY(!hasMarker(form.SynEdit1, 0));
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
        // The window is never shown, so isVisible() would be false in any case; isVisibleTo()
        // leaves the state of the window out.
        QVERIFY(form.StatusBar1->findChild<QLabel *>("SyntaxStatus")->isVisibleTo(&form));
        form.ToolButton2Click();
        QTRY_COMPARE(check->statusText(), QStringLiteral("Zapisano z błędem składni w linii 3"));
    }

    void descriptionNotChecked()
    {
        ScriptedPrompts prompts;
        const QString path = m_dir.filePath("Description.txt");
        writeRaw(path, "Opis kampanii = = ...\r\n");
        TForm3 form(path);
        QVERIFY(!checkOf(form.SynEdit1));
        QCOMPARE(form.SynEdit1->markerFindNext(0, 1 << CodeEditor::SyntaxErrorMarker), -1);
    }
};

QTEST_MAIN(TestSyntaxCheck)
#include "test_syntaxcheck.moc"
