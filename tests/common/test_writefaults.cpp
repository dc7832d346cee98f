// Every command that writes a file, under real write faults: a full file system
// (a small tmpfs, when the tests run as root) and write() or fsync() failing
// through the preloaded shim. The previous file must stay as it was, nothing
// short may be left, the failure must be reported, and unsaved edits kept.
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "campaigns/scaffold.h"
#include "common/fileerror.h"
#include "common/filehistory.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "wizard/scriptdiffdialog.h"
#include "wizard/wizarddialog.h"
#include "drivenprogram.h"
#include "platform.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QComboBox>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

#include <cerrno>

namespace {

enum class Fault { FullDisk, WriteFails, SyncFails };

#ifdef Q_OS_WIN
const char *const kNoShim = "Windows preloads no library into a program: the fault shim is for Linux.";
const char *const kNoFullDisk = "A full disk needs a small drive (GRIMWAKE_SMALL_DRIVE; scripts/windows maps one to a "
                                "tmpfs when it runs as root).";
#else
const char *const kNoShim = "The fault shim is not preloaded (run this test through ctest).";
const char *const kNoFullDisk = "A full file system needs a tmpfs, which only root can mount here.";
#endif

bool shimLoaded()
{
#ifdef Q_OS_WIN
    return false;
#else
    return dlsym(RTLD_DEFAULT, "grimwake_fault_shim_loaded") != nullptr;
#endif
}

// Every file under a folder with its size, to show that nothing new or short was left.
QMap<QString, qint64> filesUnder(const QString &folder)
{
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(it.filePath(), it.fileInfo().size());
    }
    return files;
}

// A script that is larger than the toolkit's write buffer when large, with every byte value.
QByteArray oldScript(bool large)
{
    QByteArray bytes = "-- old script\r\n";
    for (int i = 0; bytes.size() < (large ? 100 * 1024 : 900); ++i)
        bytes += QByteArray("x = ") + QByteArray::number(i) + " -- \xe8\xb9\x00\xff\r\n";
    return bytes;
}

} // namespace

class TestWriteFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_game;
    bool m_mounted = false;

    QString campaign() const { return m_game + "Data/Campaigns/C"; }
    QString mission() const { return campaign() + "/BriefingRoom/M00/Mission.lua"; }
    QString missionsLua() const { return campaign() + "/BriefingRoom/Missions.lua"; }

    // Makes the fault happen from now on, for the files under the game folder.
    void startFault(Fault fault)
    {
        if (fault == Fault::FullDisk) {
            // Fills what the file system has left.
            QFile filler(m_root + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, '\0');
            while (filler.write(block) == block.size()) {
            }
            return;
        }
        qputenv("GRIMWAKE_FAULT_DIR", m_game.toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", fault == Fault::WriteFails ? "write" : "fsync");
        qputenv("GRIMWAKE_FAULT_ERRNO", QByteArray::number(EIO));
    }

    // A small file system at m_root (m_mounted says whether there is one): a tmpfs mounted there, or
    // on Windows a folder on the small drive the runner gave, whatever size was asked for.
    bool mountSmallDisk(const char *size)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(size);
        if (smallDrive().isEmpty())
            return true;
        static int run = 0;
        m_root = smallDrive() + QString("/case%1").arg(++run);
        m_mounted = QDir().mkpath(m_root);
        return m_mounted;
#else
        if (!runningAsRoot())
            return true;
        m_mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", QString("size=") + size, "tmpfs", m_root}) == 0;
        return m_mounted;
#endif
    }

    static QString expectedReason(Fault fault)
    {
        return fault == Fault::FullDisk ? QStringLiteral("brak miejsca na dysku") : QStringLiteral("błąd wejścia/wyjścia");
    }

