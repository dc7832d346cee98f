/*
 * Drives the campaign check window through the real main window: each test writes small campaigns
 * of Mission.lua files to disk, opens one in a TForm1, lets the check run and compares the
 * findings list, the graph, the status line and the files. Scripts come from the wizard's own
 * writer, so the expected bytes after an edit can be built the same way. Dialogs and questions are
 * answered from queues in ScriptedPrompts, which must be filled before the action that opens them.
 * Checks end asynchronously with the signal checked, so a test creates its spy or waits before it
 * reads the report again.
 */
#include "app/apptexts.h"
#include "app/campaignview.h"
#include "app/mainwindow.h"
#include "app/missiongraphscene.h"
#include "app/missiondialogs.h"
#include "campaigns/checktexts.h"
#include "campaigns/missiongraph.h"
#include "common/fileerror.h"
#include "common/filehistory.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "lua/scriptchecker.h"
#include "wizard/missionscript.h"
#include "wizard/scriptdiffdialog.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

#include <signal.h>
#ifndef Q_OS_WIN
#include <sys/mount.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a mission script as the wizard writes it, with its type and up to two next missions,
// where 0 means no link. wizardMission(1, 1, 2) is a mission of type 1 that leads to M01 when
// finished correctly and to M02 otherwise. Tests use the result both as input and as the expected
// file, so the same arguments must give the same bytes.
QByteArray wizardMission(int type, int next, int next2 = 0)
{
    MissionWizardValues values;
    values.ComboBox1 = type;
    // The wizard starts both values at 1 where the type allows no 0.
    values.SpinEdit1 = 1;
    values.SpinEdit2 = 1;
    values.CheckBox3 = true;
    values.ZadanieA2 = next;
    values.ZadanieB3 = next2;
    // The campaign ends here only when neither link is given: wizardMission(6, 0) ends it, while
    // wizardMission(2, 3) does not.
    values.EndCampaign = next == 0 && next2 == 0;
    return missionScriptBytes(values);
}

// A mission whose choice window offers missions 1 and 2 (no special mission).
QByteArray choiceScript()
{
    // The special mission is left at its starting value, so the script has no NextMission3 line;
    // the link edit that adds one relies on this and verifies it first.
    MissionWizardValues values;
    values.ComboBox1 = 1;
    values.SpinEdit1 = 1;
    values.SpinEdit2 = 1;
    values.CheckBox3 = true;
    // The choice group must be both enabled and ticked, and both missions must be given, because
    // the wizard writes the missions of the choice window as a pair or not at all.
    values.GroupBox5Enabled = true;
    values.CheckBox4 = true;
    values.ZadanieA = 1;
    values.ZadanieB = 2;
    return missionScriptBytes(values);
}

// Copies the rows in list order, so a test can compare the whole list at once or rely on the
// position of an entry.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The index in the view's report of the mission's first finding of that kind, -1 when none.
int findingOf(const CampaignView &view, const QString &mission, CampaignFinding::Kind kind)
{
    // The index returned is a position in this one report. A new check replaces the report, so
    // callers look the finding up again after each check instead of keeping the number.
    const QList<CampaignFinding> &findings = view.report().findings;
    for (int i = 0; i < findings.size(); ++i) {
        if (findings[i].mission == mission && findings[i].kind == kind)
            return i;
    }
    return -1;
}

// Answers a choice of missions with the entry of that text.
std::function<int(QDialog &)> choose(const QString &entry, QStringList *offered = nullptr)
{
    // The answer runs later, when the dialog opens, so the entry's text is captured by value. The
    // list behind offered is reached by pointer and must outlive the queued answer.
    return [entry, offered](QDialog &dialog) {
        // A dialog of another kind is rejected rather than treated as a choice, so a wrong window
        // makes the test's later comparison fail instead of being accepted by chance.
        auto *choice = dynamic_cast<MissionChoiceDialog *>(&dialog);
        if (!choice)
            return int(QDialog::Rejected);
        const QList<QListWidgetItem *> found = choice->ChoiceList->findItems(entry, Qt::MatchExactly);
        // Recorded before the search result is looked at, so the test can still see what was
        // offered when the wanted entry is not there.
        if (offered)
            *offered = listTexts(choice->ChoiceList);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        // Selecting the row and clicking the button goes the user's way through the dialog, and
        // its own result is returned, so a dialog that refuses the choice is not reported as
        // accepted.
        choice->ChoiceList->setCurrentItem(found.first());
        choice->OkButton->click();
        return choice->result();
    };
}

// A ready answer for the queue of dialogs: it agrees to the script difference and rejects whatever
// else opens.
int acceptDiff(QDialog &dialog)
{
    return dynamic_cast<ScriptDiffDialog *>(&dialog) ? int(QDialog::Accepted) : int(QDialog::Rejected);
}

// Starts a check with the toolbar button and returns the view once the check is over. A campaign
// must be open first, since the button is disabled without one and a click on it then does
// nothing. The view is found as a child of the form, which is why tests can reach it without
// keeping a pointer.
CampaignView &checkNow(TForm1 &form)
{
    form.ToolButton19->click();
    auto *view = form.findChild<CampaignView *>();
    // A spy waits for a new signal, so waiting after the check has already ended would use up the
    // full 20 seconds. The wait also runs the event loop, which lets the result reach the view.
    if (view && view->checking())
        QSignalSpy(view, &CampaignView::checked).wait(20000);
    return *view;
}

// The position is also what arrows use for their ends and what the scene takes in nodeItem, so one
// lookup serves the graph's data and its drawn boxes. Returns -1 for a name the graph does not
// hold.
int nodeIndex(const MissionGraph &graph, const QString &name)
{
    for (int i = 0; i < graph.nodes.size(); ++i) {
        if (graph.nodes[i].name == name)
            return i;
    }
    return -1;
}

// Where a mission's box is in the view's viewport.
QPoint nodePoint(MissionGraphView &view, const QString &name)
{
    // The mission is brought into view first, because the mapping from scene to viewport depends
    // on how the view is scrolled and zoomed at that moment. A point taken earlier could lie
    // outside the viewport or on another box.
    view.showMission(name);
    return view.mapFromScene(view.graph().nodes.value(nodeIndex(view.graph(), name)).center);
}

// The positions in node order, so that two graphs can be compared to prove that no box has moved
// between them.
QList<QPointF> centers(const MissionGraph &graph)
{
    QList<QPointF> points;
    for (const MissionGraph::Node &node : graph.nodes)
        points << node.center;
    return points;
}

// The colour drawn at a point of the scene, rendered four times enlarged so a frame is solid.
QColor sceneColor(QGraphicsScene &scene, const QPointF &at)
{
    // The image shows a square of 10 by 10 scene units around the point on 40 by 40 pixels, so one
    // unit covers four pixels and the point itself lands on pixel 20, 20.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), QRectF(at - QPointF(5, 5), QSizeF(10, 10)));
    // The painter has to finish before the image is read.
    painter.end();
    return image.pixelColor(20, 20);
}

// Compares with a tolerance, since smoothing blends a drawn edge with what lies next to it. The
// limit is below 40 in each channel; the red frame 192, 0, 0 and the amber one 214, 140, 0 differ
// by 140 in green, so they cannot be taken for each other.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

#ifndef Q_OS_WIN
// A script that writes the id of the process it becomes, then runs the real layout program.
QString recordingLayout(const QString &folder)
{
    const QString path = folder + "/recording-layout";
    writeRaw(path, "#!/bin/sh\necho $$ > '" + QFile::encodeName(folder) + "/layout.pid'\nexec '"
                       + QFile::encodeName(layoutProgram()) + "'\n");
    // The file needs the right to execute, otherwise it could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The processor time a process has used, in clock ticks; -1 once it is gone.
long cpuTicks(pid_t pid)
{
    // Linux keeps one line of numbers per process here. Once the process has gone and been
    // collected the file no longer opens, which gives the -1.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The program's name stands in parentheses and may itself contain spaces, so the line is cut
    // after the closing parenthesis before it is split. What remains starts with the third field
    // of the line.
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    // Field n of the line is now at index n - 3: user time, field 14, is at 11 and system time,
    // field 15, at 12. The sum counts work in the program as well as in the kernel on its behalf.
    return fields.value(11).toLong() + fields.value(12).toLong();
}
#endif

} // namespace

// Qt Test calls the private slots one by one, runs init before each test and each row of its data,
// and takes the rows from the slot of the same name ending in _data. In the tests the prompts are
// declared before the form, so they are destroyed after it and can still answer while the form is
// torn down.
class TestCampaignView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The game folder of the current test, set by init. It ends in "/", because paths are built by
    // appending to it.
    QString m_game;

    // Gives the script of a mission by its folder name, for instance
    // Data/Campaigns/Branch/BriefingRoom/M01/Mission.lua under the game folder. The file need not
    // exist; tests also use the path to write a new mission.
    QString missionPath(const QString &campaign, const QString &m) const
    {
        return m_game + "Data/Campaigns/" + campaign + "/BriefingRoom/" + m + "/Mission.lua";
    }

