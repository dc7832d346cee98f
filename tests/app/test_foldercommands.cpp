/*
 * Checks the main window's commands that add, rename, delete and open mission folders, edit
 * Missions.lua and Description.txt, and bring versions back from the file history. A typical test
 * opens TForm1 on the game folder built by init(), queues handlers for the dialogs and answers for
 * the questions in ScriptedPrompts, and then calls the command. The queues must be filled first,
 * because the dialogs run inside that call and take the handlers in order. Afterwards the test
 * compares the folders on disk, the mission list, the recorded questions and errors, and the kept
 * versions.
 */
#include "app/apptexts.h"
#include "app/historywindow.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "app/missionseditor.h"
#include "campaigns/chooser.h"
#include "common/filehistory.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "wizard/wizarddialog.h"
#include "platform.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QDesktopServices>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The rows of a history window: file (in the campaign's window), date, time, size, cause.
QStringList historyRows(QDialog &dialog)
{
    // A cast to a reference throws when the dialog is of another type, so a wrong window ends the
    // test here and is not read as a history.
    auto &window = dynamic_cast<HistoryWindow &>(dialog);
    QStringList rows;
    for (int i = 0; i < window.ListView1->topLevelItemCount(); ++i) {
        QStringList texts;
        for (int c = 0; c < window.ListView1->columnCount(); ++c)
            texts << window.ListView1->topLevelItem(i)->text(c);
        rows << texts.join('|');
    }
    return rows;
}

// The contents of the versions kept for one file, newest first, as renameCarriesTheHistory relies
// on.
QList<QByteArray> versionBytes(const QString &game, const QString &path)
{
    QList<QByteArray> all;
    for (const FileVersion &version : fileHistory().versions(game, path))
        all << FileHistory::read(version);
    return all;
}

// The reasons for which the versions were kept, in the same order as versionBytes gives their
// contents.
QList<VersionCause> versionCauses(const QString &game, const QString &path)
{
    QList<VersionCause> causes;
    for (const FileVersion &version : fileHistory().versions(game, path))
        causes << version.cause;
    return causes;
}

// A script whose LoadMission sets these lines (each ends with the given line end).
QByteArray linkingScript(const QList<QByteArray> &lines, const QByteArray &end)
{
    // The opening comment names M02 outside LoadMission. It looks like the note that a changed
    // link carries, and the relinking must leave it alone.
    QByteArray script = "-- skok do misji \"BriefingRoom\\M02\" w komentarzu" + end + "function LoadMission(id)" + end
        + "\tNewMission = {}" + end;
    for (const QByteArray &line : lines)
        script += line + end;
    return script + "\tAIM_AddMission(NewMission)" + end + "end" + end;
}

} // namespace

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Grows with each call of open(), so a test can also see that nothing more than it expected
    // was opened.
    QList<QUrl> opened;

public slots:
    // Has to be a slot taking a QUrl, because QDesktopServices calls it by its name.
    void open(const QUrl &url) { opened << url; }
};

// One temporary folder serves the whole run, and each test or data row gets a game folder of its
// own inside it.
class TestFolderCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_game;
    // Numbers the game folders: game1, game2 and so on. File histories are asked for by game
    // folder, so versions kept in one test do not turn up in another.
    int m_run = 0;

    QString briefingRoom() const { return m_game + "Data/Campaigns/C/BriefingRoom/"; }

    // Makes a handler that enters a number in the new-mission dialog and confirms it. The number
    // is captured by value because the handler runs only later, inside the command.
    static std::function<int(QDialog &)> addNumber(int n)
    {
        return [n](QDialog &dialog) {
            // An unchecked cast: the handler must stand in the queue at the place where this very
            // dialog opens.
            auto &d = static_cast<TForm5 &>(dialog);
            d.SpinEdit1->setValue(n);
            d.BitBtn1->click();
            return d.result();
        };
    }

    // Makes a handler that confirms the rename dialog with the given name. A null name leaves the
    // pre-filled text as it is. The string behind prefilled must still exist when the handler
    // runs.
    static std::function<int(QDialog &)> renameTo(const QString &name, QString *prefilled = nullptr)
    {
        return [=](QDialog &dialog) {
            auto &d = static_cast<TFormNowyKatalog &>(dialog);
            // Read before the new name overwrites it.
            if (prefilled)
                *prefilled = d.Edit1->text();
            // Null and empty differ here: an empty but not null string would clear the field.
            if (!name.isNull())
                d.Edit1->setText(name);
            d.BitBtn1->click();
            return d.result();
        };
    }

