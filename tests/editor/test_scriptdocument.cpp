#include "common/fileerror.h"
#include "common/filehistory.h"
#include "common/recoveryjournal.h"
#include "common/recoverystore.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/journalkeeper.h"
#include "editor/scriptdocument.h"
#include "platform.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Made before the program's journal store, so it is still there when the store ends at exit.
const QTemporaryDir &dataHome()
{
    static const QTemporaryDir dir;
    return dir;
}

// A script another program rewrites: new bytes, and a new file in its place as editors write it.
void rewriteOutside(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QFile::remove(path));
    writeRaw(path, bytes);
}

} // namespace

// A script's file life with no window around it: an editor, its document, a scripted user.
class TestScriptDocument : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_game;
    QString m_path;
    int m_run = 0;

    struct Fixture
    {
        ScriptedPrompts prompts;
        CodeEditor editor;
        ScriptDocument document{&editor};
        QSignalSpy notices{&document, &ScriptDocument::notice};
    };

    void setUp(Fixture &f, bool journal = false)
    {
        f.document.setGameFolder(m_game);
        f.document.setQuestionTitle("Edytor Kampanii - M03");
        if (journal) {
            f.document.keepJournal([this] { return JournalSubject::of(m_game, "Alpha", "M03", "Mission.lua"); });
            auto *timer = f.document.findChild<QTimer *>("JournalTimer");
            QVERIFY(timer);
            timer->setInterval(20);
        }
        f.document.load(m_path);
    }

    QString journalPath() const
    {
        return recoveryStore().madeSessionFolder()
            + JournalSubject::of(m_game, "Alpha", "M03", "Mission.lua").journalFileName();
    }

    static void type(CodeEditor &editor, const QString &text)
    {
        editor.setCursorPosition(0, 0);
        QTest::keyClicks(&editor, text);
    }

    QList<FileVersion> versions() const { return fileHistory().versions(m_game, m_path); }

