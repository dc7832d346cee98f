#include "common/backgroundwork.h"
#include "common/fileerror.h"
#include "common/folders.h"
#include "common/inerttext.h"
#include "common/missionfiles.h"
#include "common/textfile.h"
#include "platform.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/mount.h>
#endif

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // Background work runs below the caller's priority, lowered once per thread however many
    // tasks it runs; the global pool's threads keep the caller's priority.
    void backgroundWorkRunsBelowTheCaller()
    {
        const auto niceness = [] { return threadLowering(); };
        const int caller = niceness();
        const int background = backgroundLowering(caller, kBackgroundNicenessStep);
        QVERIFY(background > caller);
        for (int task = 0; task < 2 * backgroundPool().maxThreadCount() + 2; ++task) {
            const QFuture<int> future = runInBackground(niceness);
            // Waits without taking the task over.
            backgroundPool().waitForDone();
            QCOMPARE(future.result(), background);
        }
        QCOMPARE(QtConcurrent::run(niceness).result(), caller);
        QCOMPARE(niceness(), caller);
    }

    // A caller that waits for a task no pool thread has started runs it itself, at its own priority.
    void waitingForBackgroundWorkKeepsTheCallersPriority()
    {
        const auto niceness = [] { return threadLowering(); };
        const int caller = niceness();
        QSemaphore busy;
        const int threads = backgroundPool().maxThreadCount();
        // The pool's threads are let go however the test ends.
        const auto release = qScopeGuard([&] {
            busy.release(threads);
            backgroundPool().waitForDone();
        });
        for (int thread = 0; thread < threads; ++thread)
            runInBackground([&busy] { busy.acquire(); });
        const QFuture<int> queued = runInBackground(niceness);
        QCOMPARE(queued.result(), caller);
        QCOMPARE(niceness(), caller);
    }

    // CR, LF and CRLF each count as one line end and come out as CRLF. A text that is not empty
    // also gets a final line end if it has none; an empty one stays empty.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("lf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("cr") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
        QTest::newRow("crlf kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("crlf ends, lone cr inside") << QByteArray("a\rb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("blank lf line") << QByteArray("a\n\nb\n") << QByteArray("a\r\n\r\nb\r\n");
        // The CR after the first CRLF is a break of its own and gives a blank line; c gets the
        // missing line end.
        QTest::newRow("mixed") << QByteArray("a\r\n\rb\nc") << QByteArray("a\r\n\r\nb\r\nc\r\n");
        QTest::newRow("no last line end") << QByteArray("end") << QByteArray("end\r\n");
        QTest::newRow("one empty line") << QByteArray("\n") << QByteArray("\r\n");
        QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
        // The sizes are passed so that the NUL inside does not cut the text short. Only the line
        // end changes, from one byte to two.
        QTest::newRow("non-utf8 and nul") << QByteArray("\xe8\xb9\x00z\n", 5) << QByteArray("\xe8\xb9\x00z\r\n", 6);
        // Long texts are looked at in blocks: a stray break on either side of a block's edge.
        const QByteArray lines = QByteArray("ab\r\n").repeated(40);
        QTest::newRow("long crlf kept") << lines << lines;
        // The offset of the stray break: 63, 64 and 65 lie around 64, and 130 just past 128. The
        // 160 bytes of proper CRLF lines behind it must stay as they are.
        for (const int at : {63, 64, 65, 130}) {
            const QByteArray before(at, 'x');
            QTest::addRow("long, lone lf at %d", at) << before + "\n" + lines << before + "\r\n" + lines;
            QTest::addRow("long, lone cr at %d", at) << before + "\r" + lines << before + "\r\n" + lines;
        }
        QTest::newRow("long, lf first") << "\n" + lines << "\r\n" + lines;
        // The first CR stands alone and the second belongs to the LF, so x is followed by two line
        // ends, not one or three.
        QTest::newRow("long, lone cr before the end") << lines + "x\r\r\n" << lines + "x\r\n\r\n";
    }

    void lineEnds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        QCOMPARE(withCrLfLineEnds(text), written);
    }

    void writeReplacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mission.lua"));
        // The old content is longer than the new, so bytes left over from it would show in the
        // comparison.
        writeRaw(path, QByteArray(1000, 'x'));
        writeFileBytes(path, "short\r\n");
        QCOMPARE(readFileBytes(path), QByteArray("short\r\n"));
    }

    // What runs beside the write (the history keeping the old bytes) still finds the file as it
    // was, and a failure of it leaves the file so, with nothing new beside it.
    void workBesideTheWriteSeesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mission.lua"));
        const QByteArray before(3 * 1024 * 1024, 'b');
        writeRaw(path, before);
        QByteArray seen;
        writeFileBytes(path, QByteArray(2 * 1024 * 1024, 'a'), [&] { seen = readFileBytes(path); });
        QCOMPARE(seen, before);
        QCOMPARE(readFileBytes(path), QByteArray(2 * 1024 * 1024, 'a'));

        QVERIFY_THROWS_EXCEPTION(FileError, writeFileBytes(path, "after\r\n", [&] { throw FileError(path, "x"); }));
        QCOMPARE(readFileBytes(path), QByteArray(2 * 1024 * 1024, 'a'));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Mission.lua"});
    }

    // What the system keeps of a file, its access rights or its attributes, outlives a replace.
    void replaceKeepsWhatTheSystemKeepsOfTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mission.lua"));
        writeRaw(path, "before\r\n");