private slots:
    // Makes the campaign Branch that most tests start from. M00 leads to M01 and M02, M01 to M03,
    // M02 to M03 and to M07, which has no folder, and M05 to M03; M03 ends the campaign. That is
    // five missions with 2 + 1 + 2 + 0 + 1 = 6 links, and two findings: the missing M07, and M05,
    // to which no path from M00 leads.
    void init()
    {
        // A folder of its own for each test: two tests may start within the same millisecond.
        static int tests = 0;
        m_game = m_dir.path() + "/game" + QString::number(++tests) + "/";
        writeRaw(missionPath("Branch", "M00"), wizardMission(1, 1, 2));
        writeRaw(missionPath("Branch", "M01"), wizardMission(2, 3));
        writeRaw(missionPath("Branch", "M02"), wizardMission(10, 3, 7));
        writeRaw(missionPath("Branch", "M03"), wizardMission(6, 0));
        writeRaw(missionPath("Branch", "M05"), wizardMission(3, 3));
    }

    void buttonAfterDescription()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        QCOMPARE(form.ToolButton19->objectName(), QStringLiteral("ToolButton19"));
        QCOMPARE(form.ToolButton19->text(), QStringLiteral("Sprawdź"));
        QCOMPARE(form.ToolButton19->toolTip(), QStringLiteral("Sprawdź skrypty i powiązania misji kampanii"));
        QVERIFY(!form.ToolButton19->icon().isNull());
        // The tool bar is searched by the widget behind each action, because the order of actions
        // is the order on the screen. If neither button is found both positions stay -1, and the
        // comparison of -1 with 0 below fails.
        const QList<QAction *> actions = form.ToolBar1->actions();
        int at18 = -1, at19 = -1;
        for (int i = 0; i < actions.size(); ++i) {
            if (form.ToolBar1->widgetForAction(actions[i]) == form.ToolButton18)
                at18 = i;
            if (form.ToolBar1->widgetForAction(actions[i]) == form.ToolButton19)
                at19 = i;
        }
        QCOMPARE(at19, at18 + 1);
        QVERIFY(!form.ToolButton19->isEnabled());
        openCampaign(form, prompts, "Branch");
        QVERIFY(form.ToolButton19->isEnabled());
    }

    // The check saves and asks nothing, and takes the editor's text for the mission in it.
    void checkShowsGraphAndFindings()
    {
        // The editor's text differs from the file here, which shows which of the two is checked.
        // The broken line goes into M01 only through the editor, so a finding about its syntax can
        // come from nowhere else.
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        form.SelectMission(1);
        form.ListBox1Click();
        form.SynEdit1->setCursorPosition(0, 0);
        form.SynEdit1->insert("x = = 1\r\n");
        // Selecting a mission may have asked something; the list is emptied so that its being
        // empty at the end speaks for the check alone.
        prompts.shown.clear();

        CampaignView &view = checkNow(form);
        QVERIFY(view.isVisible());
        QVERIFY(!view.isModal());
        QVERIFY(view.isWindow());
        QCOMPARE(view.windowTitle(), QStringLiteral("Sprawdzenie kampanii Branch"));
        QCOMPARE(listTexts(view.FindingsList),
                 (QStringList{QStringLiteral("M01: błąd: Błąd składni w wierszu 1: nieoczekiwany symbol w pobliżu '='"),
                              QStringLiteral("M02: błąd: NextMission2 = 7: nie ma katalogu misji M07"),
                              QStringLiteral("M05: ostrzeżenie: Żadna ścieżka od misji M00 nie prowadzi do tej misji")}));
        // Five mission folders and M07, which is drawn as a box because a link names it although
        // it has no folder.
        QCOMPARE(view.GraphView->graph().nodes.size(), 6);
        // The script of M01 cannot run with the syntax error, so its link to M03 is missing and
        // five of the six links remain. M03 is still reached through M02 and gets no finding. The
        // error of M01 is the third one beside the usual two.
        QCOMPARE(view.StatusBar1->currentMessage(), QStringLiteral("Misje: 5, powiązania: 5, uwagi: 3"));
        QVERIFY(prompts.shown.isEmpty());
        // The edit is still unsaved in the editor, and the file of M01 still holds what init
        // wrote: the check read the text without storing it.
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(readFileBytes(missionPath("Branch", "M01")), wizardMission(2, 3));
    }

    // A campaign without missions is no clean pass; its finding leads to no mission.
    void campaignWithoutMissions()
    {
        // Only the folder for missions is made, with nothing in it, so the campaign can be opened
        // but has no first mission to start from.
        QDir().mkpath(m_game + "Data/Campaigns/Empty/BriefingRoom");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Empty");
        CampaignView &view = checkNow(form);
        // The finding belongs to the campaign as a whole, so its entry starts with the kind and
        // has no mission name in front.
        QCOMPARE(listTexts(view.FindingsList), QStringList{"ostrzeżenie: " + CheckTexts::NoMissions});
        QCOMPARE(view.StatusBar1->currentMessage(), QStringLiteral("Misje: 0, powiązania: 0, uwagi: 1"));
        // The signal is sent directly, which stands for a double-click on the entry without
        // needing its place on the screen. There is no mission to open, so the main window must
        // stay without one.
        emit view.FindingsList->itemDoubleClicked(view.FindingsList->item(0));
        QVERIFY(form.MissionDir.isEmpty());
        QVERIFY(prompts.shown.isEmpty());
    }

    // What a script prints is listed with its mission's findings; a script that takes down the
    // checker is a finding of its own mission and the rest are still checked.
    void printedTextAndBrokenCheckerAreShown()
    {
        // The script prints two lines. The entry shows the first, with the tab that print puts
        // between its arguments, and the tooltip shows both.
        writeRaw(missionPath("Branch", "M01"), "print('Witaj', 1)\nprint('drugi wiersz')\n" + wizardMission(2, 3));
        writeRaw(missionPath("Branch", "M03"), "getmetatable(_G).__newindex(12345, 'x', 1)\n" + wizardMission(6, 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const QStringList texts = listTexts(view.FindingsList);
        // One entry each for the text printed by M01, the missing M07 of M02, the failed script of
        // M03 and the unreached M05, in the order of the missions.
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[0], QStringLiteral("M01: print: Witaj\t1"));
        QCOMPARE(view.FindingsList->item(0)->toolTip(), QStringLiteral("Witaj\t1\ndrugi wiersz"));
        QVERIFY2(texts[2].startsWith(QStringLiteral("M03: błąd: Błąd wykonania w wierszu 1: zły argument nr 1")), qPrintable(texts[2]));
        QVERIFY(prompts.errors.isEmpty());
    }

    // Script text in the list is one line of plain text, its control characters written out;
    // the tooltip of what a script printed shows its lines as written, never as markup.
    void scriptTextIsShownInert()
    {
        // The backslashes are doubled for C++, so Lua sees its own escapes: \27 becomes the escape
        // character, shown again as \027, and \r a carriage return, shown as \r. The tab between
        // the two printed arguments is left as it is.
        writeRaw(missionPath("Branch", "M01"),
                 "print('<b>gruby</b>\\27[31m', 'x\\ry')\nprint('drugi &amp; <i>')\n" + wizardMission(2, 3));
        // The level 0 keeps Lua from adding a position to the message, so the entry ends in
        // exactly this text. It holds a line feed followed by what looks like an entry of M02, and
        // a zero character.
        writeRaw(missionPath("Branch", "M03"), "error('A\\nM02: FORGED\\0', 0)\n" + wizardMission(6, 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const QStringList texts = listTexts(view.FindingsList);
        // Looks at each character of each entry: apart from the tab, nothing below 0x20 and
        // nothing from 0x7f to 0x9f may be left.
        for (const QString &text : texts) {
            for (const QChar c : text)
                QVERIFY2(c == QLatin1Char('\t') || !(c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f)),
                         qPrintable(text));
        }
        QCOMPARE(texts.value(0), QStringLiteral("M01: print: <b>gruby</b>\\027[31m\tx\\ry"));
        // The line feed is written out as \n, so the words after it stay inside the entry of M03
        // and do not look like a finding of M02.
        QVERIFY2(texts.value(2).startsWith(QStringLiteral("M03: ")) && texts.value(2).endsWith(QStringLiteral("A\\nM02: FORGED\\000")),
                 qPrintable(texts.value(2)));
        const QString tip = view.FindingsList->item(0)->toolTip();
        // Qt shows a tooltip as markup when its text looks like markup, so such a tooltip has to
        // be escaped. Turning it back into plain text gives what the user reads, and the test
        // holds whether the view escapes the text or passes it as it is.
        const QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        QCOMPARE(shown, QStringLiteral("<b>gruby</b>\\027[31m\tx\\ry\ndrugi &amp; <i>"));
    }

    // A mission of countless findings lists a bounded number of them and says how many more.
    void countlessFindingsAreListedInPart()
    {
        // Reading 150 names that are defined nowhere gives a finding for each, all from one
        // statement.
        QByteArray reads = "local t = {";
        for (int i = 0; i < 150; ++i)
            reads += "Nieznana" + QByteArray::number(i) + ", ";
        writeRaw(missionPath("Branch", "M01"), reads + "}\n" + wizardMission(2, 3));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const QStringList m01 = listTexts(view.FindingsList).filter(QRegularExpression("^M01: "));
        // The list holds 100 findings of the mission and one closing entry, which counts the other
        // 150 - 100 = 50.
        QCOMPARE(m01.size(), 101);
        QCOMPARE(m01.last(), AppTexts::MoreFindingsEntry.arg("M01").arg(50));
        // The report itself is not shortened: the 150 of M01 are there, with the missing M07 and
        // the unreached M05.
        QCOMPARE(view.report().findings.size(), 150 + 2);
    }

    // Closing the main window while the campaign is checked gives the check up; its worker ends
    // once the checkers are stopped, as the program stops them on its way out.
    void closingDuringACheckGivesItUp()
    {
        // The script sets 30,000 names and then reads 30,000 others that differ from them in one
        // letter, such as Set00007 and Sat00007. That is enough work for the check to be still
        // running when the window is closed; the test verifies this before it goes on.
        QByteArray script;
        QByteArray reads;
        for (int i = 0; i < 30000; ++i) {
            const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
            script += "Set" + number + " = 1\n";
            reads += "  Sat" + number + ",\n";
        }
        writeRaw(missionPath("Branch", "M01"), script + "local t = {\n" + reads + "}\n" + wizardMission(2, 3));
        {
            // The form lives in a block of its own, so it and its view are destroyed before the
            // checkers are stopped. The worker must cope with the view being gone.
            ScriptedPrompts prompts;
            TForm1 form(m_game);
            openCampaign(form, prompts, "Branch");
            form.ToolButton19->click();
            auto *view = form.findChild<CampaignView *>();
            QVERIFY(view && view->checking());
            form.ToolButton4Click();
        }
        // Stopping comes before waiting for the pool, because the worker ends once its checker is
        // stopped.
        stopCheckers();
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    }

    // Five missions cannot be checked, but the user is told once and not five times.
    void missingCheckerIsOneError()
    {
        const QString program = QStringLiteral(GRIMWAKE_CHECKER);
        setCheckerProgram(m_dir.path() + "/missing-checker");
        // The path is put back however the test ends, since a failed comparison returns from the
        // middle of the function and the next tests need the real checker.
        const auto restore = qScopeGuard([program] { setCheckerProgram(program); });
        // Ends checkers that earlier tests may have left running, so that the program at the new
        // path has to be started.
        stopCheckers();
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        checkNow(form);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().startsWith(QStringLiteral("nie można uruchomić programu sprawdzającego ")),
                 qPrintable(prompts.errors.first()));
        // The live field check says so once in the status bar, and editing goes on.
        QTRY_VERIFY_WITH_TIMEOUT(form.statusBar()->currentMessage().startsWith(
                                     QStringLiteral("Sprawdzanie pól NewMission jest wyłączone: ")), 5000);
    }

    // A double-click takes the main window to the mission and line, asking about unsaved edits as a list click does.
    void doubleClickOpensMissionAtLine()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        // The list is searched by the text of the entry and not by a fixed row, so another finding
        // before it would not break the test.
        const int row = listTexts(view.FindingsList).indexOf(QRegularExpression("^M02: błąd: NextMission2.*"));
        QVERIFY(row >= 0);
        form.SynEdit1->insert("-- edit\r\n");
        // Answering no drops the edit of the mission in the editor and goes on to M02.
        prompts.answers.enqueue(Prompts::Answer::No);
        emit view.FindingsList->itemDoubleClicked(view.FindingsList->item(row));
        QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Mission.lua")});
        QCOMPARE(form.SelectedMission(), QStringLiteral("M02"));
        int line = 0, index = 0;
        form.SynEdit1->getCursorPosition(&line, &index);
        const QByteArray script = wizardMission(10, 3, 7);
        // The expected line is counted from the script: the line ends before the first
        // NextMission2, plus one. The editor counts lines from 0, so one is added there too.
        QCOMPARE(line + 1, script.left(script.indexOf("NextMission2")).count('\n') + 1);

        // The mission already in the editor keeps its edits: no question, only the caret moves.
        form.SynEdit1->insert("-- more\r\n");
        prompts.shown.clear();
        view.openMission("M02", 3);
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(form.SynEdit1->modifiedFlag());
        form.SynEdit1->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);

        // Anuluj keeps M02 with its edits and its caret, and writes nothing.
        prompts.answers.enqueue(Prompts::Answer::Cancel);
        // Cancel is the third answer and differs from no: the move to M05 is given up altogether.
        // The list still selects M02, the edit and the caret are kept, and the file holds the same
        // bytes as before.
        view.openMission("M05", 0);
        QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Mission.lua")});
        QCOMPARE(prompts.titles.last(), QStringLiteral("Edytor Kampanii - M02"));
        QCOMPARE(form.SelectedMission(), QStringLiteral("M02"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QVERIFY(form.SynEdit1->textBytes().contains("-- more\r\n"));
        form.SynEdit1->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QCOMPARE(readFileBytes(missionPath("Branch", "M02")), script);

        // Agreeing to save writes the edits before the next mission is loaded.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        view.openMission("M05", 0);
        QCOMPARE(form.SelectedMission(), QStringLiteral("M05"));
        QVERIFY(readFileBytes(missionPath("Branch", "M02")).contains("-- more\r\n"));
    }

    // Graphviz that does not answer, stopped, too slow or missing: the view lays the graph out
    // itself and says why in its status line.
    void layoutFallback_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("status");
        const QString summary = QStringLiteral("Misje: 5, powiązania: 6, uwagi: 2; ");
        QTest::newRow("stopped") << "silent" << 600000 << true << summary + CheckTexts::LayoutStopped.arg("M00");
        QTest::newRow("deadline") << "silent" << 300 << false << summary + CheckTexts::LayoutTimedOut.arg(0.3).arg("M00");
        QTest::newRow("missing") << "missing" << 600000 << false << summary + CheckTexts::LayoutFailed.arg("M00");
        QTest::newRow("broken") << "broken" << 600000 << false << summary + CheckTexts::LayoutFailed.arg("M00");
    }

    // The first check runs with the real layout program and gives the plain summary. Only then is
    // the program replaced and the check repeated, so the reason added to the status line comes
    // from the replacement.
    void layoutFallback()
    {
        QFETCH(QString, program);
        QFETCH(int, deadline);
        QFETCH(bool, stop);
        QFETCH(QString, status);
#ifdef Q_OS_WIN
        if (program != "missing")
            QSKIP("Shell scripts stand in for a silent and a broken layout process; Windows runs no shell script.");
#endif
        // The silent program takes its input and gives no answer for ten minutes. The broken one
        // reads four bytes and answers with something that is no layout. The missing one is a path
        // at which no file is written.
        writeRaw(m_dir.filePath("silent"), "#!/bin/sh\nexec sleep 600\n");
        writeRaw(m_dir.filePath("broken"), "#!/bin/sh\nhead -c 4 >/dev/null\necho GWL1garbage\n");
        for (const char *name : {"silent", "broken"})
            QFile::setPermissions(m_dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        QCOMPARE(view.StatusBar1->currentMessage(), QStringLiteral("Misje: 5, powiązania: 6, uwagi: 2"));
        QVERIFY(!view.ActionStop->isEnabled());

        const QString layout = layoutProgram();
        setLayoutProgram(m_dir.filePath(program));
        const auto restore = qScopeGuard([layout] { setLayoutProgram(layout); });
        view.setLayoutDeadline(deadline);
        // The spy is made before the check is started, so its signal cannot be missed even if the
        // check ends quickly.
        QSignalSpy checked(&view, &CampaignView::checked);
        view.ActionRecheck->trigger();
        // Stopping is possible only while a check runs, which is why the action is compared
        // before, during and after it.
        QVERIFY(view.ActionStop->isEnabled());
        if (stop)
            view.ActionStop->trigger();
        QVERIFY(checked.wait(20000));
        QCOMPARE(view.StatusBar1->currentMessage(), status);
        QVERIFY(!view.ActionStop->isEnabled());
        // Every mission is drawn, M00 on top.
        const MissionGraph &graph = view.GraphView->graph();
        // The view's own layout places the five missions and the box of M07. In a scene y grows
        // downwards, so a greater y for the others means that M00 is above them.
        QCOMPARE(graph.nodes.size(), 6);
        for (const MissionGraph::Node &node : graph.nodes)
            QVERIFY(node.center.y() > graph.nodes[0].center.y() || node.name == "M00");
        QVERIFY(prompts.errors.isEmpty());
    }

    // A link's number sits on its arrow, about halfway along, also on the curves Graphviz draws.
    void linkLabelsHalfwayAlongArrows()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        // Graphviz laid it out: the status line names no layout of the view's own.
        QCOMPARE(view.StatusBar1->currentMessage(), QStringLiteral("Misje: 5, powiązania: 6, uwagi: 2"));
        const MissionGraph &graph = view.GraphView->graph();
        QCOMPARE(graph.arrows.size(), 6);
        for (const MissionGraph::Arrow &arrow : graph.arrows) {
            // A path is a start point followed by groups of three points, two controls and an end,
            // so the shortest curve has four points.
            QVERIFY(arrow.path.size() >= 4);
            QPainterPath path(arrow.path.first());
            // Each round takes one group of three. With 7 points i is 1 and then 4, which uses the
            // points 1 to 3 and 4 to 6, and the loop stops at 7.
            for (int i = 1; i + 2 < arrow.path.size(); i += 3)
                path.cubicTo(arrow.path[i], arrow.path[i + 1], arrow.path[i + 2]);
            // The nearest point of the drawn curve, and how far along it lies.
            double nearest = 1e9, along = -1;
            // Tries 1001 points along the curve, which is exact enough for the limit of 2 units
            // below. The share of the length at the nearest one tells how far along the arrow the
            // number sits.
            for (int step = 0; step <= 1000; ++step) {
                const double distance = QLineF(path.pointAtPercent(step / 1000.0), arrow.labelAt).length();
                if (distance < nearest) {
                    nearest = distance;
                    along = step / 1000.0;
                }
            }
            const QString where = QStringLiteral("%1 -> %2: %3 pt off, at %4").arg(arrow.from).arg(arrow.to).arg(nearest).arg(along);
            QVERIFY2(nearest < 2, qPrintable(where));
            // The middle half of the arrow counts as halfway, since a curve's number need not sit
            // at exactly 0.5.
            QVERIFY2(along > 0.25 && along < 0.75, qPrintable(where));
            // The label drawn starts there.
            bool drawn = false;
            for (const GraphText &text : view.GraphView->graphScene()->texts()) {
                const QFontMetricsF metrics(text.font);
                // A text is placed by the left end of its baseline. Going up by the ascent gives
                // its top and down by half the height its middle, and 3 units to the left lies the
                // point of the arrow the label belongs to.
                const QPointF leftMiddle(text.at.x() - 3, text.at.y() - metrics.ascent() + metrics.height() / 2);
                if (!text.centred && text.text == nextMissionField(arrow.which)
                    && QLineF(leftMiddle, arrow.labelAt).length() < 0.01)
                    drawn = true;
            }
            QVERIFY2(drawn, qPrintable(where));
        }
    }

    // A folder whose name sorts before M00 is no first mission: the mark, the rows of the view's
    // own layout and the first key all start from M00.
    void firstMissionAfterAFolderSortedBeforeIt()
    {
        // Aneks sorts before M00 and leads to M05, while nothing leads to Aneks. A rule that takes
        // the first folder as the start of the campaign would give other findings and another
        // drawing.
        writeRaw(missionPath("Branch", "Aneks"), wizardMission(1, 5));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        QCOMPARE(entries(form.ListBox1).first(), QStringLiteral("Aneks"));
        const QString layout = layoutProgram();
        // No file is written at this path, so the layout program cannot start and the view has to
        // place the rows itself.
        setLayoutProgram(m_dir.filePath("missing"));
        const auto restore = qScopeGuard([layout] { setLayoutProgram(layout); });
        CampaignView &view = checkNow(form);
        QVERIFY2(view.StatusBar1->currentMessage().endsWith(QStringLiteral("M00")), qPrintable(view.StatusBar1->currentMessage()));
        QVERIFY(listTexts(view.FindingsList).contains(QStringLiteral("Aneks: ostrzeżenie: Żadna ścieżka od misji M00 nie prowadzi do tej misji")));
        const MissionGraph &graph = view.GraphView->graph();
        QCOMPARE(graph.nodes.first().name, QStringLiteral("Aneks"));
        // Collects each node marked as first, so that a second mark would show as well as a
        // missing one, and notes the smallest y, which is the top row.
        QStringList first;
        double top = 1e9;
        for (const MissionGraph::Node &node : graph.nodes) {
            if (node.first)
                first << node.name;
            top = std::min(top, node.center.y());
        }
        QCOMPARE(first, QStringList{"M00"});
        // M00 alone in the top row; Aneks, which no link reaches, below every mission that one does.
        double aneks = 0, lowestReached = 0;
        for (const MissionGraph::Node &node : graph.nodes) {
            // Compares two truths at once: M00 must be in the top row, and no other node may share
            // it.
            QCOMPARE(node.center.y() == top, node.name == "M00");
            if (node.name == "Aneks")
                aneks = node.center.y();
            else if (node.reachable && node.exists)
                lowestReached = std::max(lowestReached, node.center.y());
        }
        // M07 is left out of the comparison because it is reachable but has no folder; the rule
        // tested is about missions that exist.
        QVERIFY(aneks > lowestReached);
        // Its node is the one drawn as the first.
        const auto framedFirst = [&view](const QString &mission) {
            // Paints the item of one mission alone on a transparent image at twice its size, moved
            // so that its bounds start at the corner. Arrows and neighbouring boxes cannot add
            // pixels to the count that way.
            QGraphicsItem *item = view.GraphView->graphScene()->nodeItem(nodeIndex(view.GraphView->graph(), mission));
            const QRectF bounds = item->boundingRect();
            QImage image((bounds.size() * 2).toSize(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.scale(2, 2);
            painter.translate(-bounds.topLeft());
            QStyleOptionGraphicsItem option;
            item->paint(&painter, &option, nullptr);
            painter.end();
            // Counts pixels of exactly the colour that marks the first mission. More than 20 are
            // asked for, so that a few stray pixels do not pass as a frame.
            int green = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    green += image.pixelColor(x, y) == QColor(0, 120, 40);
            }
            return green > 20;
        };
        QVERIFY(framedFirst("M00"));
        QVERIFY(!framedFirst("Aneks"));
        QTest::keyClick(view.GraphView, Qt::Key_Down);
        QCOMPARE(view.GraphView->selectedMission(), QStringLiteral("M00"));
    }

    // What a drop offers: the two next missions, or the choice window's buttons and special mission.
    void linkMenus()
    {
        // Gives the campaign one mission with a choice window beside the ordinary ones, because
        // the links offered depend on what the script of the source mission does. The number with
        // each text is the field the link is written to: 1 for NextMission, 2 for NextMission2, 3
        // for NextMission3.
        writeRaw(missionPath("Branch", "M06"), choiceScript());
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        using Choices = QList<std::pair<QString, int>>;
        QCOMPARE(view.linkChoices("M01"), (Choices{{QStringLiteral("Następna misja (prawidłowo wykonana)"), 1},
                                                   {QStringLiteral("Następna misja (źle wykonana)"), 2}}));
        QCOMPARE(view.linkChoices("M06"), (Choices{{QStringLiteral("Przycisk A"), 1}, {QStringLiteral("Przycisk B"), 2},
                                                   {QStringLiteral("Misja specjalna"), 3}}));
        QCOMPARE(AppTexts::RemoveLink, QStringLiteral("Usuń powiązanie"));
    }

    // A link edited in the graph is one line of the file on disk, shown in the diff window
    // first; then the campaign is checked again.
    void linkEdits_data()
    {
        // Each row gives the source mission, the number of the link's field, the new target and
        // the whole file before and after. An empty target removes the link, and its complete line
        // goes with it. Whole files are compared, so a change elsewhere in the script would also
        // be found.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray m00 = wizardMission(1, 1, 2);
        const QByteArray line2 = "\tNewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\"\r\n";
        QTest::newRow("replace") << "M01" << 1 << "M05" << wizardMission(2, 3) << wizardMission(2, 5);
        QTest::newRow("remove") << "M00" << 2 << "" << m00 << QByteArray(m00).replace(line2, "");
        // CP1250 stays CP1250, LF stays LF, hand edits stay.
        const QByteArray hand = "-- r\xea" "czna zmiana \xb9\n" + QByteArray(wizardMission(6, 3)).replace("\r\n", "\n");
        // Makes sure that the text to be replaced is there. Without it the replacement below would
        // change nothing, and the expected file would equal the original.
        QVERIFY(hand.contains("NextMission = 3 --"));
        QTest::newRow("cp1250") << "M03" << 1 << "M05" << hand
                                << QByteArray(hand).replace("NextMission = 3 -- skok do misji \"BriefingRoom\\M03\"",
                                                            "NextMission = 5 -- skok do misji \"BriefingRoom\\M05\"");
        const QByteArray choice = choiceScript();
        const QByteArray special = "\tNewMission.NextMission3 = 3 -- skok do misji \"BriefingRoom\\M03\"\r\n";
        const QByteArray choiceB = "\tNewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\"\r\n";
        // The special mission's line is expected right after that of button B. The checks before
        // the row prove that the choice script has no such line yet and that the line it should
        // follow exists.
        QVERIFY(!choice.contains("NextMission3") && choice.contains(choiceB) && choice.contains("MissionBox = true"));
        QTest::newRow("special added") << "M06" << 3 << "M03" << choice
                                       << QByteArray(choice).replace(choiceB, choiceB + special);
    }

    void linkEdits()
    {
        QFETCH(QString, from);
        QFETCH(int, which);
        QFETCH(QString, to);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // Guards against a row whose replacement found nothing: such a row would expect an edit
        // that changes nothing.
        QVERIFY(before != after);
        writeRaw(missionPath("Branch", from), before);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);

        // Anuluj in the diff window writes nothing.
        bool diffShown = false;
        // The same edit is made twice, first with the difference rejected. That run must open the
        // difference and then leave the file alone and start no check.
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            diffShown = dynamic_cast<ScriptDiffDialog *>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        view.editLink(from, which, to);
        QVERIFY(diffShown);
        QVERIFY(!view.checking());
        QCOMPARE(readFileBytes(missionPath("Branch", from)), before);

        prompts.dialogs.enqueue([](QDialog &dialog) {
            return dynamic_cast<ScriptDiffDialog *>(&dialog) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QSignalSpy checked(&view, &CampaignView::checked);
        // Counted before the edit, so that the comparison below is about one version added and not
        // about what the history already held.
        const int keptBefore = fileHistory().versions(m_game, missionPath("Branch", from)).size();
        view.editLink(from, which, to);
        QCOMPARE(readFileBytes(missionPath("Branch", from)), after);
        QVERIFY(prompts.shown.isEmpty());
        // The replaced script is kept in the history, as the campaign view's change.
        const QList<FileVersion> kept = fileHistory().versions(m_game, missionPath("Branch", from));
        QCOMPARE(kept.size(), keptBefore + 1);
        // The newest version comes first in the history. It holds the bytes that were replaced,
        // not the ones written.
        QCOMPARE(kept.first().cause, VersionCause::CampaignView);
        QCOMPARE(FileHistory::read(kept.first()), before);
        // The editor that held the script unedited shows the new one.
        if (form.MissionDir.endsWith("/" + from + "/"))
            QCOMPARE(form.SynEdit1->checkBytes(), after);
        QVERIFY(checked.wait(20000));
        // A link names its source by position in the report's missions, so the name is looked up
        // through that. After a removal no link of the new report may have the empty target, hence
        // the expected count of 0.
        int links = 0;
        for (const CampaignLink &link : view.report().links)
            links += view.report().missions[link.from].name == from && link.which == which && link.target == to;
        QCOMPARE(links, to.isEmpty() ? 0 : 1);
    }

    // The entry's context menu lists its fixes; a fix of a script not in the editor is shown as the
    // difference first, then written whole with its encoding, its line ends and a version kept,
    // and the campaign is checked again.
    void fixOfAScriptNotInTheEditor()
    {
        // The literal is split after \xea because the letter c that follows is a hexadecimal digit
        // and would be read as part of the escape. The two bytes are not UTF-8, and the line ends
        // are turned into LF, so a fix that converted either would be noticed. The field Mony
        // gives the finding.
        const QByteArray before = "-- r\xea" "czna zmiana \xb9\n"
            + QByteArray(wizardMission(3, 3)).replace("\r\n", "\n").replace("\tAIM_AddMission", "\tNewMission.Mony = 5000\n\tAIM_AddMission");
        writeRaw(missionPath("Branch", "M05"), before);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const int finding = findingOf(view, "M05", CampaignFinding::Kind::UnknownField);
        QVERIFY(finding >= 0);

        const QString entry = AppTexts::FindingEntry.arg("M05", CheckTexts::WarningKind, view.report().findings[finding].text);
        // The entry is found by its complete text, put together as the view does it, and must be
        // there exactly once.
        const QList<QListWidgetItem *> items = view.FindingsList->findItems(entry, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        view.show();
        // Asks for the context menu as a right click in the middle of the entry would. The view
        // must be shown first, as the position is taken from the laid-out list.
        emit view.FindingsList->customContextMenuRequested(view.FindingsList->visualItemRect(items.first()).center());
        // The menu is open without blocking the test, so it can be picked up as the active popup
        // and closed by hand afterwards.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Popraw: Zmień na NewMission.Money"));
        // Anuluj in the difference writes nothing.
        bool diffShown = false;
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            diffShown = dynamic_cast<ScriptDiffDialog *>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        menu->actions().first()->trigger();
        menu->close();
        QVERIFY(diffShown);
        QCOMPARE(readFileBytes(missionPath("Branch", "M05")), before);
        QVERIFY(!view.checking());

        prompts.dialogs.enqueue(acceptDiff);
        QSignalSpy checked(&view, &CampaignView::checked);
        // The same fix is now made directly, with the difference accepted. The report is still the
        // one the finding was looked up in, because the rejected fix started no check.
        view.makeFix(finding, view.report().findings[finding].fixes.first());
        QCOMPARE(readFileBytes(missionPath("Branch", "M05")), QByteArray(before).replace("Mony", "Money"));
        const QList<FileVersion> kept = fileHistory().versions(m_game, missionPath("Branch", "M05"));
        // The single version kept also proves that the rejected attempt before stored nothing.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().cause, VersionCause::Fix);
        QCOMPARE(FileHistory::read(kept.first()), before);
        QVERIFY(checked.wait(20000));
        QCOMPARE(findingOf(view, "M05", CampaignFinding::Kind::UnknownField), -1);
        QVERIFY(prompts.shown.isEmpty());
    }

    // A script changed since the check, gone, or on a file system that takes no writes: the fix is
    // not made, the reason is told, the file stays as it is.
    void fixThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("changed") << "changed";
        QTest::newRow("gone") << "gone";
        QTest::newRow("read-only") << "read-only";
    }

    // The campaign is checked while all is well, and the fault is brought in between the check and
    // the fix. The difference is agreed to in advance, so the refusal cannot come from an
    // unanswered dialog.
    void fixThatCannotBeMade()
    {
#ifdef Q_OS_WIN
        QSKIP("A read-only script needs a read-only mount or file modes here, which Windows has not.");
#else
        QFETCH(QString, fault);
        const QByteArray before = QByteArray(wizardMission(3, 3)).replace("\tAIM_AddMission", "\tNewMission.Mony = 5000\r\n\tAIM_AddMission");
        const QByteArray folder = QFile::encodeName(QFileInfo(missionPath("Branch", "M05")).path());
        // File modes do not hold root back, so for root the read-only case needs a file system of
        // its own. Other users get a folder without the right to write.
        const bool root = geteuid() == 0;
        bool mounted = false;
        // Undoes the mount and the mode however the test ends. Otherwise the temporary folder
        // could not be deleted afterwards.
        const auto restore = qScopeGuard([&] {
            if (mounted)
                umount2(folder.constData(), MNT_DETACH);
            chmod(folder.constData(), 0755);
        });
        if (fault == "read-only" && root) {
            // Mounted before the script is written, because a mount hides what the folder held
            // before. The script then lies on the new file system, which is made read-only only
            // after the check.
            if (mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("running as root without the right to mount a file system");
            mounted = true;
        }
        writeRaw(missionPath("Branch", "M05"), before);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const int finding = findingOf(view, "M05", CampaignFinding::Kind::UnknownField);
        QVERIFY(finding >= 0);
        // Follows what the file should hold at the end: the original, or the text of the change
        // made from outside.
        QByteArray onDisk = before;
        if (fault == "changed") {
            onDisk.replace("Mony", "Many");
            writeRaw(missionPath("Branch", "M05"), onDisk);
        } else if (fault == "gone") {
            QVERIFY(QFile::remove(missionPath("Branch", "M05")));
        } else if (mounted) {
            QCOMPARE(mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
            // Without the right to write in the folder no file can be created or renamed there.
            QCOMPARE(chmod(folder.constData(), 0555), 0);
        }
        prompts.dialogs.enqueue(acceptDiff);
        view.makeFix(finding, view.report().findings[finding].fixes.first());
        // A script that differs from the one checked is not an error of the file: the user is told
        // that the fix is out of date, and the campaign is checked again so that the findings
        // match the file. The other two faults are told as one error that names the path.
        if (fault == "changed") {
            QCOMPARE(prompts.shown, QStringList{AppTexts::FixOutdated.arg("M05")});
            QVERIFY(view.checking());
            QVERIFY(QSignalSpy(&view, &CampaignView::checked).wait(20000));
        } else {
            QCOMPARE(prompts.errors.size(), 1);
            QVERIFY2(prompts.errors.first().contains(QDir::toNativeSeparators(missionPath("Branch", "M05"))),
                     qPrintable(prompts.errors.first()));
        }
        if (fault == "gone")
            QVERIFY(!QFileInfo::exists(missionPath("Branch", "M05")));
        else
            QCOMPARE(readFileBytes(missionPath("Branch", "M05")), onDisk);
#endif
    }

    // The mission in the editor was checked from its text: the fix goes into the editor, unsaved,
    // unless the text has changed since.
    void fixOfTheMissionInTheEditor()
    {
        // M00 is the mission in the editor once the campaign is open, so its finding was made from
        // the editor's text.
        const QByteArray before = QByteArray(wizardMission(1, 1, 2)).replace("\tAIM_AddMission", "\tNewMission.Mony = 5000\r\n\tAIM_AddMission");
        writeRaw(missionPath("Branch", "M00"), before);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        int finding = findingOf(view, "M00", CampaignFinding::Kind::UnknownField);
        QVERIFY(finding >= 0);
        QSignalSpy checked(&view, &CampaignView::checked);
        view.makeFix(finding, view.report().findings[finding].fixes.first());
        QCOMPARE(form.SynEdit1->checkBytes(), QByteArray(before).replace("Mony", "Money"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(readFileBytes(missionPath("Branch", "M00")), before);
        QVERIFY(checked.wait(20000));

        // One undo takes the fix back and brings the wrong field name with it, so the next check
        // finds it again.
        form.SynEdit1->undo();
        view.check();
        QVERIFY(checked.wait(20000));
        finding = findingOf(view, "M00", CampaignFinding::Kind::UnknownField);
        QVERIFY(finding >= 0);
        // Changes the text after the check. The position of the finding may no longer fit, so the
        // fix must leave the text as it is, say so and start a new check.
        form.SynEdit1->insert("-- edit\r\n");
        const QByteArray edited = form.SynEdit1->checkBytes();
        view.makeFix(finding, view.report().findings[finding].fixes.first());
        QCOMPARE(prompts.shown, QStringList{AppTexts::FixOutdated.arg("M00")});
        QCOMPARE(form.SynEdit1->checkBytes(), edited);
        QVERIFY(checked.wait(20000));

        // A mission opened in the editor after the check was checked from its file: the fix goes
        // into the editor, which holds that file, and never behind its back into the file.
        const QByteArray other = QByteArray(wizardMission(3, 3)).replace("\tAIM_AddMission", "\tNewMission.Mony = 1\r\n\tAIM_AddMission");
        // M05 is checked from its file while M00 is in the editor, and is opened there only
        // afterwards. The fix then belongs in the editor, since writing the file would leave the
        // editor with the old text.
        writeRaw(missionPath("Branch", "M05"), other);
        form.SynEdit1->undo();
        view.check();
        QVERIFY(checked.wait(20000));
        finding = findingOf(view, "M05", CampaignFinding::Kind::UnknownField);
        QVERIFY(finding >= 0);
        // The undone edit is dropped as M05 is opened.
        prompts.answers.enqueue(Prompts::Answer::No);
        QVERIFY(form.openMission("M05", 0));
        prompts.shown.clear();
        // The finding is still the one made from the file. The text loaded from that file has the
        // same bytes, so the fix fits and nothing is asked.
        view.makeFix(finding, view.report().findings[finding].fixes.first());
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(form.SynEdit1->checkBytes(), QByteArray(other).replace("Mony", "Money"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(readFileBytes(missionPath("Branch", "M05")), other);
        QVERIFY(checked.wait(20000));
    }

    // The findings of links: a missing next mission is made as "Dodaj misje" makes it (and refused
    // as it is while the editor holds unsaved edits) or changed to an existing mission; a mission
    // no path reaches gets a link from one chosen; a script without LoadMission opens the wizard.
    void fixesOfLinks()
    {
        // A script with only a comment gives two findings to work with: it has no LoadMission, and
        // no other mission leads to M04.
        writeRaw(missionPath("Branch", "M04"), "-- pusty\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        QSignalSpy checked(&view, &CampaignView::checked);
        // Finds the first finding of that kind for the mission and, among its fixes, the one of
        // the wanted kind. With no such finding the index is -1, value gives an empty finding
        // without fixes, and the pair with -1 is returned. It is called anew after each check, as
        // positions change with the report.
        const auto fixOf = [&view](const QString &mission, CampaignFinding::Kind kind, FindingFix::Kind fixKind) {
            const int finding = findingOf(view, mission, kind);
            for (const FindingFix &fix : view.report().findings.value(finding).fixes) {
                if (fix.kind == fixKind)
                    return std::pair(finding, fix);
            }
            return std::pair(-1, FindingFix());
        };

        // Refused while the editor holds unsaved edits.
        auto [missing, create] = fixOf("M02", CampaignFinding::Kind::MissingNext, FindingFix::Kind::CreateMission);
        QVERIFY(missing >= 0);
        QCOMPARE(create.title, QStringLiteral("Utwórz misję M07"));
        form.SynEdit1->insert("-- edit\r\n");
        // The refusal has to come before anything is created, so the folder of M07 is looked for
        // as well as the message.
        view.makeFix(missing, create);
        QCOMPARE(prompts.shown, QStringList{AppTexts::AddRefused});
        QVERIFY(!QFileInfo::exists(m_game + "Data/Campaigns/Branch/BriefingRoom/M07"));
        form.SynEdit1->undo();
        form.SynEdit1->setModifiedFlag(false);

        QStringList wizards;
        // Notes the title of the window and closes it without agreeing, which proves that the
        // wizard opened for the new mission.
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            wizards << dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        view.makeFix(missing, create);
        // The folder stays although the wizard was cancelled.
        QVERIFY(QFileInfo(m_game + "Data/Campaigns/Branch/BriefingRoom/M07").isDir());
        QCOMPARE(wizards, QStringList{AppTexts::WizardCaption.arg("M07")});
        QVERIFY(checked.wait(20000));
        // Takes the new mission away again, so that the next check finds the link of M02 to M07
        // broken once more and the second kind of fix can be tried.
        QVERIFY(QDir(m_game + "Data/Campaigns/Branch/BriefingRoom/M07").removeRecursively());
        view.check();
        QVERIFY(checked.wait(20000));

        auto [stillMissing, change] = fixOf("M02", CampaignFinding::Kind::MissingNext, FindingFix::Kind::ChangeLink);
        QVERIFY(stillMissing >= 0);
        QStringList offered;
        prompts.dialogs.enqueue(choose("M05", &offered));
        prompts.dialogs.enqueue(acceptDiff);
        view.makeFix(stillMissing, change);
        // M02 itself is not offered, as a mission may not lead to itself, and M07 is not there
        // because it does not exist.
        QCOMPARE(offered, (QStringList{"M00", "M01", "M03", "M04", "M05"}));
        QVERIFY(readFileBytes(missionPath("Branch", "M02")).contains("NewMission.NextMission2 = 5 -- skok do misji \"BriefingRoom\\M05\""));
        QVERIFY(checked.wait(20000));

        auto [unreached, link] = fixOf("M04", CampaignFinding::Kind::Unreachable, FindingFix::Kind::LinkFrom);
        QVERIFY(unreached >= 0);
        // The entry names both the source and the kind of link. M03 ended the campaign until now;
        // the link for a mission that was not finished correctly is its NextMission2, which is
        // what the file must hold afterwards.
        prompts.dialogs.enqueue(choose("M03: " + AppTexts::LinkBad, &offered));
        prompts.dialogs.enqueue(acceptDiff);
        view.makeFix(unreached, link);
        QVERIFY(offered.contains("M00: " + AppTexts::LinkGood));
        QVERIFY(!offered.join('|').contains("M04"));
        QVERIFY(readFileBytes(missionPath("Branch", "M03")).contains("NewMission.NextMission2 = 4 -- skok do misji \"BriefingRoom\\M04\""));
        QVERIFY(checked.wait(20000));

        // M04 now has a path to it, but its script still lacks LoadMission, so this finding is
        // there in the newest report too.
        auto [noLoad, wizard] = fixOf("M04", CampaignFinding::Kind::NoLoadMission, FindingFix::Kind::OpenWizard);
        QVERIFY(noLoad >= 0);
        wizards.clear();
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            wizards << dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        view.makeFix(noLoad, wizard);
        QCOMPARE(wizards, QStringList{AppTexts::WizardCaption.arg("M04")});
        QCOMPARE(form.SelectedMission(), QStringLiteral("M04"));
    }

    // Every refusal says why, offers the wizard, and writes nothing.
    void linkEditRefusals_data()
    {
        // Each row tries one link edit. The setup names what is done to the campaign beforehand,
        // and the reason is the text that must appear in the refusal.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("to itself") << "M01" << 1 << "M01" << "" << AppTexts::LinkToItself;
        QTest::newRow("target without number") << "M01" << 1 << "Boczna" << "extra" << AppTexts::LinkNoNumber.arg("Boczna");
        QTest::newRow("source without number") << "Boczna" << 1 << "M01" << "extra" << AppTexts::LinkNoNumber.arg("Boczna");
        QTest::newRow("button A") << "M06" << 1 << "" << "choice" << AppTexts::LinkChoiceButton;
        QTest::newRow("button B") << "M06" << 2 << "" << "choice" << AppTexts::LinkChoiceButton;
        QTest::newRow("unsaved edits") << "M01" << 1 << "M05" << "edited" << AppTexts::LinkUnsaved;
        QTest::newRow("changed outside") << "M02" << 1 << "M05" << "outside" << AppTexts::LinkChangedOutside;
        // The sum 1 + 2 still gives 3, so the check sees the same link as before; the edit is
        // refused because there is no plain number in the line to replace.
        QTest::newRow("computed") << "M05" << 1 << "M01" << "computed" << CheckTexts::LinkComputed.arg("NextMission");
        QTest::newRow("in a condition") << "M05" << 1 << "M01" << "condition" << CheckTexts::LinkConditional.arg("NextMission");
        QTest::newRow("wizard offered") << "M01" << 1 << "M01" << "wizard" << AppTexts::LinkToItself;
    }

    // The setups differ in time. Scripts are rewritten before the campaign is opened, the unsaved
    // edit is made before the check, and the change from outside comes after it, so that the file
    // no longer matches what was checked.
    void linkEditRefusals()
    {
        QFETCH(QString, from);
        QFETCH(int, which);
        QFETCH(QString, to);
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const QByteArray line = "\tNewMission.NextMission = 3 -- skok do misji \"BriefingRoom\\M03\"\r\n";
        if (setup == "extra")
            writeRaw(missionPath("Branch", "Boczna"), wizardMission(1, 1));
        if (setup == "choice")
            writeRaw(missionPath("Branch", "M06"), choiceScript());
        if (setup == "computed")
            writeRaw(missionPath("Branch", "M05"), QByteArray(wizardMission(3, 3)).replace("NextMission = 3", "NextMission = 1 + 2"));
        // The line is wrapped in an if, so whether it runs depends on a value, and changing it
        // would not surely change the link.
        if (setup == "condition")
            writeRaw(missionPath("Branch", "M05"), QByteArray(wizardMission(3, 3)).replace(line, "\tif MissionID then\r\n" + line + "\tend\r\n"));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        if (setup == "edited") {
            form.SelectMission(1);
            form.ListBox1Click();
            form.SynEdit1->insert("-- edit\r\n");
        }
        CampaignView &view = checkNow(form);
        if (setup == "outside")
            writeRaw(missionPath("Branch", from), readFileBytes(missionPath("Branch", from)) + "-- outside\r\n");
        // Read after the setups, so it holds the change from outside as well; the refused edit
        // must leave exactly these bytes.
        const QByteArray onDisk = readFileBytes(missionPath("Branch", from));
        prompts.shown.clear();
        QStringList wizards;
        if (setup == "wizard") {
            // Agrees to the offer that comes with the refusal. Only this row does so, and in the
            // others the list of wizard windows must stay empty.
            prompts.answers.enqueue(Prompts::Answer::Yes);
            prompts.dialogs.enqueue([&](QDialog &dialog) {
                wizards << dialog.windowTitle();
                return int(QDialog::Rejected);
            });
        }
        view.editLink(from, which, to);
        QCOMPARE(prompts.shown.value(0), AppTexts::LinkRefused.arg(from, reason));
        QVERIFY(!view.checking());
        QCOMPARE(readFileBytes(missionPath("Branch", from)), onDisk);
        QCOMPARE(wizards, setup == "wizard" ? QStringList{QStringLiteral("Kreator Zadania dla \"M01\"")} : QStringList());
    }

    void exports()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const QString png = m_dir.filePath("graph.png");
        const QString svg = m_dir.filePath("graph.svg");
        view.exportPng(png);
        view.exportSvg(svg);
        QImage image(png);
        QVERIFY(!image.isNull());
        // The picture is wider in pixels than the scene in units, so the export enlarges the
        // graph.
        QVERIFY(image.width() > view.GraphView->sceneRect().width());
        const QByteArray svgBytes = readFileBytes(svg);
        QVERIFY(svgBytes.startsWith("<?xml"));
        QVERIFY(svgBytes.contains(">M05<"));
        // The folder in this path does not exist, so the picture cannot be written and the failure
        // must reach the caller as an exception.
        QVERIFY_THROWS_EXCEPTION(FileError, view.exportPng(m_dir.filePath("missing/graph.png")));
    }

    // The SVG is the scene as shown: folder names exactly as named, whatever they hold, and the
    // marks of missions with findings.
    void svgKeepsNamesAndMarks()
    {
#ifdef Q_OS_WIN
        // Windows takes none of \\ " < > in a folder's name.
        const QStringList names{QStringLiteral("M'cytat' & x"), QStringLiteral("Misja żółć ĄĘ"), QStringLiteral("M%n%l{r}")};
#else
        // The names hold what Graphviz would treat as escapes in a label, such as \N, \G, \L and
        // \n, and what XML reserves, such as <, & and quotes. If either were passed on as it is,
        // the name read back from the SVG would differ or the file would not parse.
        const QStringList names{QStringLiteral("M\\back\\N\\G\\L"), QStringLiteral("M\"cytat\" 'x'"),
                                QStringLiteral("M<&>"), QStringLiteral("Misja żółć ĄĘ"), QStringLiteral("M\\n\\l\\r")};
#endif
        // None of these missions leads anywhere, so each one except M00 is out of reach and gets a
        // warning.
        writeRaw(missionPath("Hostile", "M00"), wizardMission(1, 0));
        for (const QString &name : names)
            writeRaw(missionPath("Hostile", name), wizardMission(1, 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Hostile");
        CampaignView &view = checkNow(form);
        const QString svg = m_dir.filePath("hostile.svg");
        view.exportSvg(svg);
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList texts;
        while (!xml.atEnd()) {
            // Reading the file as XML turns its entities back into characters, so the texts can be
            // compared with the names directly.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
                texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        for (const QString &name : names)
            QVERIFY2(texts.contains(name), qPrintable(name + " in " + texts.join(" | ")));
        QVERIFY(texts.contains("M00"));
        // Being out of reach is a warning: each such mission carries its mark, none an error's.
        QCOMPARE(texts.count("?"), names.size());
        QCOMPARE(texts.count("!"), 0);
    }

    void exportsStartInThePicturesFolderThenTheLastOne()
    {
#ifdef Q_OS_WIN
        // The shell names the user's Pictures folder: no variable moves it.
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
#else
        const QString pictures = m_dir.filePath("Obrazy");
#endif
        const QString chosen = m_dir.filePath("wykresy");
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(QDir().mkpath(chosen));
        // On Linux Qt takes the Pictures folder from this file in the configuration folder, so the
        // test can choose it without touching the user's own settings.
        writeRaw(m_dir.filePath("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        QStringList offered;
        // The first export notes the name it is offered and then saves in another folder. The
        // second only notes its offer, which must lie in the folder just used and carry the ending
        // of its own format.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &files = static_cast<QFileDialog &>(d);
            offered << files.selectedFiles().value(0);
            files.selectFile(chosen + "/graf.png");
            return int(QDialog::Accepted);
        });
        prompts.dialogs.enqueue([&](QDialog &d) {
            offered << static_cast<QFileDialog &>(d).selectedFiles().value(0);
            return int(QDialog::Rejected);
        });
        view.ActionExportPng->trigger();
        view.ActionExportSvg->trigger();
        // The variable belongs to the whole process, so it is removed before the comparisons,
        // which may end the test early.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(offered, QStringList({pictures + "/Branch.png", chosen + "/Branch.svg"}));
        QVERIFY(!QImage(chosen + "/graf.png").isNull());
    }

    // A graph too large to read when fitted opens at readable text on the mission in the editor
    // (or the first), with the overview in its corner; a click there shows that part.
    void largeGraphOpensReadable_data()
    {
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mission in the editor") << 1 << "M120";
        QTest::newRow("none") << -1 << "M00";
    }

    void largeGraphOpensReadable()
    {
        QFETCH(int, edited);
        QFETCH(QString, shown);
        // Writes M00 to M254: the number is padded to two digits, so 7 gives M07 and 120 gives
        // M120. Each mission leads to the next one and, from n = 2 on, also back to n / 2, which
        // makes a long chain with many arrows across it.
        for (int n = 0; n < 255; ++n)
            writeRaw(missionPath("Large", QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'))),
                     wizardMission(1 + n % 12, n + 1 < 255 ? n + 1 : 0, n > 0 ? n / 2 : 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Large");
        if (edited >= 0) {
            // Rows are in the list's own order, so the row is found by the mission's name and not
            // by its number.
            form.SelectMission(form.ListBox1->row(form.ListBox1->findItems(shown, Qt::MatchFixedString).first()));
            form.ListBox1Click();
        }
        // The button is clicked here and not through checkNow, because the window must have its
        // size before the graph arrives: how the graph opens depends on the room there is.
        form.ToolButton19->click();
        auto *view = form.findChild<CampaignView *>();
        QVERIFY(view);
        view->resize(900, 600);
        if (view->checking())
            QVERIFY(QSignalSpy(view, &CampaignView::checked).wait(30000));
        MissionGraphView &graph = *view->GraphView;
        QCOMPARE(graph.selectedMission(), shown);
        int texts = 0;
        for (const GraphText &text : graph.graphScene()->texts()) {
            // The size on the screen is the font's size times the zoom, and 9 pixels is the least
            // that counts as readable. The tiny allowance takes up rounding.
            QVERIFY2(text.font.pixelSize() * graph.zoom() >= 9 - 1e-9, qPrintable(text.text));
            ++texts;
        }
        QVERIFY(texts > 255);
        const QPoint middle = graph.viewport()->rect().center();
        QGraphicsItem *node = graph.scene()->selectedItems().value(0);
        QVERIFY(node);
        QCOMPARE(node->data(0).toString(), shown);
        // The whole box must be inside the window, not just a part of it.
        QVERIFY(graph.viewport()->rect().contains(graph.mapFromScene(node->sceneBoundingRect()).boundingRect()));

        QVERIFY(graph.overview()->isVisible());
        QVERIFY(graph.viewport()->geometry().contains(graph.overview()->geometry()));
        // A point 3 pixels in from the lower right corner of the overview.
        const QPoint corner(graph.overview()->viewport()->width() - 3, graph.overview()->viewport()->height() - 3);
        QTest::mouseClick(graph.overview()->viewport(), Qt::LeftButton, {}, corner);
        const QPointF wanted = graph.overview()->mapToScene(corner);
        const QPointF centre = graph.mapToScene(middle);
        // A view does not scroll beyond the edge of its scene, so it cannot be centred on a
        // corner. The centre may therefore lie up to a quarter of the scene's width away, and the
        // check is dropped where the point clicked is outside the scene.
        QVERIFY2(QLineF(centre, wanted).length() < graph.sceneRect().width() / 4 || !graph.sceneRect().contains(wanted),
                 qPrintable(QStringLiteral("%1,%2 %3,%4").arg(centre.x()).arg(centre.y()).arg(wanted.x()).arg(wanted.y())));
        QVERIFY(graph.mapToScene(graph.viewport()->rect()).boundingRect().bottom() >= graph.sceneRect().bottom() - 1);

        // Fitting makes the whole graph visible at a size too small to read, and an overview would
        // then show nothing more than the window does.
        view->ActionFit->trigger();
        QVERIFY(graph.zoom() < graph.readableZoom());
        QVERIFY(!graph.overview()->isVisible());
    }

    // The keys over the graph: arrows along the links, typing finds a mission, Enter opens it.
    void keysMoveAlongLinks_data()
    {
        // A row is a string of keys, D, U, L and R for the arrows, or f followed by the name
        // typed. DDRDR goes from nothing to M00, M01, M02, M03 and M07: down follows the first
        // link, right moves on among the targets of the same mission. DDDURR goes up from M03 to
        // its first source M01, and then right to its other sources M02 and M05.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("selected");
        QTest::newRow("first key selects M00") << "D" << "M00";
        QTest::newRow("down NextMission") << "DD" << "M01";
        QTest::newRow("right to NextMission2") << "DDR" << "M02";
        QTest::newRow("right wraps") << "DDRR" << "M01";
        QTest::newRow("left wraps") << "DDL" << "M02";
        QTest::newRow("down twice") << "DDRD" << "M03";
        QTest::newRow("down to missing") << "DDRDR" << "M07";
        QTest::newRow("up to first source") << "DDDU" << "M01";
        QTest::newRow("up then right") << "DDDUR" << "M02";
        QTest::newRow("up then right twice") << "DDDURR" << "M05";
        QTest::newRow("nowhere up from M00") << "DU" << "M00";
        QTest::newRow("find") << "fM05" << "M05";
        QTest::newRow("find ignores case") << "fm02" << "M02";
        QTest::newRow("find first of several") << "fM0" << "M00";
        QTest::newRow("find then keys") << "fM02D" << "M03";
    }

    void keysMoveAlongLinks()
    {
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        MissionGraphView &graph = *view.GraphView;
        if (keys.startsWith('f')) {
            // Takes off the leading f and the closing D, which stands for the arrow key pressed
            // after the search: fM02D types M02.
            const QString typed = keys.mid(1).remove('D');
            // The first letter goes to the graph, which opens the search field and must pass the
            // letter on. The rest is typed into the field itself, and the comparison proves that
            // the first letter was not lost.
            QTest::keyClick(&graph, typed.at(0).toLatin1());
            QVERIFY(graph.findField()->isVisible());
            QTest::keyClicks(graph.findField(), typed.mid(1));
            QCOMPARE(graph.findField()->text(), typed);
            QTest::keyClick(graph.findField(), Qt::Key_Return);
            QVERIFY(!graph.findField()->isVisible());
            if (keys.endsWith('D'))
                QTest::keyClick(&graph, Qt::Key_Down);
        } else {
            const QHash<QChar, Qt::Key> arrows{{'D', Qt::Key_Down}, {'U', Qt::Key_Up}, {'L', Qt::Key_Left}, {'R', Qt::Key_Right}};
            for (const QChar key : keys)
                QTest::keyClick(&graph, arrows.value(key));
        }
        QCOMPARE(graph.selectedMission(), selected);
        // M07 has no script, so there is nothing for Enter to open.
        if (selected == "M07")
            return;
        QTest::keyClick(&graph, Qt::Key_Return);
        QCOMPARE(form.SelectedMission(), selected);
    }

    // 255 missions: the whole graph fits the window, and zooming in makes it readable.
    void largeCampaignFitsAndZooms()
    {
        // Each mission leads to the next, and every fifth one also seven further, as long as that
        // mission exists. So all are reached from M00, no target is missing and the report is
        // empty.
        for (int n = 0; n < 255; ++n)
            writeRaw(missionPath("Large", QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'))),
                     wizardMission(1 + n % 12, n + 1 < 255 ? n + 1 : 0, n + 7 < 255 && n % 5 == 0 ? n + 7 : 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Large");
        CampaignView &view = checkNow(form);
        view.resize(900, 600);
        view.GraphView->zoomToFit();
        QCOMPARE(view.GraphView->graph().nodes.size(), 255);
        QVERIFY(view.report().findings.isEmpty());
        // The scene's rectangle in pixels of the window must lie inside it, with 2 pixels allowed
        // on each side for rounding.
        const QRect shown = view.GraphView->mapFromScene(view.GraphView->sceneRect()).boundingRect();
        QVERIFY(view.GraphView->viewport()->rect().adjusted(-2, -2, 2, 2).contains(shown));
        const double fitted = view.GraphView->zoom();
        QVERIFY(fitted < 1);
        // Ends only if each step of the action enlarges the graph, so the loop tests the action as
        // well.
        while (view.GraphView->zoom() < 1)
            view.ActionZoomIn->trigger();
        QVERIFY(view.GraphView->zoom() > fitted);
    }

    // An error's mission keeps its red frame and "!", one with warnings only gets an amber frame
    // and "?"; each finding in the list wears the same badge and says its kind.
    void errorsAndWarningsLookApart()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        MissionGraphScene &scene = *view.GraphView->graphScene();
        const MissionGraph &graph = scene.graph();
        using Mark = MissionGraph::Node::Mark;
        QCOMPARE(graph.nodes[nodeIndex(graph, "M02")].mark, Mark::Error);
        QCOMPARE(graph.nodes[nodeIndex(graph, "M05")].mark, Mark::Warning);
        QStringList marks;
        for (const GraphText &text : scene.texts()) {
            if (text.text == "!" || text.text == "?")
                marks << text.text;
        }
        // One mark for each mission with findings, in the order of the nodes: the error of M02 and
        // the warning of M05.
        QCOMPARE(marks, (QStringList{"!", "?"}));
        for (const auto &[mission, frame] : {std::pair("M02", QColor(192, 0, 0)), std::pair("M05", QColor(214, 140, 0))}) {
            const MissionGraph::Node &node = graph.nodes[nodeIndex(graph, mission)];
            // A point on the upper edge of the box, halfway between its middle and its left side.
            const QPointF top(node.center.x() - node.size.width() / 4, node.center.y() - node.size.height() / 2);
            QVERIFY2(near(sceneColor(scene, top), frame), mission);
        }
        QCOMPARE(view.FindingsList->count(), 2);
        // The entries follow the order of the missions, so the first is the error and the second
        // the warning. Their badges are compared at a point left of the middle, where the plain
        // colour is expected.
        const QImage error = view.FindingsList->item(0)->icon().pixmap(16, 16).toImage();
        const QImage warning = view.FindingsList->item(1)->icon().pixmap(16, 16).toImage();
        QVERIFY(listTexts(view.FindingsList)[0].startsWith("M02: błąd: "));
        QVERIFY(listTexts(view.FindingsList)[1].startsWith("M05: ostrzeżenie: "));
        QVERIFY(near(error.pixelColor(4, 8), QColor(210, 20, 20)));
        QVERIFY(near(warning.pixelColor(4, 8), QColor(240, 170, 0)));
    }

    // A node's menu opens the mission, starts a link by click, and removes each of its links.
    void nodeMenu()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        QCOMPARE(view.HintLabel->text(), AppTexts::GraphHint);
        // The menu is built for the mission and handed to the caller, which has to delete it; here
        // it is used without being shown.
        QMenu *menu = view.nodeMenu("M00");
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        // The empty text is the separator. It counts as an action, so the entries that remove
        // links start at position 3, and position 4 below is the link to M02.
        QCOMPARE(texts, (QStringList{"Otwórz misję", "Powiąż z…", "", "Usuń powiązanie NextMission → M01",
                                     "Usuń powiązanie NextMission2 → M02"}));
        delete menu;

        menu = view.nodeMenu("M05");
        menu->actions().value(0)->trigger();
        delete menu;
        QCOMPARE(form.SelectedMission(), QStringLiteral("M05"));

        const QByteArray before = readFileBytes(missionPath("Branch", "M00"));
        // Removing a link goes through the same difference window as the other link edits, so it
        // needs an answer ready.
        prompts.dialogs.enqueue([](QDialog &dialog) {
            return dynamic_cast<ScriptDiffDialog *>(&dialog) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QSignalSpy checked(&view, &CampaignView::checked);
        menu = view.nodeMenu("M00");
        menu->actions().value(4)->trigger();
        delete menu;
        QCOMPARE(readFileBytes(missionPath("Branch", "M00")),
                 QByteArray(before).replace("\tNewMission.NextMission2 = 2 -- skok do misji \"BriefingRoom\\M02\"\r\n", ""));
        QVERIFY(checked.wait(20000));
    }

    // "Powiąż z…" links to the mission clicked next; Esc or a click beside the missions gives up.
    void linkByClick_data()
    {
        QTest::addColumn<QString>("click"); // a mission, "" beside the missions, or "Esc"
        QTest::newRow("on a mission") << "M05";
        QTest::newRow("beside the missions") << "";
        QTest::newRow("Esc") << "Esc";
    }

    void linkByClick()
    {
        QFETCH(QString, click);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        view.resize(900, 600);
        view.show();
        MissionGraphView &graph = *view.GraphView;
        // The choice of the link's kind is a menu of its own; here only what the click asks for counts.
        disconnect(&graph, &MissionGraphView::linkDragged, &view, nullptr);
        // With the view's own handling cut off above, the spy sees the signal alone and no menu
        // waits for an answer.
        QSignalSpy linked(&graph, &MissionGraphView::linkDragged);
        // The point is worked out before linking starts, as finding it may scroll the graph. The
        // corner at 2, 2 stands for a place beside the missions.
        const QPoint target = click.isEmpty() || click == "Esc" ? QPoint(2, 2) : nodePoint(graph, click);
        QMenu *menu = view.nodeMenu("M01");
        menu->actions().value(1)->trigger();
        delete menu;
        // While a link is being drawn the graph remembers its source, the hint names it and the
        // cursor changes. All of this must be gone after the click or Esc, whether or not a link
        // came of it.
        QCOMPARE(graph.linkingFrom(), QStringLiteral("M01"));
        QCOMPARE(view.HintLabel->text(), AppTexts::LinkingHint.arg("M01"));
        QCOMPARE(graph.viewport()->cursor().shape(), Qt::CrossCursor);
        if (click == "Esc")
            QTest::keyClick(&graph, Qt::Key_Escape);
        else
            QTest::mouseClick(graph.viewport(), Qt::LeftButton, {}, target);
        QCOMPARE(graph.linkingFrom(), QString());
        QCOMPARE(view.HintLabel->text(), AppTexts::GraphHint);
        QCOMPARE(linked.size(), click.isEmpty() || click == "Esc" ? 0 : 1);
        if (!linked.isEmpty()) {
            QCOMPARE(linked.first().value(0).toString(), QStringLiteral("M01"));
            QCOMPARE(linked.first().value(1).toString(), click);
        }
    }

    // Cofnij (Ctrl+Z) writes the script as it was before the last link edit, keeping the replaced
    // bytes as a version; refused with the reason when the script changed since or has unsaved
    // edits. Missions stay where they are through the edit and its undoing; only the arrow changes.
    void undoLinkEdit_data()
    {
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("undone") << "" << "";
        QTest::newRow("changed since") << "outside" << AppTexts::UndoRefused.arg("M01", AppTexts::UndoChangedSince);
        QTest::newRow("unsaved edits") << "edited" << AppTexts::UndoRefused.arg("M01", AppTexts::LinkUnsaved);
    }

    void undoLinkEdit()
    {
        QFETCH(QString, since);
        QFETCH(QString, refusal);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        view.show();
        // Ctrl+Z is a shortcut of the window, and Qt passes shortcuts only to an active window.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(!view.ActionUndo->isEnabled());
        // A copy and not a reference, since the view's own graph is changed by the edit.
        const MissionGraph laidOut = view.GraphView->graph();
        const QByteArray before = readFileBytes(missionPath("Branch", "M01"));
        prompts.dialogs.enqueue([](QDialog &dialog) {
            return dynamic_cast<ScriptDiffDialog *>(&dialog) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        QSignalSpy checked(&view, &CampaignView::checked);
        view.editLink("M01", 1, "M05");
        QVERIFY(checked.wait(20000));
        const QByteArray edited = readFileBytes(missionPath("Branch", "M01"));
        QCOMPARE(edited, wizardMission(2, 5));
        QCOMPARE(centers(view.GraphView->graph()), centers(laidOut));
        for (int i = 0; i < laidOut.arrows.size(); ++i) {
            const MissionGraph::Arrow &was = laidOut.arrows[i];
            const MissionGraph::Arrow &is = view.GraphView->graph().arrows[i];
            // M01 has one link, so exactly its arrow may point elsewhere. The others must keep
            // their target and their drawn path, which shows that the graph was not laid out anew.
            QCOMPARE(is.to == was.to, laidOut.nodes[was.from].name != "M01");
            if (is.to == was.to)
                QCOMPARE(is.path, was.path);
        }
        QVERIFY(view.ActionUndo->isEnabled());
        QCOMPARE(view.ActionUndo->text(), QStringLiteral("Cofnij"));

        if (since == "outside")
            writeRaw(missionPath("Branch", "M01"), edited + "-- outside\r\n");
        // Loading M01 in the main window and typing there takes the focus from the view, so the
        // view is made active again before the shortcut is sent.
        if (since == "edited") {
            form.SelectMission(form.ListBox1->row(form.ListBox1->findItems("M01", Qt::MatchFixedString).first()));
            form.ListBox1Click();
            form.SynEdit1->insert("-- edit\r\n");
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
        }
        const QByteArray onDisk = readFileBytes(missionPath("Branch", "M01"));
        // Counted after the edit, which has already stored a version, so undoing must add exactly
        // one more.
        const int kept = fileHistory().versions(m_game, missionPath("Branch", "M01")).size();
        prompts.shown.clear();
        QTest::keyClick(view.GraphView, Qt::Key_Z, Qt::ControlModifier);
        if (!refusal.isEmpty()) {
            QCOMPARE(prompts.shown, QStringList{refusal});
            QCOMPARE(readFileBytes(missionPath("Branch", "M01")), onDisk);
            QVERIFY(!view.checking());
            // Unsaved edits can still be saved or dropped, so the undo stays available. A script
            // that was changed since no longer matches, and the undo is given up.
            QCOMPARE(view.ActionUndo->isEnabled(), since == "edited");
            return;
        }
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(readFileBytes(missionPath("Branch", "M01")), before);
        QVERIFY(checked.wait(20000));
        const QList<FileVersion> versions = fileHistory().versions(m_game, missionPath("Branch", "M01"));
        QCOMPARE(versions.size(), kept + 1);
        QCOMPARE(versions.first().cause, VersionCause::CampaignView);
        // The version added holds the edited script, so the undone edit can itself be brought back
        // from the history.
        QCOMPARE(FileHistory::read(versions.first()), edited);
        QCOMPARE(centers(view.GraphView->graph()), centers(laidOut));
        for (int i = 0; i < laidOut.arrows.size(); ++i)
            QCOMPARE(view.GraphView->graph().arrows[i].to, laidOut.arrows[i].to);
        // Only the last link edit can be undone, and after that nothing is left to undo.
        QVERIFY(!view.ActionUndo->isEnabled());
    }

    // Opening another campaign closes the view of the old one; opening the same one keeps it.
    void viewFollowsTheCampaign()
    {
        writeRaw(missionPath("Other", "M00"), wizardMission(1, 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        // The guarded pointer becomes null when the view is deleted, so the test can ask about the
        // view after it is gone.
        QPointer<CampaignView> shown(&view);
        openCampaign(form, prompts, "Branch");
        // Gives the event loop time for a delayed deletion, which would otherwise go unnoticed by
        // the check right after.
        QTest::qWait(50);
        QVERIFY(shown && shown->isVisible());
        openCampaign(form, prompts, "Other");
        QTRY_VERIFY(!shown);
        QVERIFY(!form.findChild<CampaignView *>());
        QCOMPARE(checkNow(form).windowTitle(), QStringLiteral("Sprawdzenie kampanii Other"));
    }

    // Finding a mission zooms in until its label can be read, and shows it.
    void findZoomsToReadable()
    {
        for (int n = 0; n < 255; ++n)
            writeRaw(missionPath("Large", QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'))),
                     wizardMission(1 + n % 12, n + 1 < 255 ? n + 1 : 0, n > 0 ? n / 2 : 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Large");
        CampaignView &view = checkNow(form);
        view.resize(900, 600);
        MissionGraphView &graph = *view.GraphView;
        // Starts from the fitted graph, whose labels are too small to read, so the search has to
        // zoom in.
        view.ActionFit->trigger();
        QVERIFY(graph.zoom() < graph.readableZoom());
        // The first letter opens the search field and the digits go into it. The mission is
        // selected while typing, without Enter.
        QTest::keyClick(&graph, 'M');
        QTest::keyClicks(graph.findField(), "200");
        QCOMPARE(graph.selectedMission(), QStringLiteral("M200"));
        QVERIFY(graph.zoom() >= graph.readableZoom() - 1e-9);
        QGraphicsItem *node = graph.graphScene()->nodeItem(nodeIndex(graph.graph(), "M200"));
        QVERIFY(graph.viewport()->rect().contains(graph.mapFromScene(node->sceneBoundingRect()).boundingRect()));
    }

    // The SVG is titled with the campaign, and each text sits where the window draws it.
    void svgTitleAndTextsWhereDrawn()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Branch");
        CampaignView &view = checkNow(form);
        const QString path = m_dir.filePath("branch.svg");
        view.exportSvg(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString title;
        QList<std::tuple<QString, double, double>> texts;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("title")) {
                title = xml.readElementText();
            } else if (xml.name() == QLatin1String("text")) {
                const double x = xml.attributes().value("x").toDouble();
                const double y = xml.attributes().value("y").toDouble();
                // Keeps each text with its place, so that a text that is right but drawn elsewhere
                // does not pass.
                texts.append({xml.readElementText(), x, y});
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(title, QStringLiteral("Branch"));
        const QList<GraphText> drawn = view.GraphView->graphScene()->texts();
        QCOMPARE(texts.size(), drawn.size());
        for (const GraphText &text : drawn) {
            // The same text may occur several times, so it is enough that one of them lies at the
            // expected place. The allowance of 0.05 is for coordinates rounded in the file.
            const bool found = std::any_of(texts.cbegin(), texts.cend(), [&](const auto &svg) {
                return std::get<0>(svg) == text.text && std::abs(std::get<1>(svg) - text.at.x()) <= 0.05
                    && std::abs(std::get<2>(svg) - text.at.y()) <= 0.05;
            });
            QVERIFY2(found, qPrintable(text.text));
        }
    }

    // Folder names of 200 characters and with control characters: one line each, the long ones
    // cut in the box and whole in its tooltip, and an SVG that reads.
    void longAndOddNames()
    {
        // The letter M and 199 more make a name of 200 characters.
        const QString longName = "M" + QString(199, QChar('x'));
        // Windows takes no control character in a folder's name.
#ifdef Q_OS_WIN
        const bool controls = false;
#else
        const bool controls = true;
#endif
        const QString control = QStringLiteral("M\tnowa\nlinia\x01");
        writeRaw(missionPath("Odd", "M00"), wizardMission(1, 0));
        writeRaw(missionPath("Odd", longName), wizardMission(1, 0));
        if (controls)
            writeRaw(missionPath("Odd", control), wizardMission(1, 0));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Odd");
        CampaignView &view = checkNow(form);
        const MissionGraph &graph = view.GraphView->graph();
        const MissionGraph::Node &cut = graph.nodes[nodeIndex(graph, longName)];
        // The label ends in an ellipsis and the box stays under 250 units wide, while the tooltip
        // still holds the complete name.
        QVERIFY(cut.label.value(0).endsWith(QChar(0x2026)));
        QVERIFY(cut.size.width() < 250);
        QVERIFY(view.GraphView->graphScene()->nodeItem(nodeIndex(graph, longName))->toolTip().contains(longName));
        if (controls)
            QCOMPARE(graph.nodes[nodeIndex(graph, control)].label.value(0), QStringLiteral("M\\x09nowa\\x0alinia\\x01"));
        const QString path = m_dir.filePath("odd.svg");
        view.exportSvg(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList texts;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
                texts << xml.readElementText();
        }
        // XML 1.0 does not allow most control characters, even written as entities. The file can
        // be read only because they are spelled out, as in \x09 for the tab.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(!controls || texts.contains(QStringLiteral("M\\x09nowa\\x0alinia\\x01")));
        QVERIFY(texts.contains(cut.label.value(0)));
    }

    // The layout process killed with SIGKILL while Graphviz works: the missions in rows, and why.
    void layoutKilledMidLayout()
    {
#ifdef Q_OS_WIN
        QSKIP("A shell script stands in for the layout process to record its process; Windows runs no shell script.");
#else
        for (int n = 0; n < 255; ++n)
            writeRaw(missionPath("Large", QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'))),
                     wizardMission(1 + n % 12, n + 1 < 255 ? n + 1 : 0, n > 0 ? n / 2 : 0));
        const QString layout = layoutProgram();
        setLayoutProgram(recordingLayout(m_dir.path()));
        const auto restore = qScopeGuard([layout] { setLayoutProgram(layout); });
        // The folder is shared by the tests, so an old number could otherwise be taken for that of
        // the new process.
        QFile::remove(m_dir.filePath("layout.pid"));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Large");
        form.ToolButton19->click();
        auto *view = form.findChild<CampaignView *>();
        QVERIFY(view && view->checking());
        QSignalSpy checked(view, &CampaignView::checked);
        const auto written = [this] {
            QFile file(m_dir.filePath("layout.pid"));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!written().isEmpty(), 20000);
        // The shell has become the layout program by now or is about to, under the same id.
        const pid_t pid = written().toInt();
        // Killed once Graphviz has worked a tenth of a second: well inside its layout.
        QTRY_VERIFY_WITH_TIMEOUT(cpuTicks(pid) >= 10 || cpuTicks(pid) < 0, 20000);
        // Tells a layout that finished too early apart from a failure of the view, which would
        // otherwise look alike in the status line.
        QVERIFY2(cpuTicks(pid) >= 0, "the layout ended before it could be killed");
        QCOMPARE(::kill(pid, SIGKILL), 0);
        QVERIFY(checked.wait(20000));
        // The links are 254 to the next mission and 253 to n / 2, for n from 2 to 254, together
        // 507. The check itself was complete, so the counts are there and only the layout's
        // failure is added.
        QCOMPARE(view->StatusBar1->currentMessage(),
                 QStringLiteral("Misje: 255, powiązania: 507, uwagi: 0; ") + CheckTexts::LayoutFailed.arg("M00"));
        QCOMPARE(view->GraphView->graph().nodes.size(), 255);
        QVERIFY(prompts.errors.isEmpty());
#endif
    }

    // 20,000 missions of three links each: our rows at once, a view that opens readable on the
    // first mission, and pictures of a bounded size.
    void twentyThousandMissions()
    {
        MissionGraph graph;
        for (int n = 0; n < 20000; ++n) {
            MissionGraph::Node node;
            node.name = QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            node.type = 1 + n % 12;
            node.first = n == 0;
            graph.nodes.append(node);
            for (int which = 1; which <= 3; ++which) {
                MissionGraph::Arrow arrow;
                arrow.from = n;
                // Spreads the targets over the whole graph in a way that is the same on each run:
                // mission 0 has its first link to 104729 % 20000 = 4729, and mission 1 its second
                // to 217377 % 20000 = 17377.
                arrow.to = int((n * 7919LL + which * 104729LL) % 20000);
                arrow.which = which;
                graph.arrows.append(arrow);
            }
        }
        // The boxes need their sizes before they can be placed, so this comes before the layout.
        MissionGraphScene::sizeNodes(graph);
        // The graph is too large for Graphviz and is placed in rows instead, which the outcome
        // tells the caller.
        QCOMPARE(layOutMissionGraph(graph), LayoutOutcome::TooLarge);
        MissionGraphView view;
        view.resize(900, 600);
        view.show();
        view.drawGraph(graph);
        QCOMPARE(view.selectedMission(), QStringLiteral("M00"));
        QVERIFY(view.zoom() >= view.readableZoom() - 1e-9);
        QVERIFY(view.overview()->isVisible());
        QVERIFY(!view.viewport()->grab().isNull());
        const QByteArray svg = view.graphScene()->svg("Wielka");
        // The graph has 20,000 nodes and 60,000 arrows, so the limit of 400 bytes for each comes
        // to 32,000,000 bytes.
        QVERIFY2(svg.size() < 400 * (graph.nodes.size() + graph.arrows.size()), qPrintable(QString::number(svg.size())));
        const QImage image = view.graphScene()->image();
        // The picture may have at most 3 million pixels, however large the scene is. The product
        // is taken as a double so that a picture far too large would not overflow an int and pass.
        QVERIFY(double(image.width()) * image.height() <= 3e6);
    }
};

// Makes the main function, with the application object that windows need, and runs the tests. The
// class is declared in a source file, so the code that moc generates for it has to be included
// here.
QTEST_MAIN(TestCampaignView)
#include "test_campaignview.moc"
