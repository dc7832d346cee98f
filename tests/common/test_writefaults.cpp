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
#include "wizard/scriptdiffdialog.h"
#include "wizard/wizarddialog.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QComboBox>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class Fault { FullDisk, WriteFails, SyncFails };

bool shimLoaded()
{
    return dlsym(RTLD_DEFAULT, "grimwake_fault_shim_loaded") != nullptr;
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

    static QString expectedReason(Fault fault)
    {
        return fault == Fault::FullDisk ? QStringLiteral("brak miejsca na dysku") : QStringLiteral("błąd wejścia/wyjścia");
    }

private slots:
    void cleanup()
    {
        qunsetenv("GRIMWAKE_FAULT_DIR");
        qunsetenv("GRIMWAKE_FAULT_CALL");
        if (m_mounted)
            QCOMPARE(QProcess::execute("umount", {m_root}), 0);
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
            if (geteuid() != 0)
                QSKIP("A full file system needs a tmpfs, which only root can mount here.");
            QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", m_root}), 0);
            m_mounted = true;
        } else if (!shimLoaded()) {
            QSKIP("The fault shim is not preloaded (run this test through ctest).");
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
            CreateCampaignScaffold(m_game, "Nowa", "Nowa", "ab");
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
            QSKIP("The fault shim is not preloaded (run this test through ctest).");
        m_root = m_dir.filePath("copy");
        m_game = m_root + "/game/";
        const QString module = m_game + "Data/Modules/Grimwake/";
        writeRaw(module + "Scripts/CivGroupNames.lua", oldScript(true));
        // Only the copy fails: its target lies in the new campaign's Scripts folder.
        qputenv("GRIMWAKE_FAULT_DIR", (m_game + "Data/Campaigns/Nowa/Scripts").toLocal8Bit());
        qputenv("GRIMWAKE_FAULT_CALL", "write");
        QCOMPARE(CreateCampaignScaffold(m_game, "Nowa", "Nowa", ""), ScaffoldResult::Created);
        QVERIFY(QFileInfo(m_game + "Data/Campaigns/Nowa/info.ini").isFile());
        QVERIFY(!QFileInfo::exists(m_game + "Data/Campaigns/Nowa/Scripts/CivGroupNames.lua"));
        QCOMPARE(filesUnder(m_game + "Data/Campaigns/Nowa/Scripts"), (QMap<QString, qint64>()));
    }

    // A history that cannot be written never stops the save: the status bar says why, once, and
    // the next save after the fault tries again.
    void historyFaultKeepsTheSave()
    {
        if (!shimLoaded())
            QSKIP("The fault shim is not preloaded (run this test through ctest).");
        m_root = m_dir.filePath("history");
        m_game = m_root + "/game/";
        writeRaw(mission(), "-- old\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        const auto save = [&](const char *text) {
            form.SynEdit1->insertAt(text, 0, 0);
            form.ToolButton12Click();
            fileHistory().flush();
            QCoreApplication::processEvents();
        };
        const QString notice = AppTexts::VersionNotKept.arg("Mission.lua", "brak miejsca na dysku");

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

        qunsetenv("GRIMWAKE_FAULT_DIR");
        save("-- 3\r\n");
        const QList<FileVersion> versions = fileHistory().versions(m_game, mission());
        QCOMPARE(versions.size(), 1);
        QCOMPARE(FileHistory::read(versions.first()), QByteArray("-- 2\r\n-- 1\r\n-- old\r\n"));
        QVERIFY(prompts.errors.isEmpty());

        // Told again once a version was kept in between.
        qputenv("GRIMWAKE_FAULT_DIR", QFileInfo(FileHistory::standardFolder()).canonicalFilePath().toLocal8Bit());
        save("-- 4\r\n");
        QCOMPARE(form.statusBar()->currentMessage(), notice);
    }

    // On a full file system a version fails whole: the reason is given and nothing short is left.
    void historyOnAFullDisk()
    {
        if (geteuid() != 0)
            QSKIP("A full file system needs a tmpfs, which only root can mount here.");
        m_root = m_dir.filePath("historyfs");
        QVERIFY(QDir().mkpath(m_root));
        QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", m_root}), 0);
        m_mounted = true;
        m_game = m_dir.filePath("historygame") + "/";
        writeRaw(mission(), "-- old\r\n");
        FileHistory history(m_root + "/history/");
        QStringList failures;
        history.keep(m_game, mission(), "-- first\r\n", "-- new\r\n", VersionCause::Save,
                     [&](const QString &failure) { failures << failure; });
        history.flush();
        QCOMPARE(failures, QStringList{QString()});
        startFault(Fault::FullDisk);
        const QMap<QString, qint64> before = filesUnder(m_root + "/history");
        history.keep(m_game, mission(), oldScript(true), "-- new\r\n", VersionCause::Save,
                     [&](const QString &failure) { failures << failure; });
        history.flush();
        QCOMPARE(failures, (QStringList{QString(), expectedReason(Fault::FullDisk)}));
        QCOMPARE(filesUnder(m_root + "/history"), before);
        QCOMPARE(history.versions(m_game, mission()).size(), 1);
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
            QSKIP("The fault shim is not preloaded (run this test through ctest).");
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
        QTest::newRow("EDQUOT") << EDQUOT << QStringLiteral("przekroczony przydział miejsca na dysku");
    }

    void reasonsInPolish()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        if (!shimLoaded())
            QSKIP("The fault shim is not preloaded (run this test through ctest).");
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