#ifdef Q_OS_WIN
        QVERIFY(setAttribute(path, FILE_ATTRIBUTE_HIDDEN));
#else
        const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, permissions));
#endif
        writeFileBytes(path, "after\r\n");
        QCOMPARE(readFileBytes(path), QByteArray("after\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"Mission.lua"}));
#ifdef Q_OS_WIN
        if (runningUnderWine())
            QSKIP("Wine's ReplaceFileW moves the new file into place without the old one's attributes.");
        QVERIFY(GetFileAttributesW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()))
                & FILE_ATTRIBUTE_HIDDEN);
#else
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
#endif
    }

    // Another program that holds the script open without sharing it (an editor, a virus scanner)
    // stops a replace on Windows: the script stays whole and nothing is left beside it. Elsewhere
    // the replace takes a new file and the holder keeps the old one.
    void scriptHeldOpenByAnotherProgram()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mission.lua"));
        writeRaw(path, "before\r\n");
#ifdef Q_OS_WIN
        const FileHeldOpen held(path, FileHeldOpen::Sharing::Reading);
        QVERIFY(held.held());
        try {
            writeFileBytes(path, "after\r\n");
            QFAIL("a script another program holds was replaced");
        } catch (const FileError &error) {
            QCOMPARE(error.reason(), QStringLiteral("plik jest zajęty"));
        }
        QCOMPARE(readFileBytes(path), QByteArray("before\r\n"));
#else
        QFile held(path);
        QVERIFY(held.open(QIODevice::ReadOnly));
        writeFileBytes(path, "after\r\n");
        QCOMPARE(held.readAll(), QByteArray("before\r\n"));
        QCOMPARE(readFileBytes(path), QByteArray("after\r\n"));
