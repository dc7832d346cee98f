/*
 * Drives the main window's commands that add, rename, delete and explore mission folders, and the
 * editor windows for Missions.lua and Description.txt, against a real folder tree in a temporary
 * directory. Each test opens campaign C, queues handlers for the dialogs and answers for the
 * questions, calls the command, and then compares the disk, the mission list and the editor.
 * Handlers run while the command is still in progress, so they have to be queued first and in the
 * order the dialogs open. The tests also pin what must not happen: no folder, no wizard and no
 * lost edits after a refusal.
 */
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "app/missionseditor.h"
#include "campaigns/chooser.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "wizard/wizarddialog.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this by its name, given as a string, so it must remain a slot that
    // takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

class TestFolderCommands : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole run; tests are kept apart by the numbered game folders that
    // init() makes inside it.
    QTemporaryDir m_dir;
    QString m_game;
    // Raised before use, so the first game folder is game1. Data rows count too: the six rows of
    // addsMissions take game1 to game6.
    int m_run = 0;

    QString briefingRoom() const { return m_game + "Data/Campaigns/C/BriefingRoom/"; }

    // Makes a handler that fills in the number dialog and accepts it. The cast is unchecked, so
    // the handler must be queued at the place where a TForm5 is the next dialog to open.
    static std::function<int(QDialog &)> addNumber(int n)
    {
        return [n](QDialog &dialog) {
            auto &d = static_cast<TForm5 &>(dialog);
            d.SpinEdit1->setValue(n);
            d.BitBtn1->click();
            return d.result();
        };
    }

    // A null name accepts the text already in the field, while an empty but non-null one would
    // replace it. If prefilled is given, it receives the field's text before any change, and it
    // must outlive the dialog because the handler copies just the pointer.
    static std::function<int(QDialog &)> renameTo(const QString &name, QString *prefilled = nullptr)
    {
        return [=](QDialog &dialog) {
            auto &d = static_cast<TFormNowyKatalog &>(dialog);
            if (prefilled)
                *prefilled = d.Edit1->text();
            if (!name.isNull())
                d.Edit1->setText(name);
            d.BitBtn1->click();
            return d.result();
        };
    }