private slots:
    void cleanup()
    {
        qunsetenv("GRIMWAKE_FAULT_DIR");
        qunsetenv("GRIMWAKE_FAULT_CALL");
        qunsetenv("GRIMWAKE_FAULT_DELAY_MS");
#ifdef Q_OS_WIN
        // The small drive is the test runner's: what a case left there goes.
        if (m_mounted)
            QVERIFY(QDir(m_root).removeRecursively());
#else
        if (m_mounted)
            QCOMPARE(QProcess::execute("umount", {m_root}), 0);
#endif
        m_mounted = false;
    }

    void everyWriteFailsWhole_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("large");
        for (bool large : {false, true}) {
            const char *size = large ? "large" : "small";
            QTest::addRow("full disk, %s", size) << Fault::FullDisk << large;
            QTest::addRow("write fails, %s", size) << Fault::WriteFails << large;
            QTest::addRow("fsync fails, %s", size) << Fault::SyncFails << large;
        }
    }

    void everyWriteFailsWhole()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, large);
        static int run = 0;
        m_root = m_dir.filePath(QString("fs%1").arg(++run));
        QVERIFY(QDir().mkpath(m_root));
        if (fault == Fault::FullDisk) {
            QVERIFY(mountSmallDisk("1m"));
            if (!m_mounted)
                QSKIP(kNoFullDisk);
        } else if (!shimLoaded()) {
            QSKIP(kNoShim);
        }
        m_game = m_root + "/game/";
        const QByteArray script = oldScript(large);
        writeRaw(mission(), script);
        writeRaw(missionsLua(), script);
        writeRaw(m_game + "Data/Modules/Grimwake/Scripts/AIM_Missions.lua", script);
        startFault(fault);
        const QMap<QString, qint64> before = filesUnder(m_game);
        const QString reason = expectedReason(fault);

        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QCOMPARE(form.SynEdit1->checkBytes(), script);

        // The editor's save.
        QTest::keyClicks(form.SynEdit1, "edit ");
        form.ToolButton12Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.last().contains(reason), qPrintable(prompts.errors.last()));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(readFileBytes(mission()), script);

        // The close question's save keeps the window open.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        QVERIFY(!form.close());
        QCOMPARE(prompts.errors.size(), 2);
        QVERIFY(form.SynEdit1->modifiedFlag());

        // The wizard's write over the script.
        form.SynEdit1->setModifiedFlag(false);
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &w = static_cast<TForm4 &>(d);
            w.ComboBox1->setCurrentIndex(1);
            w.ComboBox1Change();
            w.BitBtn1->click();
            return w.result();
        });
        prompts.dialogs.enqueue([](QDialog &d) {
            auto &diff = dynamic_cast<ScriptDiffDialog &>(d);
            diff.BitBtn1->click();
            return diff.result();
        });
        form.ToolButton5Click();
        QCOMPARE(prompts.errors.size(), 3);
        QCOMPARE(readFileBytes(mission()), script);

        // The Missions.lua editor.
        bool keptEdits = false;
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            QTest::keyClicks(e.SynEdit1, "edit ");
            e.ToolButton2->click();
            keptEdits = e.SynEdit1->modifiedFlag();
            e.SynEdit1->setModifiedFlag(false);
            return int(QDialog::Rejected);
        });
        form.ToolButton13Click();
        QCOMPARE(prompts.errors.size(), 4);
        QVERIFY(keptEdits);
        QCOMPARE(readFileBytes(missionsLua()), script);
        for (const QString &error : std::as_const(prompts.errors))
            QVERIFY2(error.contains(reason), qPrintable(error));

        // A new campaign: the placeholder cannot be written, which ends the command.
        try {
            createCampaignScaffold(m_game, "Nowa", "Nowa", "ab");
            QFAIL("a new campaign was reported as made");
        } catch (const FileError &error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }

        // Nothing short or new was left anywhere: only the files that were there, as they were.
        QCOMPARE(filesUnder(m_game), before);
    }

    void scaffoldSkipsACopyThatFails()
    {
        if (!shimLoaded())
            QSKIP(kNoShim);
        m_root = m_dir.filePath("copy");
        m_game = m_root + "/game/";
        const QString module = m_game + "Data/Modules/Grimwake/";
        writeRaw(module + "Scripts/CivGroupNames.lua", oldScript(true));
        // Only the copy fails: its target lies in the new campaign's Scripts folder.
        qputenv("GRIMWAKE_FAULT_DIR", (m_game + "Data/Campaigns/Nowa/Scripts").toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", "write");
        QCOMPARE(createCampaignScaffold(m_game, "Nowa", "Nowa", ""), ScaffoldResult::Created);
        QVERIFY(QFileInfo(m_game + "Data/Campaigns/Nowa/info.ini").isFile());
        QVERIFY(!QFileInfo::exists(m_game + "Data/Campaigns/Nowa/Scripts/CivGroupNames.lua"));
        QCOMPARE(filesUnder(m_game + "Data/Campaigns/Nowa/Scripts"), (QMap<QString, qint64>()));
    }

    // A history that cannot be written never stops the save: the status bar says why, once, and
    // the next save after the fault tries again.
    void historyFaultKeepsTheSave()
    {
        if (!shimLoaded())
            QSKIP(kNoShim);
        m_root = m_dir.filePath("history");
        m_game = m_root + "/game/";
        writeRaw(mission(), "-- old\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        const auto save = [&](const char *text) {
            form.SynEdit1->insertAt(text, 0, 0);
            form.ToolButton12Click();
        };
        const QString notice = EditorTexts::VersionNotKept.arg("Mission.lua", "brak miejsca na dysku");

        QVERIFY(QDir().mkpath(FileHistory::standardFolder()));
        qputenv("GRIMWAKE_FAULT_DIR", QFileInfo(FileHistory::standardFolder()).canonicalFilePath().toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", "write");
        qputenv("GRIMWAKE_FAULT_ERRNO", QByteArray::number(ENOSPC));
        save("-- 1\r\n");
        QCOMPARE(readFileBytes(mission()), QByteArray("-- 1\r\n-- old\r\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(form.statusBar()->currentMessage(), notice);
        form.statusBar()->clearMessage();
        save("-- 2\r\n");
        QCOMPARE(form.statusBar()->currentMessage(), QString());
        QCOMPARE(readFileBytes(mission()), QByteArray("-- 2\r\n-- 1\r\n-- old\r\n"));
        QVERIFY(fileHistory().versions(m_game, mission()).isEmpty());

        // Another reason is told, once: the disk that was full now fails.
        qputenv("GRIMWAKE_FAULT_CALL", "fsync");
        qputenv("GRIMWAKE_FAULT_ERRNO", QByteArray::number(EIO));
        save("-- 2a\r\n");
        QCOMPARE(form.statusBar()->currentMessage(), EditorTexts::VersionNotKept.arg("Mission.lua", "błąd wejścia/wyjścia"));
        form.statusBar()->clearMessage();
        save("-- 2b\r\n");
        QCOMPARE(form.statusBar()->currentMessage(), QString());
        QVERIFY(fileHistory().versions(m_game, mission()).isEmpty());

        qunsetenv("GRIMWAKE_FAULT_DIR");
        const QByteArray replaced = readFileBytes(mission());
        QCOMPARE(replaced, QByteArray("-- 2b\r\n-- 2a\r\n-- 2\r\n-- 1\r\n-- old\r\n"));
        save("-- 3\r\n");
        const QList<FileVersion> versions = fileHistory().versions(m_game, mission());
        QCOMPARE(versions.size(), 1);
        QCOMPARE(FileHistory::read(versions.first()), replaced);
        QVERIFY(prompts.errors.isEmpty());

        // Told again once a version was kept in between.
        qputenv("GRIMWAKE_FAULT_DIR", QFileInfo(FileHistory::standardFolder()).canonicalFilePath().toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", "write");
        qputenv("GRIMWAKE_FAULT_ERRNO", QByteArray::number(ENOSPC));
        save("-- 4\r\n");
        QCOMPARE(form.statusBar()->currentMessage(), notice);
    }

    // On a full file system a version fails whole: the reason is given and nothing short is left.
    void historyOnAFullDisk()
    {
        m_root = m_dir.filePath("historyfs");
        QVERIFY(QDir().mkpath(m_root));
        QVERIFY(mountSmallDisk("256k"));
        if (!m_mounted)
            QSKIP(kNoFullDisk);
        m_game = m_dir.filePath("historygame") + "/";
        writeRaw(mission(), "-- old\r\n");
        FileHistory history(m_root + "/history/");
        QString failure;
        QCOMPARE(history.keep(m_game, mission(), "-- first\r\n", "-- new\r\n", VersionCause::Save, &failure),
                 FileHistory::Keeping::Kept);
        startFault(Fault::FullDisk);
        const QMap<QString, qint64> before = filesUnder(m_root + "/history");
        QCOMPARE(history.keep(m_game, mission(), oldScript(true), "-- new\r\n", VersionCause::Save, &failure),
                 FileHistory::Keeping::Failed);
        QCOMPARE(failure, expectedReason(Fault::FullDisk));
        QCOMPARE(filesUnder(m_root + "/history"), before);
        QCOMPARE(history.versions(m_game, mission()).size(), 1);
    }

    void killsWhileSavingLoseNothing_data()
    {
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("history's sync slowed") << QByteArray() << 0 << QString();
        QTest::newRow("history's sync fails") << QByteArray("fsync") << EIO << QStringLiteral("błąd wejścia/wyjścia");
        QTest::newRow("history's disk full") << QByteArray("write") << ENOSPC << QStringLiteral("brak miejsca na dysku");
    }

    // The real program killed at moments through its saves: the script is always one save's bytes
    // whole, and once a save's bytes are there, the bytes it replaced are in the history, whole
    // (where the history can be written at all; where not, the save still goes through and says why).
    void killsWhileSavingLoseNothing()
    {
        QFETCH(QByteArray, call);
        QFETCH(int, code);
        QFETCH(QString, reason);
        if (!shimLoaded())
            QSKIP(kNoShim);
        static int run = 0;
        m_root = m_dir.filePath(QString("kills%1").arg(++run));
        m_game = m_root + "/game/";
        const QString data = m_root + "/data";
        const QString history = data + "/grimwake-editor/history/";
        QVERIFY(QDir().mkpath(history));
        writeRaw(m_root + "/outside/keep.txt", "outside\n");
        QByteArray current = oldScript(true);
        writeRaw(mission(), current);
        const QMap<QString, qint64> outside = filesUnder(m_root + "/outside");

        QProcessEnvironment environment;
        environment.insert("GRIMWAKE_FAULT_DIR", QFileInfo(history).canonicalFilePath());
        if (call.isEmpty()) {
            environment.insert("GRIMWAKE_FAULT_DELAY_MS", "150");
        } else {
            environment.insert("GRIMWAKE_FAULT_CALL", QString::fromLatin1(call));
            environment.insert("GRIMWAKE_FAULT_ERRNO", QString::number(code));
        }
        QList<QByteArray> held{current};
        QList<QByteArray> replaced;
        // Killed at once, in the version's write, in its sync, in the script's write; the last save ends.
        for (const int killAfterMs : {0, 40, 120, 220, 400, -1}) {
            Program program(m_game, data, environment);
            QVERIFY(program.started());
            program.command("campaign C");
            program.command("type " + ("-- edit " + QByteArray::number(killAfterMs) + "\r\n").toHex());
            // As the save writes it: every line ended with CR LF.
            const QByteArray saving = withCrLfLineEnds(program.text());
            QVERIFY(saving.startsWith("-- edit "));
            if (killAfterMs < 0) {
                QCOMPARE(program.command("save"), QStringList());
                const QStringList status = program.command("status");
                if (!reason.isEmpty())
                    QCOMPARE(status, QStringList{"status " + EditorTexts::VersionNotKept.arg("Mission.lua", reason)});
            } else {
                program.send("save");
                QThread::msleep(ulong(killAfterMs));
            }
            program.kill();

            const QByteArray onDisk = readFileBytes(mission());
            QVERIFY2(onDisk == current || onDisk == saving, "the script is one save's bytes, whole");
            QList<QByteArray> kept;
            for (const FileVersion &version : FileHistory(history).versions(m_game, mission()))
                kept << FileHistory::read(version);
            for (const QByteArray &bytes : std::as_const(kept))
                QVERIFY2(held.contains(bytes), "every version is bytes the script held, whole");
            if (onDisk == saving) {
                replaced << current;
                current = saving;
                held << saving;
            }
            // A kill between the version and the replace may leave a version more, never one less;
            // a history that cannot be written keeps none, and nothing short.
            for (const QByteArray &bytes : std::as_const(replaced))
                QVERIFY2(kept.contains(bytes) || !reason.isEmpty(), "each replaced script is in the history, whole");
            if (!reason.isEmpty())
                QVERIFY(kept.isEmpty());
        }
        QVERIFY(!replaced.isEmpty());
        QCOMPARE(filesUnder(m_root + "/outside"), outside);
        const QStringList gameFiles = filesUnder(m_game).keys();
        QCOMPARE(gameFiles, (QStringList{m_game + "Data/Campaigns/C/BriefingRoom/M00/Mission.lua",
                                         m_game + GamePaths::CheckerProgram, m_game + GamePaths::EditorProgram}));
    }

    // The disk fills up part-way through a write: some bytes reached the file, the rest cannot.
    // The failure is reported with its reason, and the previous file stays whole.
    void writeThatFailsPartWay_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("size");
        QTest::newRow("one byte of a small file") << 1 << 900;
        QTest::newRow("a block of a large file") << 4096 << 100 * 1024;
        QTest::newRow("all but the last byte") << 100 * 1024 - 1 << 100 * 1024;
    }

    void writeThatFailsPartWay()
    {
        QFETCH(int, written);
        QFETCH(int, size);
        if (!shimLoaded())
            QSKIP(kNoShim);
        m_root = m_dir.filePath(QStringLiteral("partway%1").arg(written));
        const QString path = m_root + "/Mission.lua";
        const QByteArray old = oldScript(false);
        writeRaw(path, old);
        QByteArray bytes = oldScript(true);
        bytes.resize(size);
        qputenv("GRIMWAKE_FAULT_DIR", m_root.toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", "write");
        qputenv("GRIMWAKE_FAULT_ERRNO", QByteArray::number(ENOSPC));
        qputenv("GRIMWAKE_FAULT_AFTER", QByteArray::number(written));
        const auto after = qScopeGuard([] { qunsetenv("GRIMWAKE_FAULT_AFTER"); });
        try {
            writeFileBytes(path, bytes);
            QFAIL("the write was reported as done");
        } catch (const FileError &error) {
            QCOMPARE(error.reason(), QStringLiteral("brak miejsca na dysku"));
        }
        qunsetenv("GRIMWAKE_FAULT_DIR");
        QCOMPARE(readFileBytes(path), old);
        QCOMPARE(filesUnder(m_root), (QMap<QString, qint64>{{path, old.size()}}));
    }

    void reasonsInPolish_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("EIO") << EIO << QStringLiteral("błąd wejścia/wyjścia");
        QTest::newRow("EXDEV") << EXDEV << QStringLiteral("nie można przenieść pliku między systemami plików");
#ifdef EDQUOT
        QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("przekroczony przydział miejsca na dysku");
#endif
    }

    void reasonsInPolish()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        if (!shimLoaded())
            QSKIP(kNoShim);
        m_root = m_dir.filePath("reasons");
        QVERIFY(QDir().mkpath(m_root));
        qputenv("GRIMWAKE_FAULT_DIR", m_root.toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", "write");
        qputenv("GRIMWAKE_FAULT_ERRNO", QByteArray::number(code));
        try {
            writeFileBytes(m_root + "/Mission.lua", "x = 1\r\n");
            QFAIL("the write was reported as done");
        } catch (const FileError &error) {
            QCOMPARE(error.reason(), reason);
        }
    }
};

QTEST_MAIN(TestWriteFaults)
#include "test_writefaults.moc"