private slots:
    // Runs before each test and data row. It leaves missions M00 and M02 with a script, M05.old
    // without one, and a hidden folder that must not be listed.
    void init()
    {
        m_game = m_dir.path() + QString("/game%1/").arg(++m_run);
        for (const char *m : {"M00", "M02", "M05.old"})
            QVERIFY(QDir().mkpath(briefingRoom() + m));
        // A dot at the start hides a folder on Unix but not on Windows, so a helper makes it.
        QVERIFY(makeHiddenFolder(briefingRoom() + ".hidden"));
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- zero\r\n");
        writeRaw(briefingRoom() + "M02/Mission.lua", "-- two\r\n");
        // Points the user's data folder into the temporary one, so that deleted missions land
        // there and not in the real trash of whoever runs the tests.
        qputenv(DataHomeVariable, QFile::encodeName(m_dir.path() + "/share"));
    }

    void addsMissions_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("row");
        // An empty folder name marks the refused case; the row number is then not looked at.
        QTest::newRow("0 exists already") << 0 << "" << -1;
        QTest::newRow("1") << 1 << "M01" << 1;
        // The row is the place in the sorted list. M05 comes before M05.old and so gets row 2,
        // while M10 and the longer numbers come after it and get row 3. Numbers are padded to two
        // digits, so 1 becomes M01.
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
        // The wizard opens right after the new folder is made. This handler notes its title and
        // cancels, so the folder must stay empty.
        prompts.dialogs.enqueue([&](QDialog &d) {
            wizardCaption = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.ToolButton6Click();
        if (folder.isEmpty()) {
            QCOMPARE(prompts.shown, QStringList({AppTexts::MissionExists}));
            QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M02", "M05.old"}));
            // The title is still empty, so the wizard did not open for a number that is taken.
            QVERIFY(wizardCaption.isEmpty());
            return;
        }
        QVERIFY(QFileInfo(briefingRoom() + folder).isDir());
        QCOMPARE(QDir(briefingRoom() + folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QCOMPARE(form.ListBox1->currentRow(), row);
        QCOMPARE(form.SelectedMission(), folder);
        // The new mission is selected and has no script yet, so the text of M00 must be gone from
        // the editor.
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray());
        QCOMPARE(form.MissionDir, briefingRoom() + folder + "/");
        QCOMPARE(wizardCaption, "Kreator Zadania dla \"" + folder + "\"");
    }

    void newMissionDialogShowsWholeWords()
    {
        TForm5 dialog;
        QCOMPARE(dialog.Label2->text(),
                 QString("Dodaj nową misję, a następnie w nowym oknie \nutwórz dla niej zadanie."));
        const QFontMetrics metrics(dialog.Label2->font());
        // The label's text has its line break built in. Each part is measured by itself, since a
        // part wider than the label would be cut or wrapped again.
        for (const QString &line : dialog.Label2->text().split('\n'))
            QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= dialog.Label2->contentsRect().width(), qPrintable(line));
        QVERIFY(dialog.Label2->geometry().right() < dialog.width());
    }

    void addTakesTheLastNumberForOneTypedPastIt()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        prompts.dialogs.enqueue([](QDialog &dialog) {
            auto &d = static_cast<TForm5 &>(dialog);
            d.SpinEdit1->selectAll();
            // Typed as keys because setValue would bound the number itself and pass by the
            // handling of typed text. The 300 must end up as 254, the highest number the dialog
            // takes.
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
        prompts.dialogs.enqueue(addNumber(7));
        form.ToolButton6Click();
        QCOMPARE(prompts.shown, QStringList({AppTexts::MissionExists}));
        // Listed, not looked up: where the file system ignores case, "M07" names "m07".
        QVERIFY(!QDir(briefingRoom()).entryList(QDir::Dirs).contains("M07"));

        QTest::keyClicks(form.SynEdit1, "x");
        // With unsaved text in the editor the command ends in its message before the number dialog
        // opens, so no handler is queued for it.
        form.ToolButton6Click();
        QCOMPARE(prompts.shown.last(), AppTexts::AddRefused);
        QVERIFY(prompts.dialogs.isEmpty());

        // A file where the new folder must go: no folder, no wizard, and the list stays on
        // the mission in the editor, so its edits can still be saved.
        form.SynEdit1->setModifiedFlag(false);
        // A plain file named M03 blocks the folder of that name, so making the folder fails
        // although no mission is called so.
        writeRaw(briefingRoom() + "M03", "a file");
        prompts.dialogs.enqueue(addNumber(3));
        bool wizardOpened = false;
        prompts.dialogs.enqueue([&](QDialog &) {
            wizardOpened = true;
            return int(QDialog::Rejected);
        });
        form.ToolButton6Click();
        QVERIFY(QFileInfo(briefingRoom() + "M03").isFile());
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QVERIFY(!wizardOpened);
        // The number dialog took its handler but the wizard's is still waiting. Left in the queue,
        // it would be used up by the next command's first dialog.
        prompts.dialogs.clear();

        prompts.dialogs.enqueue([](QDialog &) { return int(QDialog::Rejected); });
        form.ToolButton6Click();
        // A cancelled dialog adds nothing: the four folders are M00, M02, M05.old and m07. The
        // hidden one is not counted without QDir::Hidden, and M03 is a file.
        QCOMPARE(QDir(briefingRoom()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);
    }

    void addCreatesMissingBriefingRoom()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Removed behind the open window's back, so the command must make the whole path again.
        // M03 is then the only mission, as the others went with the folder.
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
            // Called directly so that the dialog takes over the new index before the button is
            // clicked.
            w.ComboBox1Change();
            w.BitBtn1->click();
            return w.result();
        });
        form.ToolButton6Click();
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(readFileBytes(briefingRoom() + "M01/Mission.lua").contains("NewMission.Typ = 1\r\n"));
        // Checked besides the file: the editor must show the script that the wizard has just
        // written.
        QVERIFY(form.SynEdit1->textBytes().contains("NewMission.Typ = 1\r\n"));
    }

    void renames()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString prefilled;

        form.SelectMission(2);
        prompts.dialogs.enqueue(renameTo("M05", &prefilled));
        form.MenuItem2Click();
        // The field offers "M05" for the folder M05.old: the part from the dot on is left out, so
        // confirming it unchanged already renames.
        QCOMPARE(prefilled, QString("M05"));
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M02", "M05"}));
        // After a rename the list is read again and the first mission is selected, whichever one
        // was renamed. That is why the steps below select their row anew.
        QCOMPARE(form.SelectedMission(), QString("M00"));

        // An unchanged name of a folder without extension is refused.
        form.SelectMission(1);
        // M02 has no extension to drop, so the field offers the folder's own name, and that one
        // exists.
        prompts.dialogs.enqueue(renameTo(QString(), &prefilled));
        form.MenuItem2Click();
        QCOMPARE(prefilled, QString("M02"));
        QCOMPARE(prompts.shown, QStringList({AppTexts::FolderExists}));

        form.SelectMission(1);
        prompts.dialogs.enqueue(renameTo("M09"));
        form.MenuItem2Click();
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- zero\r\n"));
        // The script must have moved along with its folder.
        QCOMPARE(readFileBytes(briefingRoom() + "M09/Mission.lua"), QByteArray("-- two\r\n"));

        // A name that differs only in case from a mission's is taken; the mission's own included.
        for (const char *taken : {"m05", "m09"}) {
            // Row 2 is M09. The name "m05" clashes with another mission, "m09" with the folder's
            // own name in other letters.
            form.SelectMission(2);
            prompts.dialogs.enqueue(renameTo(QString::fromLatin1(taken)));
            form.MenuItem2Click();
            QCOMPARE(prompts.shown.last(), AppTexts::FolderExists);
            QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        }
        prompts.shown.clear();

        // A name with a separator, "..", or one that would hide the mission moves nothing.
        for (const char *bad : {"../M09", "..\\x", "..", ".", ".M09", ".hidden"}) {
            // Selected anew for each name, so that each try starts from M09. The backslash counts
            // as a separator on each platform, not on Windows alone.
            form.SelectMission(2);
            prompts.dialogs.enqueue(renameTo(QString::fromLatin1(bad)));
            form.MenuItem2Click();
            QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        }
        QVERIFY(QFileInfo(briefingRoom() + "M09/Mission.lua").isFile());
        // The name "../M09" would have moved the folder up beside BriefingRoom, so that level is
        // looked at as well.
        QCOMPARE(QDir(m_game + "Data/Campaigns/C").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"BriefingRoom"}));
        QVERIFY(prompts.shown.isEmpty());

        // A folder that another program has removed is not renamed, and the list is not refreshed.
        QVERIFY(QDir(briefingRoom() + "M05").removeRecursively());
        // Row 1 is still M05 in the list, although its folder is gone.
        form.SelectMission(1);
        prompts.dialogs.enqueue(renameTo("M07"));
        form.MenuItem2Click();
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05", "M09"}));
        QCOMPARE(form.SelectedMission(), QString("M05"));
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M07"));

        // Typing makes the text modified, and the command then refuses without opening its dialog.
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
        form.SelectMission(form.ListBox1->count() - 1);
        QString prefilled, caption;
        // Notes what the dialog shows and cancels, so no folder is renamed.
        prompts.dialogs.enqueue([&](QDialog &d) {
            prefilled = static_cast<TFormNowyKatalog &>(d).Edit1->text();
            caption = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.MenuItem2Click();
        // The only dot is the first character. Cutting the name there, as for M05.old, would leave
        // an empty field, so the whole name must be offered.
        QCOMPARE(prefilled, QString(".hidden"));
        QCOMPARE(caption, QString("Zmień nazwę katalogu"));
    }

    void renameFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("newName");
        QTest::newRow("a file of the new name") << "file" << "M07";
        // 301 characters, more than the 255 that common file systems allow for one name.
        QTest::newRow("a name too long") << "long" << "M" + QString(300, 'x');
        QTest::newRow("a read-only BriefingRoom") << "read-only" << "M07";
    }

    // The system's reason is shown; nothing moved, and the list is read again all the same.
    void renameFailureSaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, newName);
        // The reason Unix gives when a folder is renamed onto a plain file. The branches below
        // replace it for the other faults and for Windows.
        QString reason = "część ścieżki nie jest katalogiem";
