// Journals of unsaved edits: written after a pause, removed when the edits are saved or
// dropped, offered when the file is opened again, and never taken from a running copy.
// The last tests start the real program and kill it.
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "common/datafolder.h"
#include "common/filehistory.h"
#include "common/gamepaths.h"
#include "common/recoveryjournal.h"
#include "common/recoverystore.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/journalkeeper.h"
#include "scriptedprompts.h"
#include "drivenprogram.h"
#include "platform.h"
#include "processes.h"
#include "testhelpers.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

// The literal's bytes, NUL bytes included.
template <std::size_t N> QByteArray bytesOf(const char (&literal)[N])
{
    // N counts the NUL that ends each literal, so N - 1 leaves it out. Passing the size keeps NUL
    // bytes in the middle, where a constructor given only the pointer would stop.
    return QByteArray(literal, N - 1);
}

// A script in the game's own encoding, with a NUL byte: the journal must keep every byte.
const QByteArray kDiskScript = "-- zero \xb9\xe6\xea\r\n";
// Built through bytesOf because a NUL byte stands between the quotes. Made from the plain literal,
// the array would end right after x = ' and the tests would no longer cover text behind a NUL.
const QByteArray kRecoveredText = bytesOf("-- odzyskane \xe8\xb9\x9c\r\nx = '\0'\r\n");

// Hex digits in lower case, the form in which a journal's disk state holds its hash, so the two
// compare as plain bytes.
QByteArray sha1Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Made before the program's journal store, so it is still there when the store ends at exit.
const QTemporaryDir &dataHome()
{
    // Made on the first call. Objects like this are destroyed in the reverse order of their
    // making, so initTestCase has to come here before it touches recoveryStore().
    static const QTemporaryDir dir;
    return dir;
}

// The folder must exist already: canonicalFilePath gives an empty string for a missing one, and
// the result would be just "/". The slash at the end is needed because paths are built by
// appending to it.
QString canonicalFolder(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath() + "/";
}

// Keeps the order of the list, so first() of the result is the content of the first version.
QList<QByteArray> bytesOf(const QList<FileVersion> &versions)
{
    QList<QByteArray> all;
    for (const FileVersion &version : versions)
        all << FileHistory::read(version);
    return all;
}

