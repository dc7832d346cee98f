/*
 * Checks that Ctrl+S in a code editor does what the save button does, in the main window and in
 * the separate window for Missions.lua. Before each test or data row init() writes a small
 * campaign to disk. A test then opens it, gives the editor focus, types one letter and presses the
 * shortcut. The outcome is read from the bytes on disk, the editor's text and modified flag, and
 * the messages that ScriptedPrompts recorded.
 */
#include "app/apptexts.h"
#include "app/codeeditor.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "common/textfile.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QTemporaryDir>
#include <QtTest>

class TestEditingTools : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_game;
    QString briefingRoom() const { return m_game + "Data/Campaigns/Alpha/BriefingRoom/"; }

    // Key events need an active window with the editor focused. A failed QVERIFY returns from this
    // helper alone, so the calling test still runs on.
    static void activate(QWidget &window, QWidget *focus)
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The time in the name keeps rows apart: m_dir outlives them all, and a failing-write row
        // leaves a folder in place of its script.
        m_game = m_dir.path() + "/game" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "/";
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- zero\r\n");
        writeRaw(briefingRoom() + "M01/Mission.lua", "-- one\r\n");
        writeRaw(briefingRoom() + "Missions.lua", "-- all\r\n");
    }

    void ctrlSSavesAsTheSaveButton_data()
    {
        QTest::addColumn<bool>("missionsEditor");
        QTest::addColumn<bool>("writable");
        QTest::newRow("main window") << false << true;
        QTest::newRow("main window, write fails") << false << false;
        QTest::newRow("Missions.lua") << true << true;
        QTest::newRow("Missions.lua, write fails") << true << false;
    }

    void ctrlSSavesAsTheSaveButton()
    {
        QFETCH(bool, missionsEditor);
        QFETCH(bool, writable);
        // Declared before the form, so it is registered while the form is built and still there
        // when the form is destroyed.
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        const QString path = missionsEditor ? briefingRoom() + "Missions.lua" : briefingRoom() + "M00/Mission.lua";
        // Declared after the form, so this window goes first and its pointer to the form stays
        // valid.
        std::unique_ptr<TForm3> missions;
        CodeEditor *editor = form.SynEdit1;
        QWidget *window = &form;
        if (missionsEditor) {
            missions = std::make_unique<TForm3>(path, &form);
            editor = missions->SynEdit1;
            window = missions.get();
        }
        activate(*window, editor);
        // A folder where the file should be makes every write fail, also for root.
        if (!writable) {
            // Done after the editor has loaded the file; otherwise there would be no text to
            // compare below.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        }
        editor->setCursorPosition(0, 0);
        QTest::keyClicks(editor, "x");
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompts.errors.size(), writable ? 0 : 1);
        if (writable) {
            QCOMPARE(readFileBytes(path), QByteArray(missionsEditor ? "x-- all\r\n" : "x-- zero\r\n"));
            QVERIFY(!editor->modifiedFlag());
        } else {
            QVERIFY(QFileInfo(path).isDir());
        }
        // A failed save must leave the typed text in the editor, or the user's work would be lost.
        QCOMPARE(editor->textBytes(), QByteArray(missionsEditor ? "x-- all\r\n" : "x-- zero\r\n"));
        QVERIFY(prompts.shown.isEmpty());
    }

    void ctrlSDoesNothingWhileTheSaveButtonIsOff()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        activate(form, form.SynEdit1);
        form.SynEdit1->setCursorPosition(0, 0);
        QTest::keyClicks(form.SynEdit1, "x");
        // Switched off after typing, so there is an unsaved change that the shortcut could have
        // written.
        form.ToolButton12->setEnabled(false);
        QTest::keyClick(form.SynEdit1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readFileBytes(briefingRoom() + "M00/Mission.lua"), QByteArray("-- zero\r\n"));
        QVERIFY(form.SynEdit1->modifiedFlag());
    }
};

QTEST_MAIN(TestEditingTools)
#include "test_editingtools.moc"