#ifdef Q_OS_WIN
        // Windows renames into a folder whatever its read-only attribute says.
        if (fault == "read-only")
            QSKIP("A folder that refuses new names needs a read-only mount or file modes, which Windows has not.");
        if (fault == "file") {
            writeRaw(briefingRoom() + "M07", "a file");
            reason = "plik już istnieje";
        } else {
            reason = "zbyt długa nazwa pliku";
        }
#else
        const bool root = runningAsRoot();
        const QByteArray room = QFile::encodeName(briefingRoom());
        bool mounted = false;
        // Undoes the mount and the file mode on each way out, also when a check fails or the test
        // is skipped. Otherwise the temporary folder could not be removed. It captures by
        // reference because mounted is set only later.
        const auto restore = qScopeGuard([&] {
            if (mounted)
                umount2(room.constData(), MNT_DETACH);
            chmod(room.constData(), 0755);
        });
        if (fault == "file") {
            writeRaw(briefingRoom() + "M07", "a file");
        } else if (fault == "long") {
            reason = "zbyt długa nazwa pliku";
        } else if (root) {
            // Root writes into any folder: the campaign lies on a file system mounted read-only.
            if (mount("tmpfs", room.constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("running as root without the right to mount a file system");
            mounted = true;
            // The new file system starts empty and covers the folders that init() made, so the
            // missions are made again. This has to happen before the remount, which refuses
            // writing.
            writeRaw(briefingRoom() + "M00/Mission.lua", "-- zero\r\n");
            QVERIFY(QDir().mkpath(briefingRoom() + "M02"));
            QCOMPARE(mount(nullptr, room.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
            reason = "system plików tylko do odczytu";
        } else {
            // Renaming changes the entries of the folder that holds the mission, so taking the
            // write permission from BriefingRoom is enough to make it fail.
            QCOMPARE(chmod(room.constData(), 0555), 0);
            reason = "brak uprawnień";
        }
#endif
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Row 1 is M02, the mission whose rename has to fail.
        form.SelectMission(1);
        prompts.dialogs.enqueue(renameTo(newName));
        form.MenuItem2Click();
        QCOMPARE(prompts.errors,
                 QStringList{"Nie można zmienić nazwy katalogu \"" + QDir::toNativeSeparators(briefingRoom() + "M02")
                             + "\": " + reason});
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(QFileInfo(briefingRoom() + "M02").isDir());
        // Nothing was renamed, yet the selection is back on the first mission, which shows that
        // the list was read again.
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QVERIFY(entries(form.ListBox1).contains("M02"));
    }

    // The versions go with the script: the renamed mission's file history lists them after the
    // ones its new name already had, and the campaign's history no longer counts them as left behind.
    void renameCarriesTheHistory()
    {
        // A version left by a mission of the new name that is gone.
        fileHistory().keep(m_game, briefingRoom() + "M09/Mission.lua", "-- nine, gone\r\n", "", VersionCause::Save);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        // Stands for the user's click on the row, so that the edits below go into the script of
        // M02 and not of M00.
        form.ListBox1Click();
        // Each save keeps the bytes it replaces. The file goes from "-- two" to "-- a, -- two" and
        // then to "-- b, -- a, -- two", which leaves the first two as versions. The third is the
        // current content and not in the history.
        for (const char *edit : {"-- a\r\n", "-- b\r\n"}) {
            form.SynEdit1->insertAt(edit, 0, 0);
            form.ToolButton12Click();
        }
        const QList<QByteArray> kept{"-- a\r\n-- two\r\n", "-- two\r\n"};
        QCOMPARE(versionBytes(m_game, briefingRoom() + "M02/Mission.lua"), kept);

        form.SelectMission(1);
        prompts.dialogs.enqueue(renameTo("M09"));
        form.MenuItem2Click();
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05.old", "M09"}));
        QVERIFY(versionBytes(m_game, briefingRoom() + "M02/Mission.lua").isEmpty());
        // The moved versions come first because they are newer than the one already kept for M09.
        QCOMPARE(versionBytes(m_game, briefingRoom() + "M09/Mission.lua"), kept + QList<QByteArray>{"-- nine, gone\r\n"});

        form.SelectMission(2);
        form.ListBox1Click();
        QStringList fileRows, campaignRows;
        QString title, emptyText;
        prompts.dialogs.enqueue([&](QDialog &d) {
            fileRows = historyRows(d);
            title = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.MenuItem4Click();
        QCOMPARE(title, QString("Historia pliku M09/Mission.lua"));
        QCOMPARE(fileRows.size(), 3);
        prompts.dialogs.enqueue([&](QDialog &d) {
            campaignRows = historyRows(d);
            // The label that explains an empty list; its text is compared below.
            emptyText = static_cast<HistoryWindow &>(d).Label1->text();
            return int(QDialog::Rejected);
        });
        form.MenuItem5Click();
        // The campaign's window lists files that are gone but have versions. The versions of M02
        // moved away and M09 exists again, so nothing is left to list.
        QCOMPARE(campaignRows, QStringList());
        QCOMPARE(emptyText, AppTexts::NoMissingFiles);
    }

    // An empty question means that none may be asked. Only M02 renamed to M09 with the answer Yes
    // changes the scripts.
    void renameRelinksOtherMissions_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("rewritten");
        const QString question = "Misje M00, M01, M04 prowadzą do misji M02. Zmienić ich powiązania na M09?";
        QTest::newRow("Tak") << "M02" << "M09" << true << question << true;
        QTest::newRow("Nie") << "M02" << "M09" << false << question << false;
        // The number 9 in a link leads to the folder M09. No number leads to M9, so there is
        // nothing to offer.
        QTest::newRow("a new name no link reaches") << "M02" << "M9" << true << "" << false;
        QTest::newRow("a new name without a number") << "M02" << "Extra" << true << "" << false;
        // A link to 5, as M01 has one, means M05 and not M05.old, so this rename breaks no link.
        QTest::newRow("an old name no link reached") << "M05.old" << "M07" << true << "" << false;
    }

    // Links that led to the old name are changed, line by line as the graph changes a link: the
    // rest of each file keeps its bytes, its encoding and its line ends, and a version is kept.
    void renameRelinksOtherMissions()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(bool, rewritten);
        // The same word in UTF-8 here and in Windows-1250 in M01. A rewrite that went through a
        // single encoding would change one of the two.
        const QByteArray m00 = linkingScript({"\tNewMission.Opis = \"Mi\xc5\x82y\"", "\tNewMission.NextMission = 2"}, "\r\n");
        // The link to 5 leads elsewhere and must stay. The second link is written 02, which counts
        // as 2, and its note "-- tu" is expected to give way to the new one.
        const QByteArray m01 = linkingScript({"\tNewMission.Opis = \"Mi\xb3y\"", "\tNewMission.NextMission = 5",
                                              "\tNewMission.NextMission2 = 02 -- tu"},
                                             "\n");
        // Set inside a condition: one line cannot change it, so it stays and shows as a finding.
        const QByteArray m03 = linkingScript({"\tif id then", "\t\tNewMission.NextMission = 2", "\tend"}, "\r\n");
        // Lines that end in a lone CR, as an old editor may have saved them.
        const QByteArray m04 = linkingScript({"\tNewMission.NextMission3 = 2"}, "\r");
        writeRaw(briefingRoom() + "M04/Mission.lua", m04);
        writeRaw(briefingRoom() + "M00/Mission.lua", m00);
        writeRaw(briefingRoom() + "M01/Mission.lua", m01);
        writeRaw(briefingRoom() + "M03/Mission.lua", m03);
        ScriptedPrompts prompts;
        // For the rows without a question this answer stays in the queue unused.
        prompts.answers.enqueue(answer ? Prompts::Answer::Yes : Prompts::Answer::No);
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Looked up by name, because the rows rename different missions and the list holds M01,
        // M03 and M04 as well.
        form.SelectMission(entries(form.ListBox1).indexOf(oldName));
        prompts.dialogs.enqueue(renameTo(newName));
        form.MenuItem2Click();
        QVERIFY(QFileInfo(briefingRoom() + newName).isDir());
        QCOMPARE(prompts.shown, question.isEmpty() ? QStringList() : QStringList{question});
        QVERIFY(prompts.errors.isEmpty());

        QByteArray newM00 = m00, newM01 = m01, newM04 = m04;
        if (rewritten) {
            // Each pattern includes the line end of its own file, so the expected bytes also say
            // that CR, CR LF and LF are kept as they were.
            newM04.replace("\tNewMission.NextMission3 = 2\r",
                           "\tNewMission.NextMission3 = 9 -- skok do misji \"BriefingRoom\\M09\"\r");
            newM00.replace("\tNewMission.NextMission = 2\r\n",
                           "\tNewMission.NextMission = 9 -- skok do misji \"BriefingRoom\\M09\"\r\n");
            newM01.replace("\tNewMission.NextMission2 = 02 -- tu\n",
                           "\tNewMission.NextMission2 = 9 -- skok do misji \"BriefingRoom\\M09\"\n");
        }
        QCOMPARE(readFileBytes(briefingRoom() + "M00/Mission.lua"), newM00);
        QCOMPARE(readFileBytes(briefingRoom() + "M01/Mission.lua"), newM01);
        // Expected unchanged in each row: M03 links to M02 only inside a condition, and the
        // question does not name it either.
        QCOMPARE(readFileBytes(briefingRoom() + "M03/Mission.lua"), m03);
        QCOMPARE(readFileBytes(briefingRoom() + "M04/Mission.lua"), newM04);
        // A rewritten file has exactly one version, its old bytes. After a No, or without a
        // question, the history must stay empty.
        QCOMPARE(versionBytes(m_game, briefingRoom() + "M00/Mission.lua"), rewritten ? QList<QByteArray>{m00} : QList<QByteArray>());
        QCOMPARE(versionBytes(m_game, briefingRoom() + "M01/Mission.lua"), rewritten ? QList<QByteArray>{m01} : QList<QByteArray>());
        if (rewritten)
            QCOMPARE(versionCauses(m_game, briefingRoom() + "M01/Mission.lua"), QList<VersionCause>{VersionCause::MissionRenamed});
        QVERIFY(versionBytes(m_game, briefingRoom() + "M03/Mission.lua").isEmpty());
        // The editor shows the first mission as it is on disk now.
        QCOMPARE(form.ListBox1->currentRow(), 0);
        if (form.SelectedMission() == "M00")
            QCOMPARE(form.SynEdit1->textBytes(), newM00);
    }

    void missionsLuaEditor()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Leaves unsaved text in the main window on purpose: opening the other editor must neither
        // ask about it nor change it.
        QTest::keyClicks(form.SynEdit1, "main edit ");
        const QString path = briefingRoom() + "Missions.lua";

        // No file: empty editor; leaving with edits and answering No writes nothing.
        bool empty = false;
        QString caption;
        // Starting at -1 tells a handler that did not run from one that counted no close.
        int closedAfterCancel = -1, closedAfterNo = -1;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            int closed = 0;
            // Counts the closes that went through: after Cancel the count must still be 0, after
            // No it must be 1.
            connect(&e, &QDialog::rejected, [&closed] { ++closed; });
            empty = e.SynEdit1->textBytes().isEmpty();
            caption = e.windowTitle();
            QTest::keyClicks(e.SynEdit1, "lost");
            // The answer is queued just before the click that asks, as the question is answered
            // inside that click.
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
        QCOMPARE(prompts.shown, QStringList({EditorTexts::FileSaveQuestion.arg("Missions.lua"), EditorTexts::FileSaveQuestion.arg("Missions.lua")}));
        QVERIFY(!QFileInfo::exists(path));

        // Save creates the file; the bytes are kept and line ends become CR LF.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            // Two lines with a bare LF and no end after the second. The save gives both lines CR
            // LF, so the four bytes expected beyond the letters are two line ends.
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
            // Closes the dialog without its button; the question about unsaved text must come on
            // this way too.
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
        const QString question = EditorTexts::ChangedOutsideQuestion.arg("Missions.lua");

        // Changed by another program while open: No writes nothing and keeps the edits.
        bool keptEdits = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            QTest::keyClicks(e.SynEdit1, "mine ");
            // Written after the typing, so when the save comes, the file on disk differs from the
            // one that was loaded.
            writeRaw(path, "-- other program\r\n");
            prompts.answers.enqueue(Prompts::Answer::No);
            e.ToolButton2->click();
            // Read between the two saves: after No the text must still count as modified, so the
            // edits can be saved later.
            keptEdits = e.SynEdit1->modifiedFlag();
            // Yes overwrites the other program's text with the editor's, which was loaded from "--
            // index" and has "mine " in front.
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
        // The same path is now a folder, which can be neither read nor written as a script.
        QVERIFY(QDir().mkpath(path));
        form.ToolButton13Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains("nie jest zwykły plik"));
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
            // Description.txt does not exist yet, so this is its whole content, and saving it adds
            // the CR LF that ends the line.
            QTest::keyClicks(e.SynEdit1, "Opis");
            prompts.answers.enqueue(Prompts::Answer::Yes);
            e.ToolButton4->click();
            return e.result();
        });
        form.ToolButton18->click();
        // Here the title names the file, while the window for Missions.lua has the bare title
        // "Edytor".
        QCOMPARE(caption, QString("Edytor - Description.txt"));
        QCOMPARE(prompts.shown, QStringList({"Nie zapisano zmian w pliku Description.txt? Zapisać zmiany ?"}));
        QCOMPARE(readFileBytes(m_game + "Data/Campaigns/C/Description.txt"), QByteArray("Opis\r\n"));

        form.ToolButton9->click();
        QVERIFY(prompts.shown.last().startsWith("Program nie ma ustawień"));
        QVERIFY(prompts.shown.last().contains(QDir::toNativeSeparators(m_game)));
    }

    void deletesToTrash()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        // No comes first, while the folder is still there to be checked; the Yes below then
        // deletes it.
        prompts.answers.enqueue(Prompts::Answer::No);
        form.ToolButton8Click();
        QCOMPARE(prompts.shown,
                 QStringList({"Usunąć misję \"M02\"? Katalog misji zostanie przeniesiony do kosza."}));
        QVERIFY(QFileInfo(briefingRoom() + "M02/Mission.lua").isFile());

        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.ToolButton8Click();
        QVERIFY(prompts.errors.isEmpty());
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M02"));
#ifndef Q_OS_WIN
        // In the user's trash (here a data folder that did not exist yet), nowhere else. The
        // recycle bin of Windows is the system's own, where a test cannot look.
        QVERIFY(QFileInfo(m_dir.path() + "/share/Trash/files/M02/Mission.lua").isFile());
        QVERIFY(!QFileInfo::exists("files"));