#endif
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"Mission.lua"}));
    }

    void failedWriteLeavesFileAsItWas()
    {
        QTemporaryDir dir;
        // The bytes reach a temporary file that has no name yet (Linux); the commit must
        // give it a name beside this one, longer than a file name may be, and fails, also for root.
        const QString path = dir.filePath(QString(250, QLatin1Char('m')));
        writeRaw(path, "before\r\n");
        QVERIFY_THROWS_EXCEPTION(FileError, writeFileBytes(path, "after\r\n"));
        QCOMPARE(readFileBytes(path), QByteArray("before\r\n"));

        const QString missing = dir.filePath(QStringLiteral("gone/Mission.lua"));
        // Caught by hand because the error's path and message are checked too, not just its type.
        try {
            writeFileBytes(missing, "x");
            QFAIL("no error for a missing folder");
        } catch (const FileError &error) {
            QCOMPARE(error.path(), missing);
            QVERIFY(error.message().contains(QDir::toNativeSeparators(missing)));
        }
        QVERIFY_THROWS_EXCEPTION(FileError, readFileBytes(missing));
    }

    void largeScriptStillReads_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("80 MB") << qint64(80 * 1000 * 1000) << true;
        // The limit itself, 268435456 bytes, is still read; one byte more is refused.
        QTest::newRow("256 MiB") << qint64(256) * 1024 * 1024 << true;
        QTest::newRow("256 MiB + 1") << qint64(256) * 1024 * 1024 + 1 << false;
    }

    // Sparse files: the limit is tested without writing hundreds of megabytes.
    void largeScriptStillReads()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mission.lua"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        file.close();
        try {
            const qint64 bytes = readFileBytes(path).size();
            // Reaching this line with read false means that the limit did not hold. In the catch
            // block the reverse applies, and the error's message explains the failure.
            QVERIFY2(read, "a file over 256 MiB was read");
            QCOMPARE(bytes, size);
        } catch (const FileError &error) {
            QVERIFY2(!read, qPrintable(error.message()));
            QCOMPARE(error.reason(), QStringLiteral("plik jest większy niż 256 MiB"));
        }
    }

    void readOnlyFileIsNamedOnce()
    {
        // The toolkit refuses to replace a file it may not write, with a reason that names the
        // file itself; the report still shows its path once. Root may write any file, so as root
        // the file lies on a file system mounted read-only.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Mission.lua");
#ifdef Q_OS_WIN
        writeRaw(path, "before\r\n");
        QVERIFY(makeReadOnly(path));
#else
        const QByteArray mountPoint = QFile::encodeName(folder);
        const bool root = runningAsRoot();
        if (root && mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("running as root without the right to mount a file system");
        const auto unmount = qScopeGuard([&] {
            if (root)
                umount2(mountPoint.constData(), MNT_DETACH);
        });
        writeRaw(path, "before\r\n");
        if (root)
            QCOMPARE(mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else
            QVERIFY(makeReadOnly(path));
#endif

        try {
            writeFileBytes(path, "after\r\n");
            QFAIL("a read-only file was replaced");
        } catch (const FileError &error) {
            QCOMPARE(error.message().count(QDir::toNativeSeparators(path)), 1);
        }
        QCOMPARE(readFileBytes(path), QByteArray("before\r\n"));
    }

    void listsFoldersOnly()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        for (const char *name : {"m01", "Extra", "M00", ".hidden", "M10", "M02"})
            QVERIFY(root.mkdir(QLatin1String(name)));
        writeRaw(root.filePath(QStringLiteral("Missions.lua")), "x");
        writeRaw(root.filePath(QStringLiteral("brakdanych.png")), "x");
#ifdef Q_OS_WIN
        // The system's attributes hide a folder there, whatever its name.
        for (const char *name : {"Ukryty", "Systemowy"})
            QVERIFY(root.mkdir(QLatin1String(name)));
        QVERIFY(setAttribute(root.filePath(QStringLiteral(".hidden")), FILE_ATTRIBUTE_HIDDEN));
        QVERIFY(setAttribute(root.filePath(QStringLiteral("Ukryty")), FILE_ATTRIBUTE_HIDDEN));
        QVERIFY(setAttribute(root.filePath(QStringLiteral("Systemowy")), FILE_ATTRIBUTE_SYSTEM));
        QCOMPARE(listSubfolders(dir.path() + QLatin1Char('/')), QStringList({"Extra", "M00", "m01", "M02", "M10"}));
#else
        // A link to a folder is a folder; links to a file or to nothing are not.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("M00")), root.filePath(QStringLiteral("M20"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("Missions.lua")), root.filePath(QStringLiteral("M21"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), root.filePath(QStringLiteral("M22"))));
        QCOMPARE(listSubfolders(dir.path() + QLatin1Char('/')),
                 QStringList({"Extra", "M00", "m01", "M02", "M10", "M20"}));
#endif
        QCOMPARE(listSubfolders(dir.filePath(QStringLiteral("missing/"))), QStringList());
    }

    // Dots within a name are allowed, but the names "." and ".." are not. A backslash is refused
    // like a slash, although Linux permits it in file names.
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("mission") << "M05" << true;
        QTest::newRow("dotted") << "M05.old" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "../M05" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }

    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(isPlainName(name), plain);
    }

    // Numbers are padded to at least two digits and never cut: 7 gives M07, 100 gives M100.
    void missionFolderNames_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        for (const auto &[n, name] : std::initializer_list<std::pair<int, const char *>>{
                 {0, "M00"}, {7, "M07"}, {9, "M09"}, {10, "M10"}, {99, "M99"}, {100, "M100"}, {254, "M254"}})
            QTest::newRow(name) << n << QString::fromLatin1(name);
    }

    void missionFolderNames()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(missionFolderName(number), name);
    }

    // -1 stands for a name that is no mission folder. The limit is nine digits, so 1234567890 is
    // refused although it would fit an int. Only the digits 0 to 9 count, not other Unicode
    // digits. Reading is looser than naming: m7 gives 7, but 7 is written as M07.
    void missionNumbersOfFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("M00") << "M00" << 0;
        QTest::newRow("lower case") << "m7" << 7;
        QTest::newRow("nine digits") << "M123456789" << 123456789;
        QTest::newRow("ten digits") << "M1234567890" << -1;
        QTest::newRow("no digits") << "M" << -1;
        QTest::newRow("other letter") << "X01" << -1;
        QTest::newRow("letter after") << "M0a" << -1;
        QTest::newRow("space") << "M01 " << -1;
        QTest::newRow("arabic-indic digit") << QStringLiteral("M\u0663") << -1;
        QTest::newRow("full-width digit") << QStringLiteral("M\uFF11") << -1;
    }

    void missionNumbersOfFolders()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(missionNumberOfFolder(name), number);
    }

    void emptyMissionPlaceholder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mission.lua"));
        writeRaw(path, QByteArray(500, 'x'));
        WriteEmptyMission(path);
        const QByteArray bytes = readFileBytes(path);
        // The size counts bytes: four Polish letters take two bytes each in UTF-8. It also shows
        // that nothing of the 500 old bytes is left.
        QCOMPARE(bytes.size(), 117);
        QCOMPARE(bytes,
                 QByteArray("-- Ten plik Mission.lua jest pusty.\r\n"
                            "-- U\xc5\xbcyj kreatora aby utworzy\xc4\x87 misj\xc4\x99 i nadpisa\xc4\x87 ten pusty plik mission.lua.\r\n"));
        QVERIFY_THROWS_EXCEPTION(FileError, WriteEmptyMission(dir.filePath(QStringLiteral("no/Mission.lua"))));
    }

    // Every control character and line break comes out written as Lua writes it; the rest
    // stays, so the line reads as the script's own text.
    void inertLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("widget");
        QTest::newRow("plain") << QStringLiteral("Zażółć <b> & \\n") << QStringLiteral("Zażółć <b> & \\n")
                               << QStringLiteral("Zażółć <b> & \\n");
        QTest::newRow("named") << QStringLiteral("a\nb\r\tc\a\b\v\f") << QStringLiteral("a\\nb\\r\\tc\\a\\b\\v\\f")
                               << QStringLiteral("a\\nb\\r\tc\\a\\b\\v\\f");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mRED\x1b]0;x\x07") << QStringLiteral("\\027[31mRED\\027]0;x\\a")
                                         << QStringLiteral("\\027[31mRED\\027]0;x\\a");
        QTest::newRow("NUL, digits after") << QString::fromUtf8("\0" "12", 3) << QStringLiteral("\\00012")
                                           << QStringLiteral("\\00012");
        QTest::newRow("DEL and C1") << QString::fromUtf8("\x7f\xc2\x9b\xc2\x85") << QStringLiteral("\\127\\194\\155\\194\\133")
                                    << QStringLiteral("\\127\\194\\155\\194\\133");
        QTest::newRow("Unicode line breaks") << QString::fromUtf8("a\xe2\x80\xa8" "b\xe2\x80\xa9")
                                             << QStringLiteral("a\\226\\128\\168b\\226\\128\\169")
                                             << QStringLiteral("a\\226\\128\\168b\\226\\128\\169");
        QTest::newRow("direction marks") << QString::fromUtf8("x\xe2\x80\xaey\xe2\x81\xa6")
                                         << QStringLiteral("x\\226\\128\\174y\\226\\129\\166")
                                         << QStringLiteral("x\\226\\128\\174y\\226\\129\\166");
    }

    void inertLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, terminal);
        QFETCH(QString, widget);
        QCOMPARE(inertLine(text), terminal);
        QCOMPARE(inertLine(text, Tabs::Kept), widget);
    }

    // Text Qt would not take for markup stays as it is (markup on the first line: see the campaign view).
    void plainToolTips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("lines stay lines") << QStringLiteral("a\tb\r\nc\x1b") << QStringLiteral("a\tb\nc\\027");
        QTest::newRow("markup below the first line") << QStringLiteral("a\n<b>b</b>") << QStringLiteral("a\n<b>b</b>");
    }

    void plainToolTips()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QCOMPARE(plainToolTip(text), tip);
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