private slots:
    void init()
    {
        m_game = m_dir.path() + QString("/game%1/").arg(++m_run);
        // The starting list is M00, M02 and M05.old at rows 0 to 2. The folder .hidden must not
        // show up in it.
        for (const char *m : {"M00", "M02", "M05.old", ".hidden"})
            QVERIFY(QDir().mkpath(briefingRoom() + m));
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- zero\r\n");
        writeRaw(briefingRoom() + "M02/Mission.lua", "-- two\r\n");
        // The desktop trash lies under this folder, so deleted missions land in the temporary
        // directory and not in the trash of whoever runs the tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/share"));
    }

    void addsMissions_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("row");
        // An empty folder name marks the row in which the command must refuse.
        QTest::newRow("0 exists already") << 0 << "" << -1;
        QTest::newRow("1") << 1 << "M01" << 1;
        // Numbers are padded to two digits, and the row is the place in the sorted list. M05 goes
        // before M05.old, which does not count as number 5 being taken; M10, M123 and M254 go
        // after it, at row 3.
        QTest::newRow("5") << 5 << "M05" << 2;
        QTest::newRow("10") << 10 << "M10" << 3;
        QTest::newRow("123") << 123 << "M123" << 3;
        QTest::newRow("254") << 254 << "M254" << 3;
    }

    void addsMissions()
    {
        QFETCH(int, number);
        QFETCH(QString, folder);
        QFETCH(int, row);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString wizardCaption;
        prompts.dialogs.enqueue(addNumber(number));
        // The wizard opens after the folder is made, so its handler comes second. It notes the
        // title and cancels.
        prompts.dialogs.enqueue([&](QDialog &d) {
            wizardCaption = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.ToolButton6Click();
        if (folder.isEmpty()) {
            QCOMPARE(prompts.shown, QStringList({AppTexts::MissionExists}));
            QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M02", "M05.old"}));
            // No title was noted, so the wizard did not open and its handler is still in the
            // queue.
            QVERIFY(wizardCaption.isEmpty());
            return;
        }
        QVERIFY(QFileInfo(briefingRoom() + folder).isDir());
        // The cancelled wizard wrote no script: the folder stays empty, and so does the editor.
        QCOMPARE(QDir(briefingRoom() + folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QCOMPARE(form.ListBox1->currentRow(), row);
        QCOMPARE(form.SelectedMission(), folder);
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray());
        QCOMPARE(form.MissionDir, briefingRoom() + folder + "/");
        QCOMPARE(wizardCaption, "Kreator Zadania dla \"" + folder + "\"");
    }

    void newMissionDialogShowsWholeWords()
    {
        TForm5 dialog;
        QCOMPARE(dialog.Label2->text(),
                 QString("Dodaj nową misję, a następnie w nowym oknie \nutwórz dla niej zadanie."));
        // The label's text is measured with its own font, line by line. Lines are trimmed because
        // the first ends in a space before the break, which needs no room.
        const QFontMetrics metrics(dialog.Label2->font());
        for (const QString &line : dialog.Label2->text().split('\n'))
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= dialog.Label2->contentsRect().width(), qPrintable(line));
        QVERIFY(dialog.Label2->geometry().right() < dialog.width());
    }

    void addTakesTheLastNumberForOneTypedPastIt()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Typed as keys, since setValue would limit the number by itself and would not exercise
        // the text field. Selecting all first makes the digits replace the old value.
        prompts.dialogs.enqueue([](QDialog &dialog) {
            auto &d = static_cast<TForm5 &>(dialog);
            d.SpinEdit1->selectAll();
            QTest::keyClicks(d.SpinEdit1, "300");
            d.BitBtn1->click();
            return d.result();
        });
        form.ToolButton6Click();
        QVERIFY(QFileInfo(briefingRoom() + "M254").isDir());
        QCOMPARE(form.SelectedMission(), QString("M254"));
    }

    void addRefusals()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");

        // Names compare without regard to case, also here where the file system tells case apart.
        QVERIFY(QDir().mkpath(briefingRoom() + "m07"));
        // m07 was made after the campaign was opened, so the refusal cannot rest on the list as it
        // was first loaded.
        prompts.dialogs.enqueue(addNumber(7));
        form.ToolButton6Click();
        QCOMPARE(prompts.shown, QStringList({AppTexts::MissionExists}));
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M07"));

        QTest::keyClicks(form.SynEdit1, "x");
        // Unsaved text refuses the command before the number dialog appears; no handler is queued
        // for one.
        form.ToolButton6Click();
        QCOMPARE(prompts.shown.last(), AppTexts::AddRefused);
        QVERIFY(prompts.dialogs.isEmpty());

        // A file where the new folder must go: no folder, no wizard, and the list stays on
        // the mission in the editor, so its edits can still be saved.
        form.SynEdit1->setModifiedFlag(false);
        writeRaw(briefingRoom() + "M03", "a file");
        prompts.dialogs.enqueue(addNumber(3));
        bool wizardOpened = false;
        // Queued just to notice a wizard that should not open.
        prompts.dialogs.enqueue([&](QDialog &) {
            wizardOpened = true;
            return int(QDialog::Rejected);
        });
        form.ToolButton6Click();
        QVERIFY(QFileInfo(briefingRoom() + "M03").isFile());
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QVERIFY(!wizardOpened);
        // The wizard's handler was not used up. Left in the queue, it would answer the next dialog
        // in place of the one queued below.
        prompts.dialogs.clear();

        prompts.dialogs.enqueue([](QDialog &) { return int(QDialog::Rejected); });
        form.ToolButton6Click();
        // The four are M00, M02, M05.old and m07. M03 is a file, and .hidden is left out because
        // the filter does not ask for hidden entries.
        QCOMPARE(QDir(briefingRoom()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);
    }

    void addCreatesMissingBriefingRoom()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Removed while the campaign is open, together with its missions. The command must make
        // the whole path again, and the list must be read anew from disk, leaving M03 alone in it.
        QVERIFY(QDir(briefingRoom()).removeRecursively());
        prompts.dialogs.enqueue(addNumber(3));
        prompts.dialogs.enqueue([](QDialog &) { return int(QDialog::Rejected); });
        form.ToolButton6Click();
        QVERIFY(QFileInfo(briefingRoom() + "M03").isDir());
        QCOMPARE(entries(form.ListBox1), QStringList({"M03"}));
    }

    void addThenWizardWritesTheScript()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        prompts.dialogs.enqueue(addNumber(1));
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            w.ComboBox1->setCurrentIndex(1);
            // The handler is called directly, so the test does not depend on which signal of the
            // box leads to it.
            w.ComboBox1Change();
            w.BitBtn1->click();
            return w.result();
        });
        form.ToolButton6Click();
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(readFileBytes(briefingRoom() + "M01/Mission.lua").contains("NewMission.Typ = 1\r\n"));
        // The editor must show what the wizard has just written to disk.
        QVERIFY(form.SynEdit1->textBytes().contains("NewMission.Typ = 1\r\n"));
    }

    void renames()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString prefilled;

        // Row 2 is M05.old. The dialog offers its name without the extension, so accepting "M05"
        // drops the ".old".
        form.SelectMission(2);
        prompts.dialogs.enqueue(renameTo("M05", &prefilled));
        form.MenuItem2Click();
        QCOMPARE(prefilled, QString("M05"));
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M02", "M05"}));
        // A successful rename moves the selection back to the first mission, which is why each
        // step below selects its row again.
        QCOMPARE(form.SelectedMission(), QString("M00"));

        // An unchanged name of a folder without extension is refused.
        form.SelectMission(1);
        // The null name accepts the offered "M02", the folder's present name, which counts as
        // taken.
        prompts.dialogs.enqueue(renameTo(QString(), &prefilled));
        form.MenuItem2Click();
        QCOMPARE(prefilled, QString("M02"));
        QCOMPARE(prompts.shown, QStringList({AppTexts::FolderExists}));

        form.SelectMission(1);
        prompts.dialogs.enqueue(renameTo("M09"));
        form.MenuItem2Click();
        // M02 became M09 and the list was sorted again, so M09 is now at row 2 and M05 at row 1.
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- zero\r\n"));
        QCOMPARE(readFileBytes(briefingRoom() + "M09/Mission.lua"), QByteArray("-- two\r\n"));

        // A name that differs only in case from a mission's is taken; the mission's own included.
        for (const char *taken : {"m05", "m09"}) {
            form.SelectMission(2);
            prompts.dialogs.enqueue(renameTo(QString::fromLatin1(taken)));
            form.MenuItem2Click();
            QCOMPARE(prompts.shown.last(), AppTexts::FolderExists);
            QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        }
        // Emptied so that the check after the loop can show that the names below are turned down
        // without a message.
        prompts.shown.clear();

        // A name with a separator, "..", or one that would hide the mission moves nothing.
        for (const char *bad : {"../M09", "..\\x", "..", ".", ".M09", ".hidden"}) {
            form.SelectMission(2);
            prompts.dialogs.enqueue(renameTo(QString::fromLatin1(bad)));
            form.MenuItem2Click();
            QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        }
        QVERIFY(QFileInfo(briefingRoom() + "M09/Mission.lua").isFile());
        // "../M09" would have put the mission beside BriefingRoom, so the campaign folder must
        // still hold nothing else.
        QCOMPARE(QDir(m_game + "Data/Campaigns/C").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"BriefingRoom"}));
        QVERIFY(prompts.shown.isEmpty());

        // A folder that another program has removed is not renamed, and the list is not refreshed.
        QVERIFY(QDir(briefingRoom() + "M05").removeRecursively());
        form.SelectMission(1);
        prompts.dialogs.enqueue(renameTo("M07"));
        form.MenuItem2Click();
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        // After this failed rename the selection stays on M05, unlike after a successful one, and
        // M05 stays listed although its folder is gone.
        QCOMPARE(form.SelectedMission(), QString("M05"));
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M07"));

        QTest::keyClicks(form.SynEdit1, "x");
        form.MenuItem2Click();
        QCOMPARE(prompts.shown.last(), AppTexts::RenameRefused);
    }

    void renamePrefillOfAHiddenName()
    {
        QVERIFY(QDir().mkpath(briefingRoom() + "Extra"));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // A hidden folder is never listed; put one in the list to see the pre-filled text.
        form.ListBox1->addItem(".hidden");
        // The added item is the last one, hence count minus one.
        form.SelectMission(form.ListBox1->count() - 1);
        QString prefilled, caption;
        prompts.dialogs.enqueue([&](QDialog &d) {
            prefilled = static_cast<TFormNowyKatalog &>(d).Edit1->text();
            caption = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.MenuItem2Click();
        // Cutting this name at its dot would leave nothing, so the whole name is offered.
        QCOMPARE(prefilled, QString(".hidden"));
        QCOMPARE(caption, QString("Zmień nazwę katalogu"));
    }

    void missionsLuaEditor()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Unsaved text in the main editor must neither block the Missions.lua window nor be
        // changed by it; the end of the test compares it again.
        QTest::keyClicks(form.SynEdit1, "main edit ");
        const QString path = briefingRoom() + "Missions.lua";

        // No file: empty editor; leaving with edits and answering No writes nothing.
        bool empty = false;
        QString caption;
        // -1 means the handler did not run, which differs from a window that ran and did not
        // close.
        int closedAfterCancel = -1, closedAfterNo = -1;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            int closed = 0;
            // Counts real closings: 0 after Cancel, 1 after No.
            connect(&e, &QDialog::rejected, [&closed] { ++closed; });
            empty = e.SynEdit1->textBytes().isEmpty();
            caption = e.windowTitle();
            QTest::keyClicks(e.SynEdit1, "lost");
            prompts.answers.enqueue(Prompts::Answer::Cancel);
            e.ToolButton4->click();
            closedAfterCancel = closed;
            prompts.answers.enqueue(Prompts::Answer::No);
            e.ToolButton4->click();
            closedAfterNo = closed;
            return e.result();
        });
        form.ToolButton13Click();
        QVERIFY(empty);
        QCOMPARE(caption, QString("Edytor"));
        QCOMPARE(closedAfterCancel, 0);
        QCOMPARE(closedAfterNo, 1);
        QCOMPARE(prompts.shown, QStringList({AppTexts::FileSaveQuestion.arg("Missions.lua"), AppTexts::FileSaveQuestion.arg("Missions.lua")}));
        QVERIFY(!QFileInfo::exists(path));

        // Save creates the file; the bytes are kept and line ends become CR LF.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            // Two lines, the last without an end. The saved form is "a", CR LF, "b", CR LF, so the
            // missing last line end is added as well.
            e.SynEdit1->loadBytes("a\nb");
            e.ToolButton2->click();
            e.ToolButton4->click();
            return e.result();
        });
        form.ToolButton13Click();
        QCOMPARE(readFileBytes(path), QByteArray("a\r\nb\r\n"));

        // Yes saves on the way out.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            QTest::keyClicks(e.SynEdit1, "z");
            prompts.answers.enqueue(Prompts::Answer::Yes);
            // Leaving by reject() and not by the button must ask the same question, and Yes must
            // save before the window closes.
            e.reject();
            return e.result();
        });
        form.ToolButton13Click();
        QCOMPARE(readFileBytes(path), QByteArray("za\r\nb\r\n"));

        // The main editor's unsaved text is untouched throughout.
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("main edit -- zero\r\n"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QVERIFY(prompts.errors.isEmpty());
    }

    void missionsLuaChangedOrNotAFile()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        const QString path = briefingRoom() + "Missions.lua";
        writeRaw(path, "-- index\r\n");
        const QString question = AppTexts::ChangedOutsideQuestion.arg("Missions.lua");

        // Changed by another program while open: No writes nothing and keeps the edits.
        bool keptEdits = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            QTest::keyClicks(e.SynEdit1, "mine ");
            // Another program's write is imitated while the window is open, after the editor has
            // loaded "-- index".
            writeRaw(path, "-- other program\r\n");
            prompts.answers.enqueue(Prompts::Answer::No);
            e.ToolButton2->click();
            keptEdits = e.SynEdit1->modifiedFlag();
            // Yes saves the editor's text over the other program's, so the file ends as "mine --
            // index" with nothing of "-- other program" left.
            prompts.answers.enqueue(Prompts::Answer::Yes);
            e.ToolButton2->click();
            return int(QDialog::Rejected);
        });
        form.ToolButton13Click();
        QVERIFY(keptEdits);
        QCOMPARE(prompts.shown, QStringList({question, question}));
        QCOMPARE(readFileBytes(path), QByteArray("mine -- index\r\n"));

        // A folder in its place is reported and no editor opens.
        QVERIFY(QFile::remove(path));
        // mkpath turns the same path into a folder, which is why the file had to be removed first.
        QVERIFY(QDir().mkpath(path));
        form.ToolButton13Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains("nie jest zwykły plik"));
        // No handler was queued for this call, as no window is expected to open.
        QVERIFY(prompts.dialogs.isEmpty());
    }

    void descriptionAndSettings()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString caption;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            caption = e.windowTitle();
            QTest::keyClicks(e.SynEdit1, "Opis");
            prompts.answers.enqueue(Prompts::Answer::Yes);
            e.ToolButton4->click();
            return e.result();
        });
        form.ToolButton18->click();
        QCOMPARE(caption, QString("Edytor - Description.txt"));
        QCOMPARE(prompts.shown, QStringList({"Nie zapisano zmian w pliku Description.txt? Zapisać zmiany ?"}));
        // The file did not exist before. It is made in the campaign's own folder, not in
        // BriefingRoom, and gets a closing CR LF that was not typed.
        QCOMPARE(readFileBytes(m_game + "Data/Campaigns/C/Description.txt"), QByteArray("Opis\r\n"));

        form.ToolButton9->click();
        QVERIFY(prompts.shown.last().startsWith("Program nie ma ustawień"));
        // The message names the game folder with the platform's own separators, so the expected
        // path is converted too.
        QVERIFY(prompts.shown.last().contains(QDir::toNativeSeparators(m_game)));
    }

    void deletesToTrash()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        // After No the folder must still be in place; the same command is then repeated with Yes.
        prompts.answers.enqueue(Prompts::Answer::No);
        form.ToolButton8Click();
        QCOMPARE(prompts.shown,
                 QStringList({"Usunąć misję \"M02\"? Katalog misji zostanie przeniesiony do kosza."}));
        QVERIFY(QFileInfo(briefingRoom() + "M02/Mission.lua").isFile());

        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.ToolButton8Click();
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M02"));
        // In the user's trash (here a data folder that did not exist yet), nowhere else.
        QVERIFY(QFileInfo(m_dir.path() + "/share/Trash/files/M02/Mission.lua").isFile());
        // A relative path, so this checks that nothing was put into the working directory.
        QVERIFY(!QFileInfo::exists("files"));
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05.old"}));
        QCOMPARE(form.SelectedMission(), QString("M00"));

        QTest::keyClicks(form.SynEdit1, "x");
        // Unsaved text refuses the deletion, and M00 must still exist.
        form.ToolButton8Click();
        QCOMPARE(prompts.shown.last(), AppTexts::DeleteRefused);
        QVERIFY(QFileInfo::exists(briefingRoom() + "M00"));
    }

    void exploresTheMissionFolder()
    {
        ScriptedPrompts prompts;
        UrlCatcher catcher;
        // While set, this sends file URLs to the catcher, so no file manager opens.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.MenuItem1->trigger();
        // The handler is global and points at a local object, so it must be removed before the
        // catcher goes out of scope.
        QDesktopServices::unsetUrlHandler("file");
        // One URL, for the selected row 1, and without a slash at the end.
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl::fromLocalFile(briefingRoom() + "M02")}));
    }
};

// Supplies main() with a QApplication, which the windows need. The moc include below is required
// because both classes with Q_OBJECT are declared in a .cpp file.
QTEST_MAIN(TestFolderCommands)
#include "test_foldercommands.moc"