#endif
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M05.old"}));
        QCOMPARE(form.SelectedMission(), QString("M00"));

        // As with adding and renaming, unsaved text stops the command, and M00 must still be on
        // disk.
        QTest::keyClicks(form.SynEdit1, "x");
        form.ToolButton8Click();
        QCOMPARE(prompts.shown.last(), AppTexts::DeleteRefused);
        QVERIFY(QFileInfo::exists(briefingRoom() + "M00"));
    }

    // The script's last bytes, saved or never, are in the campaign's history once the mission is
    // gone, and come back from there into a new mission.
    void deleteKeepsTheScriptInTheHistory()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        // The script of M02 was never edited or saved in this test, so the version below can come
        // only from the deletion.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.ToolButton8Click();
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M02"));
        QCOMPARE(versionBytes(m_game, briefingRoom() + "M02/Mission.lua"), QList<QByteArray>{"-- two\r\n"});
        QCOMPARE(versionCauses(m_game, briefingRoom() + "M02/Mission.lua"), QList<VersionCause>{VersionCause::MissionDeleted});

        QStringList rows;
        prompts.dialogs.enqueue([&](QDialog &d) {
            rows = historyRows(d);
            auto &window = static_cast<HistoryWindow &>(d);
            // Restoring a file whose mission is gone asks for the number of a new mission. This
            // dialog opens inside the click below, so its handler must be queued before it.
            prompts.dialogs.enqueue(addNumber(4));
            // The button works on the current row, so the row is chosen first.
            window.ListView1->setCurrentItem(window.ListView1->topLevelItem(0));
            window.BitBtn1->click();
            return window.result();
        });
        form.MenuItem5Click();
        QCOMPARE(rows.size(), 1);
        // The path in a row is relative to BriefingRoom, and the last column is the cause.
        QVERIFY2(rows.first().startsWith("M02/Mission.lua|") && rows.first().endsWith("|Usunięcie misji"),
                 qPrintable(rows.first()));
        QCOMPARE(readFileBytes(briefingRoom() + "M04/Mission.lua"), QByteArray("-- two\r\n"));

        // A folder without a script keeps nothing.
        form.SelectMission(entries(form.ListBox1).indexOf("M05.old"));
        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.ToolButton8Click();
        QVERIFY(!QFileInfo::exists(briefingRoom() + "M05.old"));
        // Counts files, not versions: the one file is the script of M02. M05.old had none, so its
        // deletion adds nothing.
        QCOMPARE(fileHistory().files(m_game, FileHistory::relativePath(m_game, briefingRoom())).size(), 1);
    }

    void exploresTheMissionFolder()
    {
        ScriptedPrompts prompts;
        UrlCatcher catcher;
        // Catches the request inside the program, so no file manager opens during the test.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.MenuItem1->trigger();
        // Taken back before the check, since a failing QCOMPARE would leave the test with the
        // handler still pointing at the destroyed catcher.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl::fromLocalFile(briefingRoom() + "M02")}));
    }
};

// Supplies main() with the QApplication the windows need. The moc output included below covers
// both classes with Q_OBJECT, UrlCatcher too.
QTEST_MAIN(TestFolderCommands)
#include "test_foldercommands.moc"
