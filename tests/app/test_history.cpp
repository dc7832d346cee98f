// The local history: what every writer of a script keeps, its bounds, the history windows
// and restoring a version, also of a mission that is gone.
#include "app/apptexts.h"
#include "app/historywindow.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "app/missionseditor.h"
#include "common/datafolder.h"
#include "common/filehistory.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/findbar.h"
#include "editor/scriptdocument.h"
#include "wizard/scriptdiffdialog.h"
#include "wizard/wizarddialog.h"
#include "drivenprogram.h"
#include "platform.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <thread>


namespace {

// The data table stores these as int and the test casts them back for its switch, so a new writer
// needs a row in eachWriterKeepsOneVersion_data as well as a case in the test.
enum class Writer { Save, Replace, Wizard, ReplaceChangedOutside, Reload, MissionsLua, DescriptionTxt };

// The byte 0xBF after the dashes is a continuation byte in UTF-8 and cannot start a character
// there, so these bytes are not valid UTF-8 and must be read with a one-byte code page to come
// back unchanged.
const QByteArray kCp1250 = "-- \xbf\xf3\xb3w\r\nx = 'za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9'\r\n";

// The enum value of the cause is the index into the table of texts, so both must stay in the same
// order. The result follows the order of the versions given.
QStringList causesOf(const QList<FileVersion> &versions)
{
    QStringList causes;
    for (const FileVersion &version : versions)
        causes << AppTexts::VersionCauses[int(version.cause)];
    return causes;
}

// Reads the versions back through the store itself and keeps their order. Lists from versions()
// run newest first, so comparing the result with a literal list checks content, number and order
// at once.
QList<QByteArray> bytesOf(const QList<FileVersion> &versions)
{
    QList<QByteArray> all;
    for (const FileVersion &version : versions)
        all << FileHistory::read(version);
    return all;
}

// Hidden files are asked for too, since a name such as ".lock" would otherwise be left out on
// systems where a leading dot hides a file.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// What is put in the way of the history before a save. Two values, HardLinks and FileForFolder,
// work without symbolic links and therefore also run on a Windows account that may not make them.
enum class Plant { LockLink, VersionLink, NameLinks, FolderLinked, HardLinks, FileForFolder, HistoryLinked };

// Every file under a folder with its bytes and its number of names, to show nothing there changed.
QMap<QString, QByteArray> contentsUnder(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // QDir::System brings in dangling symbolic links as well, which the other filters leave out,
    // so a link added or removed here would show in the comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The number of names shows the loss of a hard link, which leaves the bytes as they were:
        // a file with two names reads "outside 0|2" and would read "outside 0|1" once the other
        // name was deleted.
        contents.insert(path, readFileBytes(path) + "|" + QByteArray::number(linkCount(path)));
    }
    return contents;
}

// Builds a name of the form the history gives its versions: the number padded with zeros to 15
// digits, then "-0.v". For n = 7 that is "001700000000007-0.v". The padding makes the order by
// name the same as the order by number.
QString versionFileName(int n)
{
    return QStringLiteral("%1-0.v").arg(1700000000000 + n, 15, 10, QLatin1Char('0'));
}

bool makeLink(const QString &target, const QString &link)
{
    return makeSymbolicLink(target, link);
}

// Chooses the row of the history window and presses "Przywróć".
int restoreRow(QDialog &dialog, int row, QStringList *rows = nullptr)
{
    // A cast to a reference throws std::bad_cast when another dialog has come up, so a prompt out
    // of turn fails here instead of being driven as if it were the history window.
    auto &window = dynamic_cast<HistoryWindow &>(dialog);
    // The rows are read before the button is pressed, while the list is as the window first showed
    // it. The columns of a row are joined with bars, so a test can look at the first with
    // "M01/Mission.lua|" and at the last with "|Zapis". The texts are appended to what the list
    // already holds.
    if (rows) {
        for (int i = 0; i < window.ListView1->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < window.ListView1->columnCount(); ++c)
                texts << window.ListView1->topLevelItem(i)->text(c);
            *rows << texts.join(QLatin1Char('|'));
        }
    }
    // Row 0 is the newest version. The row has to be current before the click, because the button
    // is given no row of its own.
    window.ListView1->setCurrentItem(window.ListView1->topLevelItem(row));
    window.BitBtn1->click();
    // The result of the window becomes the result of the scripted dialog. It is not Accepted when
    // the restore was refused, which deletedMissionRestoredIntoNewFolder uses to try again in the
    // same window.
    return window.result();
}

} // namespace

// The tests work in two ways. Some drive the real main window: answers and dialog handlers are
// queued in ScriptedPrompts first, then a button's slot is called, then the files and the history
// are compared byte by byte. The others open a FileHistory of their own in a temporary folder and
// call it directly, where bounds, names and moves are easier to set up. Versions are looked up by
// game folder and path, and every test gets a new game folder from init().
class TestHistory : public QObject
{
    Q_OBJECT

private:
    // Replaced in init(). The new folder is made before the old one is deleted, so two tests in a
    // row do not get the same path.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, since the paths below are made by plain appending.
    QString m_game;

    // The campaign is "C" throughout, the one the tests open with openCampaign. The path ends with
    // a slash, so mission("M00") gives "Data/Campaigns/C/BriefingRoom/M00/Mission.lua" under the
    // game folder.
    QString briefingRoom() const { return m_game + "Data/Campaigns/C/BriefingRoom/"; }
    QString mission(const QString &folder) const { return briefingRoom() + folder + "/Mission.lua"; }

    QList<FileVersion> versionsOf(const QString &path) const
    {
        // Asks the store the windows write to. A test that makes its own FileHistory must ask that
        // object instead, as its versions are in another folder.
        return fileHistory().versions(m_game, path);
    }