// Searches subfolders too, because each program keeps its journals in a folder of its own below
// the store. A folder that does not exist gives an empty list, which lets a test poll before a
// started program has made it. The order of the paths is not defined.
QStringList journalsUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {"*.journal"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// Every test gets a fresh game folder from init, but the tests that open windows in this process
// share one recovery store. A journal left there can be offered to, or counted by, a later test,
// so each test has to clear up what it leaves. Tests that start the real program give it a data
// folder of its own instead.
class TestJournal : public QObject
{
    Q_OBJECT

private:
    // Holds the game folders, the data folders of started programs and the folders outside the
    // store. It is deleted with the test object.
    QTemporaryDir m_dir;
    // Canonical once init has run and ending in a slash, so relative paths are appended directly.
    QString m_game;
    // Numbers both the game folders of init and the folders of leaveJournal, so no name comes
    // twice. A test that calls leaveJournal sees the number go up, and a path made from it before
    // the call differs from one made after.
    int m_run = 0;

    QString missionFolder(const QString &m) const { return m_game + "Data/Campaigns/Alpha/BriefingRoom/" + m + "/"; }
    QString missionFile(const QString &m) const { return missionFolder(m) + "Mission.lua"; }
    // Carries the canonical game folder, since a journal's subject is compared for equality. Use
    // it only after init has set m_game.
    JournalSubject subject(const QString &m) const { return JournalSubject::of(m_game, "Alpha", m, "Mission.lua"); }
    // The journal this process writes itself, in its own session folder, as opposed to the ones
    // leaveJournal puts in folders beside it.
    QString ownJournal(const QString &m) const
    {
        return recoveryStore().madeSessionFolder() + subject(m).journalFileName();
    }

    // A journal as a program that ended without saving leaves it (no lock is held on its folder).
    // The folders are numbered so that a listing gives them in the order they were left.
    QString leaveJournal(const JournalSubject &about, const QByteArray &diskBytes, const QByteArray &text,
                         const QDateTime &written = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)))
    {
        // Existence, size and time are read from the disk now, while the hash comes from
        // diskBytes. A test that needs the file changed since the edits began must therefore
        // rewrite it after this call. For a mission that is not there the state says the file did
        // not exist.
        const QFileInfo disk(m_game + "Data/Campaigns/" + about.campaign + "/BriefingRoom/" + about.mission + "/"
                             + about.file);
        Journal journal{about, DiskState::of(disk.exists(), disk.size(), disk.lastModified(), diskBytes), written,
                        text};
        // The number is padded with zeros to six digits: 9 gives left000009 and 10 gives
        // left000010. Without the padding left10 would be listed before left9.
        const QString path = recoveryStore().folder() + QStringLiteral("left%1/").arg(++m_run, 6, 10, QLatin1Char('0'))
            + about.journalFileName();
        writeRaw(path, encodeJournal(journal));
        return path;
    }

    // The journal timer of a window, made quick so the tests do not wait two seconds each.
    static void hurry(QObject &window)
    {
        // A failed check here returns from this helper only, not from the test that called it.
        auto *timer = window.findChild<QTimer *>("JournalTimer");
        QVERIFY(timer);
        // Checked before it is changed, so the tests still notice when the window's timer does not
        // use the keeper's real delay.
        QCOMPARE(timer->interval(), JournalKeeper::kDelayMs);
        timer->setInterval(20);
    }

    // Types at the very start of the text on every call, so later text lands before earlier text:
    // "x" and then "y" gives "yx".
    static void type(CodeEditor *editor, const QString &text)
    {
        editor->setCursorPosition(0, 0);
        QTest::keyClicks(editor, text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dataHome().isValid());
        // Must be set before the first use of recoveryStore() on the next line. That check then
        // proves the store lies in the temporary folder and the tests cannot touch the journals of
        // whoever runs them.
        qputenv(DataHomeVariable, dataHome().path().toUtf8());
        QVERIFY(recoveryStore().folder().startsWith(dataHome().path()));
    }

    // Qt Test runs this before every test function and again before every data row, so rows never
    // see each other's game files.
    void init()
    {
        m_game = m_dir.path() + QStringLiteral("/game%1/").arg(++m_run);
        writeRaw(missionFile("M00"), kDiskScript);
        writeRaw(missionFile("M01"), "-- one\r\n");
        writeRaw(m_game + "Data/Campaigns/Alpha/BriefingRoom/Missions.lua", "Missions = {}\r\n");
        // Only now, when the files written above have created the folder, can the path be made
        // canonical. The temporary folder may itself be reached through a link, and the program's
        // journals name the canonical path.
        m_game = canonicalFolder(m_game);
    }

    void journalWrittenAfterPause()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        type(form.SynEdit1, "ab");
        QTest::qWait(JournalKeeper::kDelayMs / 2);
        type(form.SynEdit1, "c");
        // Tells a restarted pause from a running one. With a delay of 2000 ms, "ab" is typed at 0,
        // "c" at 1000 and the check comes at 2200. A pause counted from "ab" would have ended at
        // 2000, one counted from "c" ends at 3000.
        QTest::qWait(JournalKeeper::kDelayMs / 2 + 200);
        // Finishes the writes already handed over, so a missing file means none was asked for and
        // not that it is still on its way.
        recoveryStore().writer().flush();
        QVERIFY2(!QFileInfo::exists(ownJournal("M00")), "each keystroke starts the pause again");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ownJournal("M00")), 5000);
        recoveryStore().writer().flush();
        const auto journal = readJournal(ownJournal("M00"));
        QVERIFY(journal);
        QVERIFY(journal->subject == subject("M00"));
        QCOMPARE(journal->subject.gameFolder, m_game);
        QCOMPARE(journal->text, form.SynEdit1->textBytes());
        // The CP1250 script's text is kept as the editor holds it, with its encoding.
        QCOMPARE(journal->encoding, std::optional<TextEncoding>(TextEncoding::Cp1250));
        // The disk state describes the file as it was loaded, not the edited text; recovery uses
        // it to tell whether the file has changed since.
        QCOMPARE(journal->disk.sha1, sha1Hex(kDiskScript));
        QCOMPARE(journal->disk.size, kDiskScript.size());
        QVERIFY(journal->disk.existed);
        QCOMPARE(journal->disk.modified, QFileInfo(missionFile("M00")).lastModified());
        // No journal may be written into the game itself. The first half keeps the check from
        // passing on an empty path.
        QVERIFY(!m_game.isEmpty() && journalsUnder(m_game).isEmpty());
        QVERIFY(prompts.shown.isEmpty());
        // Saves the edits, which also removes the journal from the shared store.
        form.ToolButton12Click();
    }

    void journalRemoved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "save";
        QTest::newRow("No when another mission is chosen") << "other mission";
        QTest::newRow("No when another campaign is opened") << "reopen";
        QTest::newRow("window closed with No") << "close";
        QTest::newRow("Missions.lua saved") << "missions save";
        QTest::newRow("Missions.lua closed with No") << "missions close";
    }

    // Each row makes a journal, leaves the edits in one way and expects the journal to be gone.
    // Waiting for the file first matters: without it the test would also pass if no journal had
    // ever been written.
    void journalRemoved()
    {
        QFETCH(QString, how);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        hurry(form);
        openCampaign(form, prompts, "Alpha");
        if (how.startsWith("missions")) {
            const QString path = m_game + "Data/Campaigns/Alpha/BriefingRoom/Missions.lua";
            TForm3 editor(path, &form);
            editor.keepJournal(form.journalSubject(QString(), "BriefingRoom/Missions.lua"));
            hurry(editor);
            type(editor.SynEdit1, "x");
            // The main window is given a null mission name and this call an empty one. Both have
            // to lead to the same journal file name.
            const QString name = JournalSubject::of(m_game, "Alpha", "", "BriefingRoom/Missions.lua").journalFileName();
            // The comma expression flushes the writer and then looks for the file, on every poll.
            // The inner brackets keep the macro from reading the comma as a separator between
            // arguments.
            QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(recoveryStore().madeSessionFolder() + name)));
            const QString journal = recoveryStore().madeSessionFolder() + name;
            if (how == "missions save") {
                editor.ToolButton2Click();
            } else {
                // Answers are queued before the step that asks, because the question is put and
                // answered inside that call.
                prompts.answers.enqueue(Prompts::Answer::No);
                editor.ToolButton4Click();
            }
            recoveryStore().writer().flush();
            QVERIFY(!QFileInfo::exists(journal));
            return;
        }
        type(form.SynEdit1, "x");
        QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(ownJournal("M00"))));
        if (how == "save") {
            form.ToolButton12Click();
        } else if (how == "other mission") {
            prompts.answers.enqueue(Prompts::Answer::No);
            form.SelectMission(1);
            form.ListBox1Click();
        } else if (how == "reopen") {
            prompts.answers.enqueue(Prompts::Answer::No);
            openCampaign(form, prompts, "Alpha");
        } else {
            form.show();
            prompts.answers.enqueue(Prompts::Answer::No);
            QVERIFY(form.close());
        }
        // Longer than the 20 ms of the hurried timer, so a timer still running after the edits
        // were left would fire now and write the journal again.
        QTest::qWait(50);
        recoveryStore().writer().flush();
        QVERIFY(!QFileInfo::exists(ownJournal("M00")));
        QVERIFY(!QFileInfo::exists(ownJournal("M01")));
        // Looks at the whole store and not just at this session, so a journal left behind by an
        // earlier test fails here as well.
        QVERIFY(journalsUnder(recoveryStore().folder()).isEmpty());
    }

    // Anuluj (Esc, the close box) on the question before the edits are left: nothing is
    // written or dropped, and the list, the editor and the journal stay as they were.
    void cancelLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on another mission") << "click";
        QTest::newRow("arrow key") << "arrow";
        QTest::newRow("another campaign") << "campaign";
        QTest::newRow("window closed") << "close";
        QTest::newRow("Missions.lua editor closed") << "missions";
    }

    // Each row tries to leave unsaved edits, answers Cancel once and compares the whole state with
    // what it was before. A second attempt answered No then shows that leaving does work and drops
    // the journal.
    void cancelLeavesEverythingAsItWas()
    {
        QFETCH(QString, how);
        // The campaign row needs a second campaign that really exists. Otherwise the first one
        // could stay open simply because there was nothing to switch to.
        writeRaw(m_game + "Data/Campaigns/Beta/BriefingRoom/M00/Mission.lua", "-- beta\r\n");
        const QString missionsFile = m_game + "Data/Campaigns/Alpha/BriefingRoom/Missions.lua";
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        hurry(form);
        form.show();
        // The click and the arrow key need a list that is laid out and on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        openCampaign(form, prompts, "Alpha");

        if (how == "missions") {
            TForm3 editor(missionsFile, &form);
            editor.keepJournal(form.journalSubject(QString(), "BriefingRoom/Missions.lua"));
            hurry(editor);
            editor.show();
            type(editor.SynEdit1, "x");
            const QString journal = recoveryStore().madeSessionFolder()
                + JournalSubject::of(m_game, "Alpha", "", "BriefingRoom/Missions.lua").journalFileName();
            QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(journal)));
            prompts.answers.enqueue(Prompts::Answer::Cancel);
            // close() returns false when the window refuses its close event.
            QVERIFY(!editor.close());
            QVERIFY(editor.isVisible());
            QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Missions.lua")});
            QCOMPARE(prompts.titles, QStringList{"Edytor Kampanii - Alpha"});
            QCOMPARE(editor.SynEdit1->textBytes(), QByteArray("xMissions = {}\r\n"));
            QVERIFY(editor.SynEdit1->modifiedFlag());
            QCOMPARE(readFileBytes(missionsFile), QByteArray("Missions = {}\r\n"));
            recoveryStore().writer().flush();
            // The journal must hold the edited text still, so a refused close may neither delete
            // it nor write something else in its place.
            QCOMPARE(readJournal(journal)->text, editor.SynEdit1->textBytes());
            // Only Nie drops them.
            prompts.answers.enqueue(Prompts::Answer::No);
            QVERIFY(editor.close());
            recoveryStore().writer().flush();
            QVERIFY(!QFileInfo::exists(journal));
            return;
        }

        type(form.SynEdit1, "x");
        QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(ownJournal("M00"))));
        prompts.answers.enqueue(Prompts::Answer::Cancel);
        if (how == "click") {
            // Row 1 is M01. The rectangle is in the coordinates of the list's viewport, so the
            // click is sent to the viewport and not to the list.
            const QRect rect = form.ListBox1->visualItemRect(form.ListBox1->item(1));
            QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, rect.center());
        } else if (how == "arrow") {
            QTest::keyClick(form.ListBox1, Qt::Key_Down);
        } else if (how == "campaign") {
            openCampaign(form, prompts, "Beta");
        } else {
            QVERIFY(!form.close());
            QVERIFY(form.isVisible());
        }
        // Putting the selection back asks nothing more.
        QTest::qWait(100);
        QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Mission.lua")});
        QCOMPARE(prompts.titles, QStringList{"Edytor Kampanii - M00"});
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(form.CampaignDir, m_game + "Data/Campaigns/Alpha");
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.ListBox1->currentRow(), 0);
        QCOMPARE(form.MissionDir, missionFolder("M00"));
        // checkBytes is what compares with the bytes on disk, while textBytes is what compares
        // with the journal this window writes.
        QCOMPARE(form.SynEdit1->checkBytes(), "x" + kDiskScript);
        QVERIFY(form.SynEdit1->modifiedFlag());
        // Both missions are checked: the edits must reach neither their own file nor the one the
        // user was about to open.
        QCOMPARE(readFileBytes(missionFile("M00")), kDiskScript);
        QCOMPARE(readFileBytes(missionFile("M01")), QByteArray("-- one\r\n"));
        recoveryStore().writer().flush();
        QCOMPARE(readJournal(ownJournal("M00"))->text, form.SynEdit1->textBytes());

        // Only Nie drops them.
        prompts.answers.enqueue(Prompts::Answer::No);
        QVERIFY(form.close());
        recoveryStore().writer().flush();
        QVERIFY(!QFileInfo::exists(ownJournal("M00")));
    }

    // Później keeps each journal to be offered again when the mission is opened; only Nie deletes one.
    void recoveryLaterAsksAgain()
    {
        // Both journals carry the same default time, so their questions read the same. The test
        // does not rely on which is offered first and finds out below which one was kept.
        const QStringList left{leaveJournal(subject("M00"), kDiskScript, "-- first\r\n"),
                               leaveJournal(subject("M00"), kDiskScript, "-- second\r\n")};
        // The day has no leading zero but the hours, minutes and seconds do: 7 March 2026,
        // 14:05:09 reads 7.03.2026 14:05:09.
        const QString question =
            "Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z 7.03.2026 14:05:09. Przywrócić je?";
        ScriptedPrompts prompts;
        // For the recovery question Cancel is the answer that puts the decision off.
        prompts.answers << Prompts::Answer::Cancel << Prompts::Answer::Cancel;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(prompts.shown, QStringList({question, question}));
        QCOMPARE(prompts.titles, QStringList({"Edytor Kampanii - M00", "Edytor Kampanii - M00"}));
        QCOMPARE(form.SynEdit1->checkBytes(), kDiskScript);
        QVERIFY(!form.SynEdit1->modifiedFlag());
        QVERIFY(QFileInfo::exists(left[0]) && QFileInfo::exists(left[1]));

        // Opened again: asked again, each on its own; Nie deletes that one, Później keeps the other.
        prompts.shown.clear();
        prompts.answers << Prompts::Answer::No << Prompts::Answer::Cancel;
        // Going to M01 and back opens M00 again. Nothing was edited and M01 has no journal, so the
        // questions that appear can only be those of M00.
        form.SelectMission(1);
        form.ListBox1Click();
        form.SelectMission(0);
        form.ListBox1Click();
        QCOMPARE(prompts.shown, QStringList({question, question}));
        // The two booleans add up as integers, so 1 means that exactly one of the files is left.
        QCOMPARE(QFileInfo::exists(left[0]) + QFileInfo::exists(left[1]), 1);
        const QString kept = QFileInfo::exists(left[0]) ? left[0] : left[1];
        // Read before the text is restored, because a Yes deletes the file.
        const QByteArray keptText = readJournal(kept)->text;
        QCOMPARE(form.SynEdit1->checkBytes(), kDiskScript);

        prompts.shown.clear();
        prompts.answers << Prompts::Answer::Yes;
        form.SelectMission(1);
        form.ListBox1Click();
        form.SelectMission(0);
        form.ListBox1Click();
        QCOMPARE(prompts.shown, QStringList{question});
        QCOMPARE(form.SynEdit1->textBytes(), keptText);
        QVERIFY(form.SynEdit1->modifiedFlag());
        QVERIFY(!QFileInfo::exists(kept));
        form.ToolButton12Click();
        recoveryStore().writer().flush();
        QVERIFY(!QFileInfo::exists(ownJournal("M00")));
    }

    void recoveryOffered_data()
    {
        QTest::addColumn<bool>("changeDisk");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("sameSizeAndTime");
        QTest::newRow("Tak") << false << true << false;
        QTest::newRow("Nie") << false << false << false;
        QTest::newRow("file changed since, Tak") << true << true << false;
        QTest::newRow("file changed since, Nie") << true << false << false;
        QTest::newRow("file changed since, same size and time") << true << true << true;
    }

    // Leaves a journal, optionally changes the script behind its back, opens the campaign and
    // answers the one question. The left journal has to go with either answer; only a Yes puts its
    // text into the editor, and the script on disk stays untouched until the save.
    void recoveryOffered()
    {
        QFETCH(bool, changeDisk);
        QFETCH(bool, restore);
        QFETCH(bool, sameSizeAndTime);
        const QString left = leaveJournal(subject("M00"), kDiskScript, kRecoveredText);
        QByteArray disk = kDiskScript;
        if (changeDisk) {
            const QDateTime modified = QFileInfo(missionFile("M00")).lastModified();
            // "zera" is as long as "zero", so the size stays the same, and the time is put back
            // below. Only the hash can then reveal the change, which proves that the warning rests
            // on the content.
            disk = sameSizeAndTime ? QByteArray(kDiskScript).replace("zero", "zera")
                                   : QByteArray("-- changed by another program\r\n");
            writeRaw(missionFile("M00"), disk);
            if (sameSizeAndTime) {
                QFile file(missionFile("M00"));
                // Opened for reading and writing so that the content is not cut; the time can be
                // set only on an open file.
                QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime));
                file.close();
                // Makes sure the file system really stored the old time. If it had been rounded,
                // the row would no longer test what its name says.
                QCOMPARE(QFileInfo(missionFile("M00")).lastModified(), modified);
                QCOMPARE(QFileInfo(missionFile("M00")).size(), kDiskScript.size());
            }
        }
        ScriptedPrompts prompts;
        prompts.answers.enqueue(restore ? Prompts::Answer::Yes : Prompts::Answer::No);
        TForm1 form(m_game);
        // -1 would mean that the chooser never finished and 0 that it finished before any
        // question, so the check below tells the two apart.
        int askedBeforeChooserClosed = -1;
        connect(form.Form2, &QDialog::finished, &form, [&] { askedBeforeChooserClosed = int(prompts.shown.size()); });
        openCampaign(form, prompts, "Alpha");
        // The question comes over the main window, once the chooser has closed.
        QCOMPARE(askedBeforeChooserClosed, 0);
        QString question = "Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z 7.03.2026 14:05:09. Przywrócić je?";
        if (changeDisk)
            question += "\n\nUwaga: plik Mission.lua na dysku został zmieniony od chwili rozpoczęcia tych zmian.";
        QCOMPARE(prompts.shown, QStringList{question});
        QCOMPARE(form.SynEdit1->checkBytes(), restore ? kRecoveredText : disk);
        QCOMPARE(form.SynEdit1->modifiedFlag(), restore);
        QCOMPARE(readFileBytes(missionFile("M00")), disk);
        QVERIFY(!QFileInfo::exists(left));
        recoveryStore().writer().flush();
        // Nothing is typed and no pause is waited for after the restore, so the new journal has to
        // be written as part of it. Otherwise a crash soon afterwards would lose the text, since
        // the left journal is already deleted.
        QCOMPARE(QFileInfo::exists(ownJournal("M00")), restore);
        if (restore) {
            // Still what the edits began from, and kept until they are saved.
            QCOMPARE(readJournal(ownJournal("M00"))->disk.sha1, sha1Hex(kDiskScript));
            prompts.answers.enqueue(Prompts::Answer::Yes);
            form.ToolButton12Click();
            QCOMPARE(readFileBytes(missionFile("M00")), kRecoveredText);
            recoveryStore().writer().flush();
            QVERIFY(!QFileInfo::exists(ownJournal("M00")));
        }
    }

    void newestJournalOfferedFirst_data()
    {
        QTest::addColumn<bool>("newestLeftFirst");
        QTest::newRow("newest left first") << true;
        QTest::newRow("newest left last") << false;
    }

    // Two programs ended without saving the same file: the later edits are offered first.
    void newestJournalOfferedFirst()
    {
        QFETCH(bool, newestLeftFirst);
        const QDateTime older(QDate(2026, 3, 7), QTime(14, 5, 9));
        const QDateTime newer(QDate(2026, 3, 8), QTime(8, 0, 1));
        QStringList left;
        // Runs through true, false or through false, true, depending on the row. The folder names
        // thus agree with the age of the journals in one row and contradict it in the other, and
        // only the written time can give the right order in both.
        for (const bool newest : {newestLeftFirst, !newestLeftFirst})
            left << leaveJournal(subject("M00"), kDiskScript, newest ? "-- newer\r\n" : "-- older\r\n",
                                 newest ? newer : older);
        ScriptedPrompts prompts;
        // The newer journal is refused and the older one accepted, so the editor must end up with
        // the older text. Had the order been the other way round, it would hold "-- newer".
        prompts.answers.enqueue(Prompts::Answer::No);
        prompts.answers.enqueue(Prompts::Answer::Yes);
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(prompts.shown,
                 (QStringList{"Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z 8.03.2026 08:00:01. Przywrócić je?",
                              "Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z 7.03.2026 14:05:09. Przywrócić je?"}));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- older\r\n"));
        // Neither file remains: the refused one is deleted, and the accepted one is replaced by
        // this session's own journal.
        for (const QString &path : std::as_const(left))
            QVERIFY(!QFileInfo::exists(path));
        prompts.answers.enqueue(Prompts::Answer::No);
        QVERIFY(form.close());
        recoveryStore().writer().flush();
        QVERIFY(!QFileInfo::exists(ownJournal("M00")));
    }

    // The keeper of an editor whose text comes to belong to another file without a reload
    // keeps one journal, under the new file's name.
    void journalFollowsItsSubject()
    {
        QWidget window;
        auto *editor = new CodeEditor(&window);
        JournalSubject current = subject("M00");
        LoadedFile file;
        file.remember(missionFile("M00"), kDiskScript);
        // The subject and the loaded file are handed over as functions that refer to the local
        // variables. The keeper can thus see a new subject at its next write without being told.
        auto *keeper = new JournalKeeper(
            editor, [&current] { return current; }, [&file]() -> const LoadedFile & { return file; },
            [](const QString &) {}, &window);
        // Comes after the keeper is made, because the timer is looked up among the children of the
        // window.
        hurry(window);
        editor->loadBytes(kDiskScript);
        type(editor, "a");
        QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(ownJournal("M00"))));

        // Only the variable changes; the text is not loaded again. The next keystroke has to move
        // the journal from M00 to M01.
        current = subject("M01");
        type(editor, "b");
        QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(ownJournal("M01"))));
        // A flush once more before looking for the old file, so that a removal queued behind the
        // write of the new one has been carried out too.
        recoveryStore().writer().flush();
        QVERIFY(!QFileInfo::exists(ownJournal("M00")));
        const auto journal = readJournal(ownJournal("M01"));
        QVERIFY(journal);
        QVERIFY(journal->subject == subject("M01"));
        QCOMPARE(journal->text, editor->textBytes());
        QCOMPARE(editor->checkBytes(), "ba" + kDiskScript);

        // Ends the journal without a save or a question, and the flush below waits for the file to
        // go.
        keeper->discard();
        recoveryStore().writer().flush();
        QVERIFY(!QFileInfo::exists(ownJournal("M01")));
    }

    void campaignFileRecovery()
    {
        const JournalSubject about = JournalSubject::of(m_game, "Alpha", "", "Description.txt");
        // These edits began when there was no such file: it did not exist, had size 0 and no time.
        // The mission is empty because the file belongs to the campaign itself.
        Journal journal{about, DiskState::of(false, 0, QDateTime(), QByteArray()),
                        QDateTime(QDate(2026, 3, 7), QTime(9, 0, 1)), kRecoveredText};
        const QString left = recoveryStore().folder() + "leftdescription/" + about.journalFileName();
        writeRaw(left, encodeJournal(journal));
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        // Queued after the campaign is open, since this question belongs to opening the
        // description and not to opening the campaign. The exact list checked below would show an
        // extra question.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        QByteArray shownText;
        bool modified = false;
        // Runs in place of the modal dialog and copies what the editor shows, because the dialog
        // is gone once the click returns. The cast holds as long as this button opens a TForm3.
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            auto &editor = static_cast<TForm3 &>(dialog);
            shownText = editor.SynEdit1->textBytes();
            modified = editor.SynEdit1->modifiedFlag();
            return int(QDialog::Rejected);
        });
        form.ToolButton18Click();
        QCOMPARE(prompts.shown,
                 QStringList{"Znaleziono niezapisane zmiany pliku Description.txt kampanii Alpha z 7.03.2026 09:00:01. Przywrócić je?"});
        QCOMPARE(shownText, kRecoveredText);
        QVERIFY(modified);
        // Restoring fills only the editor; the file that never existed is still not created.
        QVERIFY(!QFileInfo::exists(m_game + "Data/Campaigns/Alpha/Description.txt"));
        QVERIFY(!QFileInfo::exists(left));
        recoveryStore().writer().flush();
        const QString own = recoveryStore().madeSessionFolder() + about.journalFileName();
        QCOMPARE(readJournal(own)->text, kRecoveredText);
        // The edits were neither saved nor refused, so their journal is still there and would
        // disturb later tests that share the store.
        QFile::remove(own);
    }

    void badJournalIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        Journal other{JournalSubject::of("/elsewhere/", "Alpha", "M00", "Mission.lua"),
                      DiskState::of(true, 1, QDateTime::currentDateTime(), "x"), QDateTime::currentDateTime(), "y"};
        // The literal is split because E would be read as one more digit of the \x escape. The
        // length is passed since the bytes contain NULs.
        QTest::newRow("not a journal") << QByteArray("\x7f" "ELF\0\0garbage\n\nmore", 18);
        QTest::newRow("cut short") << encodeJournal(other).chopped(1);
        QTest::newRow("another game's, under this one's name") << encodeJournal(other);
        // This game's own (the test puts its folder in), with a text that disagrees with its header.
        Journal own{JournalSubject{"GAME", "Alpha", "M00", "Mission.lua"},
                    DiskState::of(true, kDiskScript.size(), QDateTime::currentDateTime(), kDiskScript),
                    QDateTime::currentDateTime(), "-- lost\r\n"};
        // One byte less here and one more in the next row: the length in the header must match the
        // text exactly, not just be at least or at most reached.
        QTest::newRow("this mission's, text cut short") << encodeJournal(own).chopped(1);
        QTest::newRow("this mission's, text longer") << encodeJournal(own) + "x";
    }

    void badJournalIgnored()
    {
        QFETCH(QByteArray, bytes);
        // Rows are built before init sets m_game, so they hold a mark that is replaced here by the
        // real folder, encoded as the header expects. Rows without that line stay as they are.
        // With the right game in place, only the wrong text length can be the reason to refuse the
        // journal.
        bytes.replace("\ngame=GAME\n", "\ngame=" + m_game.toUtf8().toPercentEncoding("/ ") + "\n");
        const QString path = recoveryStore().folder() + "foreign/" + subject("M00").journalFileName();
        writeRaw(path, bytes);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(form.SynEdit1->checkBytes(), kDiskScript);
        // An unreadable or foreign journal must be passed over and not deleted, down to its last
        // byte.
        QCOMPARE(readFileBytes(path), bytes);
        QFile::remove(path);
    }

    // Text of a mission that no longer exists cannot be put into an editor, so it is written to a
    // file under odzyskane and the user is told. A second opening must stay silent, since the
    // journal is gone by then.
    void journalOfMissingMissionSavedOnce()
    {
        const QString left = leaveJournal(subject("M07"), QByteArray(), kRecoveredText);
        const QString kept = leaveJournal(subject("M00"), kDiskScript, "kept");
        ScriptedPrompts prompts;
        // One answer for two messages: the note about M07 only informs, and the No belongs to the
        // question about M00.
        prompts.answers.enqueue(Prompts::Answer::No);
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(prompts.shown.size(), 2);
        // The name joins campaign, mission, time and file. The time is written 14-05-09 because
        // Windows allows no colon in file names.
        const QString copy = recoveryStore().folder() + "odzyskane/Alpha M07 2026-03-07 14-05-09 Mission.lua";
        QCOMPARE(prompts.shown.first(),
                 "Znaleziono niezapisane zmiany pliku Mission.lua misji M07 z 7.03.2026 14:05:09, której nie ma już "
                 "w kampanii. Zapisano je w pliku:\n" + QDir::toNativeSeparators(copy));
        QVERIFY(prompts.shown.last().startsWith("Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z "));
        QCOMPARE(readFileBytes(copy), kRecoveredText);
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(!QFileInfo::exists(kept));
        prompts.shown.clear();
        openCampaign(form, prompts, "Alpha");
        QVERIFY(prompts.shown.isEmpty());
    }

    void unwritableRecoveryFolder()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        hurry(form);
        openCampaign(form, prompts, "Alpha");
        // The folder of this program's journals is replaced by a file: every write fails for real.
        const QString session = recoveryStore().sessionFolder();
        QVERIFY(!session.isEmpty());
        // Finishes pending writes first, so that none of them can meet the folder while it is
        // being removed.
        recoveryStore().writer().flush();
        QVERIFY(QDir(session).removeRecursively());
        // The path without its last slash names the folder itself, so a plain file now stands
        // where the folder has to be.
        writeRaw(session.chopped(1), "in the way");
        type(form.SynEdit1, "x");
        QTRY_VERIFY(form.statusBar()->currentMessage().startsWith(
            "Niezapisane zmiany nie są zabezpieczane na wypadek awarii. Błąd pliku"));
        form.statusBar()->clearMessage();
        type(form.SynEdit1, "y");
        // Ten times the hurried delay, so a second write has been tried and has failed.
        // processEvents then delivers its result to the window, and the empty status bar shows
        // that the failure is told only once.
        QTest::qWait(200);
        recoveryStore().writer().flush();
        QCoreApplication::processEvents();
        QCOMPARE(form.statusBar()->currentMessage(), QString());
        QVERIFY(form.SynEdit1->modifiedFlag());
        QVERIFY(form.SynEdit1->checkBytes().startsWith("yx"));
        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.ToolButton12Click();
        // Failing journals must not stop an ordinary save.
        QCOMPARE(readFileBytes(missionFile("M00")), "yx" + kDiskScript);
        // Clears the way again, because the tests that follow use the same session folder.
        QVERIFY(QFile::remove(session.chopped(1)));
        QVERIFY(QDir().mkpath(session));
    }

    void killedProgramGivesTextBack()
    {
        // Inside this test the name means a folder of its own and hides the function dataHome().
        // Both programs share that folder, as two runs on one computer would, while the store of
        // the test process stays out of it.
        const QString dataHome = m_dir.path() + QStringLiteral("/data%1").arg(m_run);
        // Polish letters typed (as UTF-8) into the CP1250 script come back as its own bytes.
        const QByteArray typed = bytesOf("-- typed \xc4\x8d\xc4\x85\xc5\x9b\0 end\r\n");
        // The same text with each letter as one byte, so the six bytes of the three letters shrink
        // to three. The NUL has to survive the typing, the journal and the recovery.
        const QByteArray typedInFile = bytesOf("-- typed \xe8\xb9\x9c\0 end\r\n");
        {
            Program first(m_game, dataHome);
            QVERIFY(first.started());
            QCOMPARE(first.command("campaign Alpha"), QStringList());
            // Sent as hex digits, so NUL bytes and line ends cannot break up the command.
            QCOMPARE(first.command("type " + typed.toHex()), QStringList());
            QTRY_COMPARE_WITH_TIMEOUT(journalsUnder(dataHome).size(), 1, 10000);
            // A file that exists may not be readable as a journal yet, and killing the program
            // before it is would test something else.
            QTRY_VERIFY_WITH_TIMEOUT(readJournal(journalsUnder(dataHome).first()), 5000);
            first.kill();
        }
        Program second(m_game, dataHome);
        QVERIFY(second.started());
        // Given before the campaign is opened, because the question comes up while that command is
        // still running.
        QCOMPARE(second.command("answer yes"), QStringList());
        const QStringList asked = second.command("campaign Alpha");
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith("asked Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z "), qPrintable(asked.first()));
        QVERIFY(asked.first().endsWith(". Przywrócić je?"));
        QCOMPARE(second.text(), typedInFile + kDiskScript);
        QCOMPARE(readFileBytes(missionFile("M00")), kDiskScript);
    }

    void drivenCaretGoesToALine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("first") << 1 << "--" + kDiskScript;
        QTest::newRow("after the last line end") << 2 << kDiskScript + "--";
    }

    void drivenCaretGoesToALine()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, text);
        Program program(m_game, m_dir.path() + QStringLiteral("/data%1").arg(m_run));
        QVERIFY(program.started());
        QCOMPARE(program.command("campaign Alpha"), QStringList());
        QCOMPARE(program.command("line " + QByteArray::number(line)), QStringList());
        QCOMPARE(program.command("type " + QByteArray("--").toHex()), QStringList());
        QCOMPARE(program.text(), text);
        program.kill();
    }

    // However the editor ends, its checker processes end with it.
    void checkersEndWithTheEditor_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("closed") << false;
        QTest::newRow("killed") << true;
    }

    void checkersEndWithTheEditor()
    {
        QFETCH(bool, killed);
        const QString dataHome = m_dir.path() + QStringLiteral("/data%1").arg(m_run);
        // The path lies inside this test's own game folder, so only checkers started for this game
        // are counted.
        const QString checker = m_game + GamePaths::CheckerProgram;
        Program program(m_game, dataHome);
        QVERIFY(program.started());
        program.command("campaign Alpha");
        QTRY_VERIFY_WITH_TIMEOUT(!processesOf(checker).isEmpty(), 10000);
        if (killed) {
            program.kill();
        } else {
            program.command("quit");
            QVERIFY(program.finished());
        }
        // Processes take a moment to disappear after their parent, so their end is waited for and
        // not checked once.
        QTRY_VERIFY_WITH_TIMEOUT(processesOf(checker).isEmpty(), 5000);
    }

    // Później in one run: the journal is there for the next one.
    void laterOffersAgainInTheNextRun()
    {
        const QString dataHome = m_dir.path() + QStringLiteral("/data%1").arg(m_run);
        {
            Program first(m_game, dataHome);
            QVERIFY(first.started());
            QCOMPARE(first.command("campaign Alpha"), QStringList());
            // 4c is the hex code of "L", which the third run must find at the start of the script.
            QCOMPARE(first.command("type 4c"), QStringList());
            QTRY_COMPARE_WITH_TIMEOUT(journalsUnder(dataHome).size(), 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(readJournal(journalsUnder(dataHome).first()), 5000);
            first.kill();
        }
        {
            Program second(m_game, dataHome);
            QVERIFY(second.started());
            QCOMPARE(second.command("answer later"), QStringList());
            QCOMPARE(second.command("campaign Alpha").size(), 1);
            QCOMPARE(second.text(), kDiskScript);
            // Still exactly one journal: the second run neither deleted the one it put off nor
            // added its own for a text nobody edited.
            QCOMPARE(journalsUnder(dataHome).size(), 1);
            second.kill();
        }
        Program third(m_game, dataHome);
        QVERIFY(third.started());
        QCOMPARE(third.command("answer yes"), QStringList());
        QCOMPARE(third.command("campaign Alpha").size(), 1);
        QCOMPARE(third.text(), "L" + kDiskScript);
    }

    void leftLockFiles_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no lock file") << QByteArray() << false << true;
        // A QByteArray made from "" is empty but not null, unlike the one in the row above. The
        // test writes a lock file for this row and none for that one.
        QTest::newRow("empty, the holder killed as it made it") << QByteArray("") << false << true;
        QTest::newRow("naming a process that ended") << QByteArray("999999\ngrimwake-editor\nhost\n") << false << true;
        QTest::newRow("unreadable bytes") << QByteArray("\xff\x00\x01", 3) << false << true;
        QTest::newRow("held by a running copy") << QByteArray("") << true << false;
    }

    // A left folder's lock counts only while its holder runs, whatever its file holds.
    void leftLockFiles()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, held);
        QFETCH(bool, offered);
        const QString left = leaveJournal(subject("M00"), kDiskScript, kRecoveredText);
        // The lock file stands beside the journal's folder and has the folder's name with .lock
        // added.
        const QString folder = QFileInfo(left).path();
        if (!lock.isNull())
            writeRaw(folder + ".lock", lock);
        SafeFolder::Lock running;
        if (held)
            running = DataFolder::open(recoveryStore().folder(), false).lock(QFileInfo(folder).fileName() + ".lock", 0);
        ScriptedPrompts prompts;
        // Queued even for the row where nothing may be offered. If the question came there after
        // all, the text would be restored and the checks below would fail.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(prompts.shown.size(), offered ? 1 : 0);
        QCOMPARE(form.SynEdit1->checkBytes(), offered ? kRecoveredText : kDiskScript);
        QCOMPARE(QFileInfo::exists(left), !offered);
        // Given back before the clean-up, so that the folder is not held any longer than the test
        // needs.
        running.release();
        QFile::remove(left);
        form.SynEdit1->setModifiedFlag(false);
    }

    void recoveryLinksAreLeftAlone_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::newRow("left folder linked to an outside folder") << "folder";
        QTest::newRow("left journal linked to an outside journal") << "journal";
        QTest::newRow("left journal a hard link of an outside journal") << "hard link";
        QTest::newRow("odzyskane linked to an outside folder") << "odzyskane";
    }

    // Links planted among the journals lead nowhere: an outside journal is neither offered nor deleted,
    // no text is written outside, and the link stays, told once.
    void recoveryLinksAreLeftAlone()
    {
        QFETCH(QString, plant);
        const QString outside = m_dir.path() + QStringLiteral("/outside%1").arg(m_run);
        // Only text of a mission that is missing gets written to odzyskane, so that row needs M07,
        // which init does not create.
        const JournalSubject about = plant == "odzyskane" ? subject("M07") : subject("M00");
        Journal journal{about, DiskState::of(true, kDiskScript.size(), QDateTime::currentDateTime(), kDiskScript),
                        QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)), kRecoveredText};
        writeRaw(outside + "/" + about.journalFileName(), encodeJournal(journal));
        const QString store = recoveryStore().folder();