private slots:
    void initTestCase()
    {
        QVERIFY(dataHome().isValid());
        qputenv(DataHomeVariable, dataHome().path().toUtf8());
        QVERIFY(recoveryStore().folder().startsWith(dataHome().path()));
    }

    void init()
    {
        m_game = m_dir.path() + QStringLiteral("/game%1/").arg(++m_run);
        m_path = m_game + "Data/Campaigns/Alpha/BriefingRoom/M03/Mission.lua";
        writeRaw(m_path, "-- one\nx = 1\n");
        m_game = QFileInfo(m_game).canonicalFilePath() + "/";
        m_path = QFileInfo(m_path).canonicalFilePath();
    }

    // A save writes the text with CR LF, keeps what it replaced as a version and leaves no edits.
    void saveKeepsTheReplacedBytes()
    {
        Fixture f;
        setUp(f);
        QCOMPARE(f.document.path(), m_path);
        QCOMPARE(f.document.fileName(), QString("Mission.lua"));
        type(f.editor, "-- ");
        QVERIFY(f.document.isModified());
        QVERIFY(f.document.save());
        QCOMPARE(readFileBytes(m_path), QByteArray("-- -- one\r\nx = 1\r\n"));
        QVERIFY(!f.document.isModified());
        QCOMPARE(f.document.loadedFile().bytes(), QByteArray("-- -- one\r\nx = 1\r\n"));
        const QList<FileVersion> kept = versions();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().cause, VersionCause::Save);
        QCOMPARE(FileHistory::read(kept.first()), QByteArray("-- one\nx = 1\n"));
        QVERIFY(f.prompts.shown.isEmpty());
        QVERIFY(f.prompts.errors.isEmpty());
    }

    // Another program changed the file since the load: nothing is written over it unasked.
    void saveOverAChangeOutsideAsks_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Nie keeps the other program's file") << false;
        QTest::newRow("Tak replaces it, kept as a version") << true;
    }

    void saveOverAChangeOutsideAsks()
    {
        QFETCH(bool, replace);
        Fixture f;
        setUp(f);
        type(f.editor, "mine ");
        rewriteOutside(m_path, "theirs\r\n");
        f.prompts.answers.enqueue(replace ? Prompts::Answer::Yes : Prompts::Answer::No);
        QCOMPARE(f.document.save(), replace);
        QCOMPARE(f.prompts.shown, QStringList{EditorTexts::ChangedOutsideQuestion.arg("Mission.lua")});
        QVERIFY(f.prompts.errors.isEmpty());
        QCOMPARE(f.document.isModified(), !replace);
        QCOMPARE(readFileBytes(m_path), replace ? QByteArray("mine -- one\r\nx = 1\r\n") : QByteArray("theirs\r\n"));
        const QList<FileVersion> kept = versions();
        QCOMPARE(kept.size(), replace ? 1 : 0);
        if (replace) {
            QCOMPARE(kept.first().cause, VersionCause::ReplacedOutside);
            QCOMPARE(FileHistory::read(kept.first()), QByteArray("theirs\r\n"));
        }
    }

    // A failed write is shown once, throws nothing and keeps the edits and the file as they were.
    void failedSaveIsShownAndKeepsTheEdits()
    {
        Fixture f;
        setUp(f);
        type(f.editor, "precious ");
        // A folder in the script's place: every write fails, also for root.
        QVERIFY(QFile::remove(m_path));
        QVERIFY(QDir().mkpath(m_path));
        QVERIFY(!f.document.save());
        QVERIFY(f.prompts.shown.isEmpty());
        QCOMPARE(f.prompts.errors.size(), 1);
        QVERIFY(f.document.isModified());
        QCOMPARE(f.editor.textBytes(), QByteArray("precious -- one\nx = 1\n"));
        QVERIFY(QFileInfo(m_path).isDir());
    }

    // The one question before the text is left, and what each answer does to the file and the journal.
    void askBeforeLeaving_data()
    {
        QTest::addColumn<Prompts::Answer>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<bool>("journalKept");
        const QByteArray before = "-- one\nx = 1\n";
        QTest::newRow("Tak saves") << Prompts::Answer::Yes << true << QByteArray("edit -- one\r\nx = 1\r\n") << false;
        QTest::newRow("Nie drops the edits and their journal") << Prompts::Answer::No << true << before << false;
        QTest::newRow("Anuluj stays with both") << Prompts::Answer::Cancel << false << before << true;
    }

    void askBeforeLeaving()
    {
        QFETCH(Prompts::Answer, answer);
        QFETCH(bool, goesOn);
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, journalKept);
        Fixture f;
        setUp(f, true);
        QVERIFY(f.document.askBeforeLeaving());
        type(f.editor, "edit ");
        QTRY_VERIFY((recoveryStore().writer().flush(), QFileInfo::exists(journalPath())));
        f.prompts.answers.enqueue(answer);
        QCOMPARE(f.document.askBeforeLeaving(), goesOn);
        QCOMPARE(f.prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Mission.lua")});
        QCOMPARE(f.prompts.titles, QStringList{"Edytor Kampanii - M03"});
        QCOMPARE(readFileBytes(m_path), onDisk);
        recoveryStore().writer().flush();
        QCOMPARE(QFileInfo::exists(journalPath()), journalKept);
        QCOMPARE(f.editor.textBytes(), QByteArray("edit -- one\nx = 1\n"));
        if (journalKept)
            QCOMPARE(readJournal(journalPath())->text, f.editor.textBytes());
        // The journal goes with the text it kept.
        f.editor.clearText();
    }

    // A text that belongs to no file has nowhere to be saved: nothing is asked.
    void textOfNoFileIsNotAskedAbout()
    {
        Fixture f;
        setUp(f);
        f.document.forget();
        QVERIFY(f.document.path().isEmpty());
        type(f.editor, "x");
        QVERIFY(f.document.askBeforeLeaving());
        QVERIFY(!f.document.save());
        QVERIFY(f.prompts.shown.isEmpty());
        QCOMPARE(readFileBytes(m_path), QByteArray("-- one\nx = 1\n"));
    }

    // A load that fails leaves an empty text of no loaded file, and the path it had.
    void failedLoadThrowsAndKeepsThePath()
    {
        Fixture f;
        setUp(f);
        const QString folder = m_game + "Data/Campaigns/Alpha/BriefingRoom/M04/Mission.lua";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY_THROWS_EXCEPTION(FileError, f.document.load(folder));
        QCOMPARE(f.document.path(), m_path);
        QVERIFY(!f.document.loadedFile().isKnown());
        QCOMPARE(f.editor.textBytes(), QByteArray());
        // A missing file is an empty script, not a failure.
        f.document.load(m_game + "none.lua");
        QCOMPARE(f.document.fileName(), QString("none.lua"));
        QVERIFY(f.document.loadedFile().isKnown() && !f.document.loadedFile().existed());
    }

    // Without edits the text follows the file where caret and view were, the bytes it showed kept.
    void unchangedTextFollowsTheDisk()
    {
        Fixture f;
        setUp(f);
        f.editor.setCursorPosition(1, 2);
        rewriteOutside(m_path, "-- two\nx = 2\ny = 3\n");
        f.document.followChangeOnDisk();
        QCOMPARE(f.editor.textBytes(), QByteArray("-- two\nx = 2\ny = 3\n"));
        QVERIFY(!f.document.isModified());
        int line = -1, index = -1;
        f.editor.getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 2);
        QCOMPARE(f.notices.size(), 0);
        const QList<FileVersion> kept = versions();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().cause, VersionCause::Reloaded);
        QCOMPARE(FileHistory::read(kept.first()), QByteArray("-- one\nx = 1\n"));
        // Nothing changed since: nothing more happens.
        f.document.followChangeOnDisk();
        QCOMPARE(versions().size(), 1);
        QCOMPARE(f.notices.size(), 0);
    }

    // Edits, or a file that is gone, stay in the editor; the user is told once.
    void editsOrAGoneFileAreToldOnce_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("edited, file changed") << true;
        QTest::newRow("unedited, file deleted") << false;
    }

    void editsOrAGoneFileAreToldOnce()
    {
        QFETCH(bool, edited);
        Fixture f;
        setUp(f);
        if (edited) {
            type(f.editor, "kept ");
            rewriteOutside(m_path, "theirs\r\n");
        } else {
            QVERIFY(QFile::remove(m_path));
        }
        const QByteArray text = f.editor.textBytes();
        f.document.followChangeOnDisk();
        f.document.followChangeOnDisk();
        QCOMPARE(f.notices.size(), 1);
        QCOMPARE(f.notices.first().first().toString(), EditorTexts::ChangedOnDiskNotice.arg("Mission.lua"));
        QCOMPARE(f.editor.textBytes(), text);
        QCOMPARE(f.document.isModified(), edited);
        QVERIFY(versions().isEmpty());
    }

    // A restored version asks about the edits first and becomes unsaved edits that can be undone.
    void restoredVersionAsksFirst()
    {
        Fixture f;
        setUp(f);
        type(f.editor, "edit ");
        f.prompts.answers.enqueue(Prompts::Answer::Cancel);
        QVERIFY(!f.document.restoreVersion("-- old\r\n"));
        QCOMPARE(f.editor.textBytes(), QByteArray("edit -- one\nx = 1\n"));

        f.prompts.answers.enqueue(Prompts::Answer::No);
        QVERIFY(f.document.restoreVersion("-- old\r\n"));
        QCOMPARE(f.prompts.shown.size(), 2);
        QCOMPARE(f.editor.textBytes(), QByteArray("-- old\r\n"));
        QVERIFY(f.document.isModified());
        QCOMPARE(readFileBytes(m_path), QByteArray("-- one\nx = 1\n"));
        f.editor.undo();
        QCOMPARE(f.editor.textBytes(), QByteArray("edit -- one\nx = 1\n"));
    }
};

QTEST_MAIN(TestScriptDocument)
#include "test_scriptdocument.moc"