    static void edit(CodeEditor *editor, const QByteArray &text)
    {
        // The text goes in at the very start, so later edits stand above earlier ones: "-- edit"
        // and then "-- again" give "-- again", "-- edit", "-- zero". The expected bytes in the
        // tests are built on this.
        editor->insertAt(QString::fromUtf8(text), 0, 0);
        // In a helper a failed QVERIFY returns from the helper alone: the test is marked as
        // failed, but its next lines still run.
        QVERIFY(editor->modifiedFlag());
    }

private slots:
    // QtTest calls this slot before each test function and again before each row of its data, so
    // rows do not see each other's files. The missions on disk are M00 and M01; tests use numbers
    // such as M02, M07 and M09 for missions that do not exist yet.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_game = m_dir->path() + "/game/";
        writeRaw(mission("M00"), "-- zero\r\nx = 1\r\n");
        writeRaw(mission("M01"), "-- one\r\n");
        writeRaw(briefingRoom() + "Missions.lua", "-- missions\r\n");
        writeRaw(m_game + "Data/Campaigns/C/Description.txt", "Opis kampanii\r\n");
    }

    // The cause is given as the text the user reads, not as the enum value, so a row also checks
    // the table of texts. Three of the writers share "Zapis".
    void eachWriterKeepsOneVersion_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("cause");
        QTest::newRow("editor save") << int(Writer::Save) << "Zapis";
        QTest::newRow("find bar replace") << int(Writer::Replace) << "Zamiana";
        QTest::newRow("wizard") << int(Writer::Wizard) << "Kreator";
        QTest::newRow("file changed outside, replaced") << int(Writer::ReplaceChangedOutside)
                                                        << "Zastąpiono plik zmieniony przez inny program";
        QTest::newRow("reload of a file changed outside") << int(Writer::Reload) << "Inny program";
        QTest::newRow("Missions.lua") << int(Writer::MissionsLua) << "Zapis";
        QTest::newRow("Description.txt") << int(Writer::DescriptionTxt) << "Zapis";
    }

    // The bytes a writer replaced come back from the history, once, with what replaced them.
    void eachWriterKeepsOneVersion()
    {
        QFETCH(int, writer);
        QFETCH(QString, cause);
        // Declared before the form so that it is destroyed after it: the form can still ask
        // something while it is being torn down.
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString path = mission("M00");
        // What the version must hold by default: the bytes on disk before the writer runs. A case
        // in which other bytes are replaced sets this again.
        QByteArray replaced = readFileBytes(path);
        switch (Writer(writer)) {
        case Writer::Save:
            edit(form.SynEdit1, "-- edit\r\n");
            form.ToolButton12Click();
            break;
        case Writer::Replace: {
            auto *bar = form.findChild<FindBar *>();
            bar->openReplace();
            bar->FindText->setText("zero");
            bar->ReplaceText->setText("ZERO");
            // The file is compared after the save that follows. The cause expected is still
            // "Zamiana", so it has to be carried from the replacement in the editor to the save
            // that writes it.
            bar->replaceAll();
            form.ToolButton12Click();
            QCOMPARE(readFileBytes(path), QByteArray("-- ZERO\r\nx = 1\r\n"));
            break;
        }
        case Writer::Wizard:
            // The handlers are taken in the order they are queued: first the wizard, then the
            // window with the difference. Both must be in place before ToolButton5Click, which
            // does not return until the dialogs are done.
            prompts.dialogs.enqueue([](QDialog &d) {
                auto &w = static_cast<TForm4 &>(d);
                w.ComboBox1->setCurrentIndex(1);
                w.ComboBox1Change();
                w.SpinEdit4->setValue(5000);
                w.BitBtn1->click();
                return w.result();
            });
            prompts.dialogs.enqueue([](QDialog &d) {
                auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
                diff.BitBtn1->click();
                return diff.result();
            });
            form.ToolButton5Click();
            QVERIFY(readFileBytes(path) != replaced);
            break;
        case Writer::ReplaceChangedOutside:
            // The order matters: the editor is changed first, then the file behind its back, and
            // the answer is queued before the save that asks. The version must hold the other
            // program's bytes, as those are what the save writes over, and not the text the editor
            // had loaded.
            edit(form.SynEdit1, "-- edit\r\n");
            replaced = "-- written by another program\r\n";
            writeRaw(path, replaced);
            prompts.answers.enqueue(Prompts::Answer::Yes);
            form.ToolButton12Click();
            QCOMPARE(prompts.shown, QStringList{EditorTexts::ChangedOutsideQuestion.arg("Mission.lua")});
            break;
        case Writer::Reload: {
            writeRaw(path, "-- written by another program\r\n");
            // The activation event stands for the user coming back to the window and is sent by
            // hand, with no need for a visible window. The editor has no edits, so it takes the
            // new text without a question. The bytes expected in the history are those it showed
            // before, which by now are no longer on disk.
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&form, &activate);
            QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- written by another program\r\n"));
            break;
        }
        case Writer::MissionsLua:
        case Writer::DescriptionTxt:
            path = Writer(writer) == Writer::MissionsLua ? briefingRoom() + "Missions.lua"
                                                         : m_game + "Data/Campaigns/C/Description.txt";
            replaced = readFileBytes(path);
            // Both files open in the same kind of window, so one handler serves both. It inserts a
            // line and presses the save button inside the window, before the window is closed.
            prompts.dialogs.enqueue([](QDialog &d) {
                auto &e = static_cast<TForm3 &>(d);
                e.SynEdit1->insertAt("-- edit\r\n", 0, 0);
                e.ToolButton2->click();
                return int(QDialog::Accepted);
            });
            if (Writer(writer) == Writer::MissionsLua)
                form.ToolButton13Click();
            else
                form.ToolButton18Click();
            QVERIFY(readFileBytes(path).startsWith("-- edit\r\n"));
            break;
        }
        QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join('\n')));
        const QList<FileVersion> versions = versionsOf(path);
        // A list with one element checks the number and the cause together. If it differs the test
        // ends here, so the calls of first() below always have an element to return.
        QCOMPARE(causesOf(versions), QStringList{cause});
        QCOMPARE(bytesOf(versions), QList<QByteArray>{replaced});
        // Never in the game folder.
        QVERIFY(!versions.first().path.startsWith(m_game));
        QVERIFY(versions.first().path.startsWith(FileHistory::standardFolder()));
    }

    // Another program changes the script while the wizard shows its difference: the difference is
    // shown again, against what is there now, and only then written over, that change kept.
    void wizardShowsAChangeMadeMeanwhile()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        const QString path = mission("M00");
        const QByteArray changed = "-- written by another program meanwhile\r\n";
        int diffs = 0;
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            w.ComboBox1->setCurrentIndex(1);
            w.ComboBox1Change();
            w.BitBtn1->click();
            return w.result();
        });
        // One handler for both showings of the difference. It writes the file on the first showing
        // alone, and before the click, so the change falls between working out the difference and
        // accepting it. On the second showing nothing has changed since, and the wizard can write.
        const auto accept = [&](QDialog &d) {
            ++diffs;
            if (diffs == 1)
                writeRaw(path, changed);
            auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
            diff.BitBtn1->click();
            return diff.result();
        };
        prompts.dialogs.enqueue(accept);
        prompts.dialogs.enqueue(accept);
        form.ToolButton5Click();
        QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join('\n')));
        QCOMPARE(diffs, 2);
        QVERIFY(readFileBytes(path).contains("NewMission"));
        const QList<FileVersion> versions = versionsOf(path);
        // The text the mission had at the start is absent, because the other program replaced it
        // and not the wizard. What the wizard wrote over is the other program's text, and that is
        // the one version.
        QCOMPARE(bytesOf(versions), QList<QByteArray>{changed});
        QCOMPARE(versions.first().cause, VersionCause::Wizard);
    }

    // A save that writes the bytes already there, and the same bytes kept again, add nothing.
    void sameBytesAreNotKeptAgain()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Sets the flag without touching the text, so that a save is due although the bytes would
        // be the same as on disk.
        form.SynEdit1->setModifiedFlag(true);
        form.ToolButton12Click();
        QVERIFY(versionsOf(mission("M00")).isEmpty());

        edit(form.SynEdit1, "-- a\r\n");
        form.ToolButton12Click();
        // Undone and saved: the bytes before the first save come back, and the ones after it are kept.
        form.SynEdit1->undo();
        form.ToolButton12Click();
        // The first save replaces "-- zero" and keeps it; the save after the undo replaces "-- a"
        // with "-- zero" below it and keeps that. The file now equals the older version, and the
        // newer one stands first in the list.
        QCOMPARE(bytesOf(versionsOf(mission("M00"))),
                 (QList<QByteArray>{"-- a\r\n-- zero\r\nx = 1\r\n", "-- zero\r\nx = 1\r\n"}));

        // Kept straight into the store: a version equal to the newest one is not added.
        fileHistory().keep(m_game, mission("M00"), "-- a\r\n-- zero\r\nx = 1\r\n", "other", VersionCause::Save);
        QCOMPARE(versionsOf(mission("M00")).size(), 2);
    }

    // Past the bounds the oldest versions go; a file over 16 MiB keeps none and the status bar says so once.
    void boundsDropTheOldest()
    {
        QTemporaryDir folder;
        FileHistory history(folder.path() + "/history/");
        const QString path = mission("M00");
        // Keeps v0 to v52, three more than the bound of 50, so v0, v1 and v2 must go. The literals
        // "v52" and "v3" below follow from that bound and have to change with it.
        for (int i = 0; i < FileHistory::MaxVersions + 3; ++i)
            history.keep(m_game, path, "v" + QByteArray::number(i), "new", VersionCause::Save);
        const QList<QByteArray> kept = bytesOf(history.versions(m_game, path));
        QCOMPARE(kept.size(), FileHistory::MaxVersions);
        QCOMPARE(kept.first(), QByteArray("v52"));
        QCOMPARE(kept.last(), QByteArray("v3"));

        // One byte over the limit is refused, and exactly the limit is kept, so the bound itself
        // is still allowed.
        const QByteArray large(int(FileHistory::MaxFileSize) + 1, 'x');
        QCOMPARE(history.keep(m_game, path, large, "new", VersionCause::Save), FileHistory::Keeping::TooLarge);
        QCOMPARE(history.keep(m_game, path, large.left(int(FileHistory::MaxFileSize)), "new", VersionCause::Save),
                 FileHistory::Keeping::Kept);
        // The number stays at the bound: the refused version added nothing, and the accepted one
        // took the place of the oldest.
        QCOMPARE(history.versions(m_game, path).size(), FileHistory::MaxVersions);
        QCOMPARE(history.versions(m_game, path).first().size, FileHistory::MaxFileSize);

        // What an editor's save of such a file shows: the status bar says it once.
        QStatusBar bar;
        // The store's helper reports through a function it is given, so a plain status bar can
        // stand in for the one of the main window.
        const auto notice = [&bar](const QString &text) { bar.showMessage(text); };
        keepReplacedVersion(notice, m_game, mission("M01"), large, "new", VersionCause::Save);
        QCOMPARE(bar.currentMessage(), EditorTexts::VersionTooLarge.arg("Mission.lua"));
        bar.clearMessage();
        // The bar was cleared just before, so an empty message means nothing was said this time.
        // The file is the same as in the first call, and that file has already been reported.
        keepReplacedVersion(notice, m_game, mission("M01"), large, "newer", VersionCause::Save);
        QCOMPARE(bar.currentMessage(), QString());
        QVERIFY(versionsOf(mission("M01")).isEmpty());
    }

    // Moved versions join the ones the target has, each at a time of its own, newest first; past
    // the bound the oldest go, and the old path has no history left.
    void movedVersionsJoinTheTarget_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("there");
        QTest::newRow("into a file without versions") << 3 << 0;
        QTest::newRow("among the target's") << 3 << 2;
        // 45 and 10 make 55, five over the bound of 50, so the move itself has to drop versions.
        QTest::newRow("past the bound") << 45 << 10;
    }

    void movedVersionsJoinTheTarget()
    {
        QFETCH(int, moved);
        QFETCH(int, there);
        QTemporaryDir folder;
        FileHistory history(folder.path() + "/history/");
        const QString from = mission("M02");
        const QString to = mission("M09");
        QSet<QByteArray> all;
        // The two files take turns, so their times are interleaved and the move has to merge them
        // instead of putting one list after the other. With 3 and 2 the order is from 0, to 0,
        // from 1, to 1, from 2. Neither mission exists on disk: keep() is handed the bytes.
        for (int i = 0; i < std::max(moved, there); ++i) {
            const QByteArray a = "from " + QByteArray::number(i);
            const QByteArray b = "to " + QByteArray::number(i);
            if (i < moved && history.keep(m_game, from, a, "new", VersionCause::Save) == FileHistory::Keeping::Kept)
                all << a;
            if (i < there && history.keep(m_game, to, b, "new", VersionCause::Wizard) == FileHistory::Keeping::Kept)
                all << b;
        }
        const QString relativeFrom = FileHistory::relativePath(m_game, from);
        const QString relativeTo = FileHistory::relativePath(m_game, to);
        history.moveVersions(m_game, relativeFrom, relativeTo);

        QVERIFY(history.versions(m_game, from).isEmpty());
        const QList<FileVersion> versions = history.versions(m_game, to);
        QCOMPARE(versions.size(), std::min(moved + there, int(FileHistory::MaxVersions)));
        // Strictly greater: two versions with the same time would have no order between them, and
        // would fail here.
        for (qsizetype i = 1; i < versions.size(); ++i)
            QVERIFY(versions[i - 1].time > versions[i].time);
        const QList<QByteArray> kept = bytesOf(versions);
        // The kept versions must be a part of those that were put in, so the move neither makes up
        // nor damages one. The two checks below then ask for the newest of each file, which must
        // survive the bound: with 45 and 10, "to 9" was the 20th version kept and just the five
        // oldest go.
        QVERIFY(all.contains(QSet<QByteArray>(kept.cbegin(), kept.cend())));
        QVERIFY(kept.contains("from " + QByteArray::number(moved - 1)));
        if (there > 0)
            QVERIFY(kept.contains("to " + QByteArray::number(there - 1)));
        // Each version keeps what replaced it.
        for (const FileVersion &version : versions)
            QCOMPARE(version.cause, FileHistory::read(version).startsWith("to") ? VersionCause::Wizard : VersionCause::Save);
        QStringList files;
        for (const HistoryFile &file : history.files(m_game, QString()))
            files << file.relativePath;
        QCOMPARE(files, QStringList{relativeTo});
    }

    // Two copies of the program adding to one file's history at once lose none of each other's versions.
    void twoCopiesShareTheHistory()
    {
        QTemporaryDir folder;
        const QString path = mission("M00");
        {
            // Two stores on one folder stand for two running programs. They share no object in
            // this test, so what keeps them apart has to work through the folder.
            FileHistory first(folder.path() + "/history/");
            FileHistory second(folder.path() + "/history/");
            const auto keepAll = [&](FileHistory &history, const QByteArray &name) {
                for (int i = 0; i < 20; ++i)
                    history.keep(m_game, path, name + " " + QByteArray::number(i), "new", VersionCause::Save);
            };
            // std::thread copies its arguments, so the store is passed by std::ref to be used
            // itself. The thread is joined before the block ends, because both stores are
            // destroyed there.
            std::thread other(keepAll, std::ref(second), QByteArray("second"));
            keepAll(first, "first");
            other.join();
        }
        FileHistory history(folder.path() + "/history/");
        const QList<QByteArray> kept = bytesOf(history.versions(m_game, path));
        // Twice 20 is 40, under the bound of 50, so a missing version cannot be put down to
        // dropping the oldest. The set in the next line shows that the 40 are all different.
        QCOMPARE(kept.size(), 40);
        QCOMPARE(QSet<QByteArray>(kept.cbegin(), kept.cend()).size(), 40);
    }

    void plantedLinksAreLeftAlone_data()
    {
        QTest::addColumn<Plant>("plant");
        // Says whether a version can still be stored. It is false where the lock, the file's
        // folder or the whole history folder cannot be used, and true where just a name inside the
        // folder is taken.
        QTest::addColumn<bool>("kept");
        QTest::newRow("dangling link for the lock") << Plant::LockLink << false;
        QTest::newRow("dangling link named as a version") << Plant::VersionLink << true;
        QTest::newRow("dangling links for the names") << Plant::NameLinks << true;
        QTest::newRow("file's folder linked to an outside folder") << Plant::FolderLinked << false;
        QTest::newRow("hard links named as versions") << Plant::HardLinks << true;
        QTest::newRow("a file where the file's folder belongs") << Plant::FileForFolder << false;
        QTest::newRow("history folder linked to an outside folder") << Plant::HistoryLinked << false;
    }

    // Links planted in the history lead nowhere: nothing outside is written or deleted, the link
    // stays, and the save goes through. A link is told once; a version that cannot be kept says why.
    void plantedLinksAreLeftAlone()
    {
        QFETCH(Plant, plant);
        QFETCH(bool, kept);
        const QString path = mission("M00");
        // This first version creates the folder with its lock and its name files. The cases below
        // remove some of those before planting a link, and QFile::remove would fail if they were
        // not there.
        QVERIFY(fileHistory().keep(m_game, path, "-- seed\r\n", "-- zero\r\nx = 1\r\n", VersionCause::Save)
                == FileHistory::Keeping::Kept);
        // A version lies in the folder of its file, which lies in the folder of its game. Both are
        // found from the version's path, so the test does not need to know how the folders are
        // named.
        const QString fileFolder = QFileInfo(fileHistory().versions(m_game, path).first().path).path();
        const QString gameFolder = QFileInfo(fileFolder).path();
        // Outside: files named as versions, which pruning past the bound would delete.
        const QString outside = m_dir->path() + "/outside";
        for (int i = 0; i < FileHistory::MaxVersions + 5; ++i)
            writeRaw(outside + "/" + versionFileName(i), "outside " + QByteArray::number(i));
#ifdef Q_OS_WIN
        if (plant != Plant::HardLinks && plant != Plant::FileForFolder && !symbolicLinksAllowed(outside))
            QSKIP(NoSymbolicLinks);
#endif
        QString link;
        QString failure;
        switch (plant) {
        case Plant::LockLink:
            link = fileFolder + "/.lock";
            // The target does not exist. Opening the link to create a lock would create
            // "outside/lock", which the comparison of the outside folder would show.
            QVERIFY(QFile::remove(link) && makeLink(outside + "/lock", link));
            failure = "to dowiązanie symboliczne, pominięte";
            break;
        case Plant::VersionLink:
            // The highest time a name can hold: taken for a version, the link would be listed as
            // the newest, ahead of the ones saved below.
            link = fileFolder + "/999999999999999-0.v";
            QVERIFY(makeLink(outside + "/version", link));
            break;
        case Plant::NameLinks:
            link = fileFolder + "/path.txt";
            QVERIFY(QFile::remove(link) && makeLink(outside + "/path", link));
            QVERIFY(QFile::remove(gameFolder + "/game.txt") && makeLink(outside + "/game", gameFolder + "/game.txt"));
            break;
        case Plant::FolderLinked:
            // The link leads to a folder with 55 files named as versions. Followed, it would look
            // like a history past its bound, and dropping the oldest would delete files outside.
            link = fileFolder;
            QVERIFY(QDir(fileFolder).removeRecursively() && makeLink(outside, fileFolder));
            failure = "to dowiązanie symboliczne, pominięte";
            break;
        case Plant::HardLinks:
            for (int i = 0; i < FileHistory::MaxVersions + 5; ++i) {
                // These are ordinary files with names of the right form, so neither the name nor a
                // check for symbolic links tells them apart. If they counted as versions they
                // would be listed below, and dropping the oldest would lower the number of names
                // of the files outside.
                QVERIFY(makeHardLink(outside + "/" + versionFileName(i), fileFolder + "/" + versionFileName(i)));
            }
            link = fileFolder + "/" + versionFileName(0);
            break;
        case Plant::FileForFolder:
            // There is no link in this case: the variable stays empty, and the check that the link
            // stays is true by that.
            QVERIFY(QDir(fileFolder).removeRecursively());
            writeRaw(fileFolder, "in the way");
            failure = "część ścieżki nie jest katalogiem";
            break;
        case Plant::HistoryLinked:
            // The standard folder ends with a slash, which is cut off so that the folder itself is
            // renamed and the link gets its name.
            link = FileHistory::standardFolder().chopped(1);
            QVERIFY(QDir().rename(link, link + ".real") && makeLink(outside, link));
            failure = "to dowiązanie symboliczne, pominięte";
            break;
        }
        // Taken after the planting, because the hard links have already raised the number of names
        // of the files outside.
        const QMap<QString, QByteArray> before = contentsUnder(outside);

        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        edit(form.SynEdit1, "-- edit\r\n");
        form.ToolButton12Click();
        const QString told = form.statusBar()->currentMessage();
        edit(form.SynEdit1, "-- again\r\n");
        // Cleared between the two saves, so that a message found after the second one can have
        // come from that save alone.
        form.statusBar()->clearMessage();
        form.ToolButton12Click();
        const QString toldAgain = form.statusBar()->currentMessage();
        const bool linkStays = plant == Plant::HardLinks || link.isEmpty() || QFileInfo(link).isSymLink();
        // The real history folder is put back before the comparisons, since a failed comparison
        // ends the test and would leave the link there for the tests that follow. Whether the link
        // had stayed is therefore looked up a line earlier.
        if (plant == Plant::HistoryLinked)
            QVERIFY(QFile::remove(link) && QDir().rename(link + ".real", link));

        QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join('\n')));
        QCOMPARE(readFileBytes(path), QByteArray("-- again\r\n-- edit\r\n-- zero\r\nx = 1\r\n"));
        QCOMPARE(contentsUnder(outside), before);
        QVERIFY(linkStays);
        if (kept) {
            // Newest first: what the second save replaced, what the first save replaced, and the
            // seed. Nothing planted is among them.
            QCOMPARE(bytesOf(versionsOf(path)),
                     (QList<QByteArray>{"-- edit\r\n-- zero\r\nx = 1\r\n", "-- zero\r\nx = 1\r\n", "-- seed\r\n"}));
            // Of many hard links, whichever was met last is on the status bar.
            const QString linked = plant == Plant::HardLinks ? fileFolder + "/" : link;
            QVERIFY2(told.startsWith(AppTexts::DataLinkLeft.arg(QDir::toNativeSeparators(linked))), qPrintable(told));
        } else {
            QCOMPARE(told, EditorTexts::VersionNotKept.arg("Mission.lua", failure));
        }
        QCOMPARE(toldAgain, QString());
    }

    // Only names of the history's own form are versions, found and ordered by the time they record;
    // anything else in the folder is neither listed nor pruned.
    void onlyTheHistorysOwnNamesAreVersions()
    {
        QTemporaryDir folder;
        FileHistory history(folder.path() + "/history/");
        const QString path = mission("M00");
        QCOMPARE(history.keep(m_game, path, "v0", "new", VersionCause::Save), FileHistory::Keeping::Kept);
        const QString fileFolder = QFileInfo(history.versions(m_game, path).first().path).path() + "/";
        // Each would sort first or last by name, or parse with the toolkit's lenient number reading.
        QStringList foreign{" 99999999999999-0.v", "+99999999999999-0.v", "099999999999999-9.v",
                            "099999999999999-0.v.tmp", "0999999999999 9-0.v", "09999999999999\u0669-0.v",
                            "00000000000000-0.v"};
#ifndef Q_OS_WIN
        // Windows takes no control character in a name.
        foreign << "\t99999999999999-0.v";
#endif
        for (const QString &name : foreign)
            writeRaw(fileFolder + name, "foreign");
        // The name has the right form, but it belongs to a folder, which is not a version either.
        QVERIFY(QDir().mkpath(fileFolder + "099999999999998-0.v"));
        // With v0 from above this makes 53 versions, so the three oldest are dropped. The full
        // bound of 50 must be left: if the foreign names were counted, fewer real versions would
        // remain.
        for (int i = 1; i < FileHistory::MaxVersions + 3; ++i)
            QCOMPARE(history.keep(m_game, path, "v" + QByteArray::number(i), "new", VersionCause::Replace),
                     FileHistory::Keeping::Kept);
        const QList<FileVersion> versions = history.versions(m_game, path);
        const QList<QByteArray> kept = bytesOf(versions);
        QCOMPARE(kept.size(), FileHistory::MaxVersions);
        QCOMPARE(kept.first(), QByteArray("v52"));
        QCOMPARE(kept.last(), QByteArray("v3"));
        for (int i = 1; i < versions.size(); ++i)
            QVERIFY(versions.at(i - 1).time > versions.at(i).time);
        for (const QString &name : foreign)
            QCOMPARE(readFileBytes(fileFolder + name), QByteArray("foreign"));
        QVERIFY(QFileInfo(fileFolder + "099999999999998-0.v").isDir());
    }

    // Versions at the last times a 15-digit name holds (copied in from elsewhere, a clock set far
    // ahead) leave room for every later version, kept or moved: none gets a name that is no version.
    void theLastTimesLoseNoVersion_data()
    {
        QTest::addColumn<QStringList>("planted");
        // 999999999999999 is the greatest number of 15 digits. Simply taking the next time after
        // the newest version would give 16 digits, and such a name is no longer a version.
        QTest::newRow("the last time") << QStringList{"999999999999999-0.v"};
        QTest::newRow("the last two") << QStringList{"999999999999998-2.v", "999999999999999-0.v"};
        QTest::newRow("ahead of the clock") << QStringList{"900000000000000-0.v", "999999999999999-1.v"};
    }

    void theLastTimesLoseNoVersion()
    {
        QFETCH(QStringList, planted);
        QTemporaryDir folder;
        FileHistory history(folder.path() + "/history/");
        const QString path = mission("M00");
        QCOMPARE(history.keep(m_game, path, "v0", "new", VersionCause::Save), FileHistory::Keeping::Kept);
        const QString fileFolder = QFileInfo(history.versions(m_game, path).first().path).path() + "/";
        for (const QString &name : planted)
            writeRaw(fileFolder + name, "planted " + name.toLatin1());
        // Each of these must be stored although the list may already end at the last possible
        // time. That keep() says Kept is not enough, so the list and the folder are compared below
        // as well.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(history.keep(m_game, path, "v" + QByteArray::number(i), "new", VersionCause::Save),
                     FileHistory::Keeping::Kept);
        QList<QByteArray> kept = bytesOf(history.versions(m_game, path));
        QCOMPARE(kept.size(), planted.size() + 4);
        QList<QByteArray> saved;
        for (const QByteArray &bytes : std::as_const(kept))
            if (!bytes.startsWith("planted"))
                saved << bytes;
        // The planted versions are left out, as their place depends on the row. Among themselves
        // the saved ones must still run from newest to oldest.
        QCOMPARE(saved, (QList<QByteArray>{"v3", "v2", "v1", "v0"}));
        // Counts the files and not the listed versions. Were a version written under a name that
        // is not of the right form, it would be in the folder without being in the list, and the
        // two numbers would differ.
        QCOMPARE(QDir(fileFolder).entryList({"*.v"}, QDir::Files).size(), planted.size() + 4);

        // Moved onto a file with versions of the same times, each still finds one of its own.
        const QString other = mission("M01");
        QCOMPARE(history.keep(m_game, other, "w0", "new", VersionCause::Save), FileHistory::Keeping::Kept);
        const QString otherFolder = QFileInfo(history.versions(m_game, other).first().path).path() + "/";
        for (const QString &name : planted)
            writeRaw(otherFolder + name, "there " + name.toLatin1());
        history.moveVersions(m_game, FileHistory::relativePath(m_game, path), FileHistory::relativePath(m_game, other));
        kept = bytesOf(history.versions(m_game, other));
        // The moved file brings the planted versions and v0 to v3, and the target has the planted
        // ones and w0. With one planted that makes 5 + 2 = 7, with two 6 + 3 = 9.
        QCOMPARE(kept.size(), 2 * planted.size() + 5);
        for (const QByteArray &bytes : {QByteArray("v0"), QByteArray("v3"), QByteArray("w0")})
            QVERIFY(kept.contains(bytes));
        QCOMPARE(QDir(otherFolder).entryList({"*.v"}, QDir::Files).size(), 2 * planted.size() + 5);
    }

    // Another copy holding the file's lock (stopped, say) never stops a save: it goes through and
    // says why no version was kept; once the lock is free again, versions are kept.
    void aLockHeldElsewhereNeverStopsTheSave()
    {
        const QString path = mission("M00");
        // Another store object on the standard folder plays the other program. The store is a
        // temporary, but the lock lives in the returned object and stays held after the store is
        // gone.
        FileHistory::HeldFile other = FileHistory(FileHistory::standardFolder()).hold(m_game, path);
        QVERIFY(other.isHeld());
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        edit(form.SynEdit1, "-- edit\r\n");
        form.ToolButton12Click();
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(readFileBytes(path), QByteArray("-- edit\r\n-- zero\r\nx = 1\r\n"));
        QCOMPARE(form.statusBar()->currentMessage(), EditorTexts::VersionNotKept.arg("Mission.lua", "plik jest zajęty"));
        QVERIFY(versionsOf(path).isEmpty());

        // Assigning an empty object lets go of the lock.
        other = FileHistory::HeldFile();
        edit(form.SynEdit1, "-- again\r\n");
        form.ToolButton12Click();
        // The first save's original text is not here, as the lock was held at that time. The
        // history starts with what the second save replaced.
        QCOMPARE(bytesOf(versionsOf(path)), QList<QByteArray>{"-- edit\r\n-- zero\r\nx = 1\r\n"});
    }

    // Two running editors saving one script in turns, as fast as they can: the second of each pair
    // finds the first one's save and is asked; every save's bytes are found afterwards, in the
    // script or in its history.
    void twoEditorsSavingInTurnsLoseNothing()
    {
        // Both programs get the same data folder and so share one history, while the test's own
        // process keeps away from it until both have ended.
        const QString data = m_dir->path() + "/data";
        const QString path = mission("M00");
        Program first(m_game, data);
        Program second(m_game, data);
        QVERIFY(first.started() && second.started());
        first.command("campaign C");
        second.command("campaign C");
        QList<QByteArray> saved;
        for (int round = 0; round < 8; ++round) {
            QList<QStringList> printed;
            for (Program *program : {&first, &second}) {
                // Queued before the save, because the question may come up in either program. The
                // typed text is sent as hex digits, so its line end does not become part of the
                // command.
                program->command("answer yes");
                program->command("type " + ("-- " + QByteArray::number(program == &first ? 1 : 2) + " in round "
                                            + QByteArray::number(round) + "\r\n").toHex());
                // What the coming save will write: the program's text with the line ends the file
                // has.
                saved << withCrLfLineEnds(program->text());
            }
            // Both saves are sent before either is waited for, so they can overlap. Which one
            // comes second is left to chance, so the question is looked for in the output of both.
            first.send("save");
            second.send("save");
            printed << first.awaitDone() << second.awaitDone();
            const QString question = "asked " + EditorTexts::ChangedOutsideQuestion.arg("Mission.lua");
            QVERIFY2(printed.at(0).contains(question) || printed.at(1).contains(question),
                     qPrintable(printed.at(0).join('|') + " / " + printed.at(1).join('|')));
            for (const QStringList &lines : std::as_const(printed)) {
                for (const QString &line : lines)
                    QVERIFY2(!line.startsWith("error "), qPrintable(line));
            }
        }
        first.kill();
        second.kill();
        // Eight rounds of two saves are 16, well under the bound of 50, so no version can have
        // been dropped for age and a missing text really is a lost one.
        const QList<QByteArray> kept = bytesOf(FileHistory(data + "/grimwake-editor/history/").versions(m_game, path));
        const QByteArray onDisk = readFileBytes(path);
        for (const QByteArray &bytes : std::as_const(saved))
            QVERIFY2(bytes == onDisk || kept.contains(bytes), bytes.left(40).constData());
    }

    // However the game folder and the file are named, the history stays inside its folder.
    void namesNeverLeadOutside()
    {
        QTemporaryDir folder;
        const QString history = folder.path() + "/data/history/";
        // The path leaves the temporary folder and comes back by its name, then goes through "g"
        // to "h". Resolved, it is just the folder "h", but the store is given this roundabout
        // form.
        const QString game = folder.path() + "/../" + QFileInfo(folder.path()).fileName() + "/g/../h/";
        QDir().mkpath(folder.path() + "/h/x/..");
        {
            FileHistory store(history);
            // From "h/x" three steps up lead past the game folder and past the temporary folder
            // itself, so the relative path would begin with "..".
            store.keep(game, game + "x/../../../Mission.lua", "outside", "new", VersionCause::Save);
            store.keep(game, game + "x/Mission.lua", "inside", "new", VersionCause::Save);
        }
        const QStringList files = filesUnder(folder.path());
        for (const QString &file : files)
            QVERIFY2(file.startsWith(history), qPrintable(file));
        FileHistory store(history);
        // A new store on the same folder finds the version by the same roundabout name. The list
        // has one entry, so the version kept for the outside file was not mixed into it.
        QCOMPARE(bytesOf(store.versions(game, game + "x/Mission.lua")), QList<QByteArray>{"inside"});
    }

    void restoreGivesTheOldBytesAsUnsavedEdits_data()
    {
        QTest::addColumn<QByteArray>("original");
        // The second row holds bytes that are not valid UTF-8, so the restore has to decide the
        // encoding from the version and cannot take UTF-8 for granted.
        QTest::newRow("utf-8") << QByteArray("-- żółw\r\nx = 1\r\n");
        QTest::newRow("cp1250") << kCp1250;
    }

    // "Przywróć" puts the version in the editor, unsaved; the save then writes the old bytes back.
    void restoreGivesTheOldBytesAsUnsavedEdits()
    {
        QFETCH(QByteArray, original);
        writeRaw(mission("M00"), original);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        // Two saves make two versions: row 0 is the text after the first save and row 1 the
        // original, which is why the restores below choose row 1.
        edit(form.SynEdit1, "-- one\r\n");
        form.ToolButton12Click();
        edit(form.SynEdit1, "-- two\r\n");
        form.ToolButton12Click();
        const QByteArray saved = readFileBytes(mission("M00"));

        // Unsaved edits: the question comes first, and Anuluj changes nothing.
        edit(form.SynEdit1, "-- three\r\n");
        const QByteArray edited = form.SynEdit1->textBytes();
        QStringList rows;
        prompts.dialogs.enqueue([&](QDialog &d) { return restoreRow(d, 1, &rows); });
        prompts.answers.enqueue(Prompts::Answer::Cancel);
        form.MenuItem4Click();
        QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Mission.lua")});
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.first().endsWith("|Zapis"));
        QCOMPARE(form.SynEdit1->textBytes(), edited);

        // Nie: the oldest version takes the text's place, nothing is written.
        prompts.dialogs.enqueue([&](QDialog &d) { return restoreRow(d, 1); });
        prompts.answers.enqueue(Prompts::Answer::No);
        form.MenuItem4Click();
        QVERIFY(form.SynEdit1->modifiedFlag());
        // The text alone would not show a change of encoding. The bytes the editor would write,
        // and the encoding it has taken, are compared with the original as well.
        QCOMPARE(form.SynEdit1->text(), decodeText(original));
        QCOMPARE(form.SynEdit1->fileBytes(), original);
        QCOMPARE(readFileBytes(mission("M00")), saved);
        QCOMPARE(form.SynEdit1->encoding(), decideEncoding(original));

        form.ToolButton12Click();
        QCOMPARE(readFileBytes(mission("M00")), original);
        // The restore was one edit: undone, the editor holds the edited text again.
        form.SynEdit1->undo();
        QCOMPARE(form.SynEdit1->textBytes(), edited);
    }

    // In the Missions.lua editor Tak saves the edits first; the chosen version then takes the text's
    // place, unsaved.
    void plainEditorRestoresAfterSaving()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        const QString path = briefingRoom() + "Missions.lua";
        QByteArray shown;
        bool modified = false;
        // This handler runs while the editor window is open, and queues the next dialog and answer
        // from inside. One line is saved and a second is left unsaved, so the restore has
        // something to ask about.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            e.SynEdit1->insertAt("-- saved\r\n", 0, 0);
            e.ToolButton2->click();
            e.SynEdit1->insertAt("-- unsaved\r\n", 0, 0);
            prompts.dialogs.enqueue([](QDialog &h) { return restoreRow(h, 0); });
            prompts.answers.enqueue(Prompts::Answer::Yes);
            e.showHistory();
            // Copied out here, because the editor belongs to the window and the test looks at the
            // values after the window has closed.
            shown = e.SynEdit1->fileBytes();
            modified = e.SynEdit1->modifiedFlag();
            // Without edits the window closes without asking again, so the one question compared
            // below is the one the restore asked.
            e.SynEdit1->setModifiedFlag(false);
            return int(QDialog::Rejected);
        });
        form.ToolButton13Click();
        QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Missions.lua")});
        // Row 0 was chosen while the history held this version alone. Answering yes then saved the
        // edits and added "-- saved" as a newer version, yet the one restored is still the one
        // chosen.
        QCOMPARE(shown, QByteArray("-- missions\r\n"));
        QVERIFY(modified);
        QCOMPARE(readFileBytes(path), QByteArray("-- unsaved\r\n-- saved\r\n-- missions\r\n"));
        QCOMPARE(bytesOf(versionsOf(path)),
                 (QList<QByteArray>{"-- saved\r\n-- missions\r\n", "-- missions\r\n"}));
    }

    // The history window's difference: the version's lines against the editor's.
    void windowShowsTheDifference()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        edit(form.SynEdit1, "-- added\r\n");
        form.ToolButton12Click();
        QStringList removed, added;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &window = dynamic_cast<HistoryWindow &>(d);
            // The marked lines are told apart by background: the colour for removed lines goes
            // into one list, and anything else counts as added.
            for (const QTextEdit::ExtraSelection &mark : window.Memo1->extraSelections())
                (mark.format.background().color() == ScriptDiffDialog::RemovedColor ? removed : added)
                    << mark.cursor.block().text();
            return int(QDialog::Rejected);
        });
        // Goes in as a whole line before "x = 1", so no line of the version is broken. It is not
        // saved, and its appearance in the result shows that the version is compared with the
        // editor and not with the file.
        form.SynEdit1->insertAt("-- unsaved\r\n", 2, 0);
        form.MenuItem4Click();
        QCOMPARE(removed, QStringList());
        QCOMPARE(added, (QStringList{"+ -- added", "+ -- unsaved"}));
    }

    // A deleted mission's versions are listed in the campaign's history and restored into a new folder.
    void deletedMissionRestoredIntoNewFolder()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SelectMission(1);
        form.ListBox1Click();
        // The save puts the text "-- one" into the history. The deletion of the folder adds
        // nothing, so one row is expected later.
        edit(form.SynEdit1, "-- edit\r\n");
        form.ToolButton12Click();
        QVERIFY(QDir(briefingRoom() + "M01").removeRecursively());

        QStringList rows;
        int offered = -1;
        // A name that is taken is refused as "Dodaj misje" refuses it; the window stays open.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &window = dynamic_cast<HistoryWindow &>(d);
            // The dialog for the number comes up during the click in restoreRow, so its handler
            // has to be queued first. The 0 entered here is the number of M00, which exists.
            prompts.dialogs.enqueue([&](QDialog &n) {
                auto &name = static_cast<TForm5 &>(n);
                offered = name.SpinEdit1->value();
                name.SpinEdit1->setValue(0);
                name.BitBtn1->click();
                return name.result();
            });
            restoreRow(window, 0, &rows);
            // An accepted window here means the taken number went through. The handler then stops,
            // and the comparisons after the window fail.
            if (window.result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            prompts.dialogs.enqueue([](QDialog &n) {
                auto &name = static_cast<TForm5 &>(n);
                name.SpinEdit1->setValue(7);
                name.BitBtn1->click();
                return name.result();
            });
            return restoreRow(window, 0);
        });
        form.MenuItem5Click();
        // The number the mission had is offered first.
        QCOMPARE(offered, 1);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().startsWith("M01/Mission.lua|"), qPrintable(rows.first()));
        QCOMPARE(prompts.shown, QStringList{AppTexts::MissionExists});
        QCOMPARE(readFileBytes(mission("M00")), QByteArray("-- zero\r\nx = 1\r\n"));
        QCOMPARE(readFileBytes(mission("M07")), QByteArray("-- one\r\n"));
        QCOMPARE(entries(form.ListBox1), (QStringList{"M00", "M07"}));
        QCOMPARE(form.SelectedMission(), QString("M07"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- one\r\n"));

        // A mission that exists is not listed.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &window = dynamic_cast<HistoryWindow &>(d);
            // The list from before is used again for two other values: the number of rows and the
            // text of the label.
            rows = {QString::number(window.ListView1->topLevelItemCount()), window.Label1->text()};
            return int(QDialog::Rejected);
        });
        // The mission is back on disk with its version still in the history, so what empties the
        // list is that the file exists.
        writeRaw(mission("M01"), "-- back\r\n");
        form.MenuItem5Click();
        QCOMPARE(rows, (QStringList{"0", AppTexts::NoMissingFiles}));
    }

    // The versions of several deleted scripts are listed together, the newest first, whichever
    // file each belongs to.
    void deletedScriptsNewestFirst()
    {
        writeRaw(mission("M02"), "-- two\r\n");
        // The two missions take turns, so a list grouped by file would come out in another order
        // than one sorted by time.
        const QList<std::pair<QString, QByteArray>> kept{
            {"M01", "-- a\r\n"}, {"M02", "-- bb\r\n"}, {"M01", "-- ccc\r\n"}, {"M02", "-- dddd\r\n"}};
        for (const auto &[folder, bytes] : kept) {
            QCOMPARE(fileHistory().keep(m_game, mission(folder), bytes, "-- next\r\n", VersionCause::Save),
                     FileHistory::Keeping::Kept);
            // Versions a millisecond apart at least, so their order is the order they were kept in.
            QTest::qWait(2);
        }
        QVERIFY(QDir(briefingRoom() + "M01").removeRecursively());
        QVERIFY(QDir(briefingRoom() + "M02").removeRecursively());
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QStringList listed;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &window = dynamic_cast<HistoryWindow &>(d);
            for (int i = 0; i < window.ListView1->topLevelItemCount(); ++i) {
                window.ListView1->setCurrentItem(window.ListView1->topLevelItem(i));
                // Choosing a row fills the text below, and its first line tells which version the
                // row stands for. The file name alone would not, as each file appears twice.
                listed << window.ListView1->topLevelItem(i)->text(0) + " " + window.Memo1->toPlainText().section('\n', 0, 0).trimmed();
            }
            return int(QDialog::Rejected);
        });
        form.MenuItem5Click();
        QCOMPARE(listed, (QStringList{"M02/Mission.lua -- dddd", "M01/Mission.lua -- ccc", "M02/Mission.lua -- bb",
                                      "M01/Mission.lua -- a"}));
    }

    // The menus and the key that open the history.
    void historyIsReachable()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QCOMPARE(form.MenuItem4->text(), QString("Historia pliku"));
        QCOMPARE(form.MenuItem5->text(), QString("Historia kampanii"));
        QVERIFY(form.PopupMenu1->actions().contains(form.MenuItem4));
        QVERIFY(form.PopupMenu1->actions().contains(form.MenuItem5));
        QString title;
        // Queued before the key is pressed: the key opens the window, and keyClick returns after
        // the window has closed.
        prompts.dialogs.enqueue([&](QDialog &d) {
            title = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.show();
        // The focus and the key press need a window that is really on the screen, so the test
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SynEdit1->setFocus();
        QTest::keyClick(form.SynEdit1, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(title, QString("Historia pliku M00/Mission.lua"));
    }
};

// As the widgets module is included, this makes a main function with a QApplication, which the
// windows need. The moc file is included after it because the class with Q_OBJECT is declared in a
// source file.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