#ifdef Q_OS_WIN
        // Windows may refuse to make symbolic links for an ordinary user. Hard links have no such
        // limit, so that row is run in any case.
        if (plant != "hard link" && !symbolicLinksAllowed(outside))
            QSKIP(NoSymbolicLinks);
#endif
        QString link;
        bool made = false;
        if (plant == "folder") {
            link = store + QStringLiteral("linked%1").arg(m_run);
            made = makeSymbolicLink(outside, link);
        } else if (plant == "journal" || plant == "hard link") {
            QVERIFY(QDir().mkpath(store + QStringLiteral("left%1").arg(m_run)));
            link = store + QStringLiteral("left%1/").arg(m_run) + about.journalFileName();
            const QString from = outside + "/" + about.journalFileName();
            made = plant == "journal" ? makeSymbolicLink(from, link) : makeHardLink(from, link);
        } else {
            // A real journal of the missing mission, without which the program would have no
            // reason to write into odzyskane.
            leaveJournal(about, QByteArray(), kRecoveredText);
            link = store + "odzyskane";
            // An earlier test may have created the real folder, and a link cannot be made while
            // that name is taken.
            QDir(link).removeRecursively();
            made = makeSymbolicLink(outside, link);
        }
        QVERIFY(made);
        // Names and contents from before the run. Compared again afterwards, they reveal a file
        // that was deleted, changed or added outside.
        QMap<QString, QByteArray> before;
        for (const QString &name : QDir(outside).entryList(QDir::Files))
            before.insert(name, readFileBytes(outside + "/" + name));

        ScriptedPrompts prompts;
        // No is the answer that deletes a journal. If an outside one were offered by mistake, both
        // the list of questions and the comparison of the outside files would show it.
        prompts.answers << Prompts::Answer::No << Prompts::Answer::No;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.shown.join('\n')));
        QCOMPARE(form.SynEdit1->checkBytes(), kDiskScript);
        QCOMPARE(form.statusBar()->currentMessage(), AppTexts::DataLinkLeft.arg(QDir::toNativeSeparators(link)));
        form.statusBar()->clearMessage();
        // The second opening finds the same link and must say nothing, so the cleared status bar
        // stays empty.
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(form.statusBar()->currentMessage(), QString());

        QMap<QString, QByteArray> after;
        for (const QString &name : QDir(outside).entryList(QDir::Files))
            after.insert(name, readFileBytes(outside + "/" + name));
        QCOMPARE(after, before);
        // A hard link cannot be told from an ordinary file by isSymLink, so for that row it is
        // only checked that the file is still there.
        QVERIFY(plant == "hard link" ? QFileInfo(link).isFile() : QFileInfo(link).isSymLink());
        // Removes the link and not what it leads to. rmdir below takes away only an empty folder
        // and does nothing in rows that made none, and the loop clears the journal that the
        // odzyskane row left.
        QFile::remove(link);
        QDir(store).rmdir(QStringLiteral("left%1").arg(m_run));
        for (const QString &left : journalsUnder(store))
            QFile::remove(left);
    }

    // The history's lock file left empty by a program killed as it made it keeps no one waiting:
    // the save keeps its version at once, and the program ends as soon as its window closes.
    void leavingNeverWaitsForTheHistory()
    {
        const QString dataHome = m_dir.path() + QStringLiteral("/data%1").arg(m_run);
        // Points at the history folder of the program started below, so the test can prepare it
        // beforehand and read it afterwards.
        FileHistory history(dataHome + "/grimwake-editor/history/");
        // One version has to exist first: its path leads to the folder in which the empty lock
        // file is then planted.
        QCOMPARE(history.keep(m_game, missionFile("M00"), "-- seed\r\n", kDiskScript, VersionCause::Save),
                 FileHistory::Keeping::Kept);
        const QString lock = QFileInfo(history.versions(m_game, missionFile("M00")).first().path).path() + "/.lock";
        QFile::remove(lock);
        writeRaw(lock, QByteArray(""));
        QVERIFY(QFileInfo(lock).isFile() && QFileInfo(lock).size() == 0);
        Program program(m_game, dataHome);
        QVERIFY(program.started());
        program.command("campaign Alpha");
        program.command("type 41");
        QCOMPARE(program.command("save"), QStringList());
        // The program typed 41, hex for "A", before saving, so the file now differs from
        // kDiskScript and the first version must still hold the text without that letter.
        QCOMPARE(bytesOf(history.versions(m_game, missionFile("M00"))).first(), kDiskScript);
        program.command("quit");
        QVERIFY(program.finished());
    }

    void secondCopyLeavesJournalsOfRunningOne()
    {
        const QString dataHome = m_dir.path() + QStringLiteral("/data%1").arg(m_run);
        Program first(m_game, dataHome);
        QVERIFY(first.started());
        first.command("campaign Alpha");
        first.command("type 41");
        QTRY_COMPARE_WITH_TIMEOUT(journalsUnder(dataHome).size(), 1, 10000);
        // Only one program has run so far, so this is the first one's journal, and its path is
        // followed through the rest of the test.
        const QString journal = journalsUnder(dataHome).first();

        Program second(m_game, dataHome);
        QVERIFY(second.started());
        // The second copy would accept any offer, so the empty reply to the next command proves
        // that it was not asked at all.
        QCOMPARE(second.command("answer yes"), QStringList());
        QCOMPARE(second.command("campaign Alpha"), QStringList());
        QCOMPARE(second.text(), kDiskScript);
        QVERIFY(QFileInfo::exists(journal));

        // With its holder gone the folder no longer counts as in use. The copy that is still
        // running then offers the journal when it opens the campaign again, without being
        // restarted.
        first.kill();
        const QStringList asked = second.command("campaign Alpha");
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().startsWith("asked Znaleziono niezapisane zmiany pliku Mission.lua misji M00 w kampanii Alpha z "));
        QCOMPARE(second.text(), "A" + kDiskScript);
        // Once its text has been restored, the journal of the killed program is gone and cannot be
        // offered a second time.
        QVERIFY(!QFileInfo::exists(journal));
    }
};

// Creates the application object that the windows need and runs the tests in the order of their
// slots. The moc file is included below it because the class is declared in this source file and
// not in a header.
QTEST_MAIN(TestJournal)
#include "test_journal.moc"
