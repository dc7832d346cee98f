// The local history: what every writer of a script keeps, its bounds, the history windows
// and restoring a version, also of a mission that is gone.
#include "app/apptexts.h"
#include "app/historywindow.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "app/missionseditor.h"
#include "app/versionkeeping.h"
#include "common/filehistory.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/findbar.h"
#include "wizard/scriptdiffdialog.h"
#include "wizard/wizarddialog.h"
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

namespace {

enum class Writer { Save, Replace, Wizard, ReplaceChangedOutside, Reload, MissionsLua, DescriptionTxt };

const QByteArray kCp1250 = "-- \xbf\xf3\xb3w\r\nx = 'za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9'\r\n";

QStringList causesOf(const QList<FileVersion> &versions)
{
    QStringList causes;
    for (const FileVersion &version : versions)
        causes << AppTexts::VersionCauses[int(version.cause)];
    return causes;
}

QList<QByteArray> bytesOf(const QList<FileVersion> &versions)
{
    QList<QByteArray> all;
    for (const FileVersion &version : versions)
        all << FileHistory::read(version);
    return all;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Chooses the row of the history window and presses "Przywróć".
int restoreRow(QDialog &dialog, int row, QStringList *rows = nullptr)
{
    auto &window = dynamic_cast<HistoryWindow &>(dialog);
    if (rows) {
        for (int i = 0; i < window.ListView1->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < window.ListView1->columnCount(); ++c)
                texts << window.ListView1->topLevelItem(i)->text(c);
            *rows << texts.join(QLatin1Char('|'));
        }
    }
    window.ListView1->setCurrentItem(window.ListView1->topLevelItem(row));
    window.BitBtn1->click();
    return window.result();
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_game;

    QString briefingRoom() const { return m_game + "Data/Campaigns/C/BriefingRoom/"; }
    QString mission(const QString &folder) const { return briefingRoom() + folder + "/Mission.lua"; }

    QList<FileVersion> versionsOf(const QString &path) const
    {
        fileHistory().flush();
        return fileHistory().versions(m_game, path);
    }

    static void edit(CodeEditor *editor, const QByteArray &text)
    {
        editor->insertAt(QString::fromUtf8(text), 0, 0);
        QVERIFY(editor->modifiedFlag());
    }

private slots:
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
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        QString path = mission("M00");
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
            bar->replaceAll();
            form.ToolButton12Click();
            QCOMPARE(readFileBytes(path), QByteArray("-- ZERO\r\nx = 1\r\n"));
            break;
        }
        case Writer::Wizard:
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
            edit(form.SynEdit1, "-- edit\r\n");
            replaced = "-- written by another program\r\n";
            writeRaw(path, replaced);
            prompts.answers.enqueue(Prompts::Answer::Yes);
            form.ToolButton12Click();
            QCOMPARE(prompts.shown, QStringList{AppTexts::ChangedOutsideQuestion.arg("Mission.lua")});
            break;
        case Writer::Reload: {
            writeRaw(path, "-- written by another program\r\n");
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
        QCOMPARE(causesOf(versions), QStringList{cause});
        QCOMPARE(bytesOf(versions), QList<QByteArray>{replaced});
        // Never in the game folder.
        QVERIFY(!versions.first().path.startsWith(m_game));
        QVERIFY(versions.first().path.startsWith(FileHistory::standardFolder()));
    }

    // A save that writes the bytes already there, and the same bytes kept again, add nothing.
    void sameBytesAreNotKeptAgain()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "C");
        form.SynEdit1->setModifiedFlag(true);
        form.ToolButton12Click();
        QVERIFY(versionsOf(mission("M00")).isEmpty());

        edit(form.SynEdit1, "-- a\r\n");
        form.ToolButton12Click();
        // Undone and saved: the bytes before the first save come back, and the ones after it are kept.
        form.SynEdit1->undo();
        form.ToolButton12Click();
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
        for (int i = 0; i < FileHistory::MaxVersions + 3; ++i)
            history.keep(m_game, path, "v" + QByteArray::number(i), "new", VersionCause::Save);
        history.flush();
        const QList<QByteArray> kept = bytesOf(history.versions(m_game, path));
        QCOMPARE(kept.size(), FileHistory::MaxVersions);
        QCOMPARE(kept.first(), QByteArray("v52"));
        QCOMPARE(kept.last(), QByteArray("v3"));

        const QByteArray large(int(FileHistory::MaxFileSize) + 1, 'x');
        QCOMPARE(history.keep(m_game, path, large, "new", VersionCause::Save), FileHistory::Keeping::TooLarge);
        QCOMPARE(history.keep(m_game, path, large.left(int(FileHistory::MaxFileSize)), "new", VersionCause::Save),
                 FileHistory::Keeping::Queued);
        history.flush();
        QCOMPARE(history.versions(m_game, path).size(), FileHistory::MaxVersions);
        QCOMPARE(history.versions(m_game, path).first().size, FileHistory::MaxFileSize);

        // What an editor's save of such a file shows: the status bar says it once.
        QStatusBar bar;
        keepReplacedVersion(&bar, m_game, mission("M01"), large, "new", VersionCause::Save);
        QCOMPARE(bar.currentMessage(), AppTexts::VersionTooLarge.arg("Mission.lua"));
        bar.clearMessage();
        keepReplacedVersion(&bar, m_game, mission("M01"), large, "newer", VersionCause::Save);
        QCOMPARE(bar.currentMessage(), QString());
        QVERIFY(versionsOf(mission("M01")).isEmpty());
    }

    // Two copies of the program adding to one file's history at once lose none of each other's versions.
    void twoCopiesShareTheHistory()
    {
        QTemporaryDir folder;
        const QString path = mission("M00");
        {
            FileHistory first(folder.path() + "/history/");
            FileHistory second(folder.path() + "/history/");
            for (int i = 0; i < 20; ++i) {
                first.keep(m_game, path, "first " + QByteArray::number(i), "new", VersionCause::Save);
                second.keep(m_game, path, "second " + QByteArray::number(i), "new", VersionCause::Save);
            }
        }
        FileHistory history(folder.path() + "/history/");
        const QList<QByteArray> kept = bytesOf(history.versions(m_game, path));
        QCOMPARE(kept.size(), 40);
        QCOMPARE(QSet<QByteArray>(kept.cbegin(), kept.cend()).size(), 40);
    }

    // However the game folder and the file are named, the history stays inside its folder.
    void namesNeverLeadOutside()
    {
        QTemporaryDir folder;
        const QString history = folder.path() + "/data/history/";
        const QString game = folder.path() + "/../" + QFileInfo(folder.path()).fileName() + "/g/../h/";
        QDir().mkpath(folder.path() + "/h/x/..");
        {
            FileHistory store(history);
            store.keep(game, game + "x/../../../Mission.lua", "outside", "new", VersionCause::Save);
            store.keep(game, game + "x/Mission.lua", "inside", "new", VersionCause::Save);
        }
        const QStringList files = filesUnder(folder.path());
        for (const QString &file : files)
            QVERIFY2(file.startsWith(history), qPrintable(file));
        FileHistory store(history);
        QCOMPARE(bytesOf(store.versions(game, game + "x/Mission.lua")), QList<QByteArray>{"inside"});
    }

    void restoreGivesTheOldBytesAsUnsavedEdits_data()
    {
        QTest::addColumn<QByteArray>("original");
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
        QCOMPARE(prompts.shown, QStringList{AppTexts::SaveQuestion});
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.first().endsWith("|Zapis"));
        QCOMPARE(form.SynEdit1->textBytes(), edited);

        // Nie: the oldest version takes the text's place, nothing is written.
        prompts.dialogs.enqueue([&](QDialog &d) { return restoreRow(d, 1); });
        prompts.answers.enqueue(Prompts::Answer::No);
        form.MenuItem4Click();
        QVERIFY(form.SynEdit1->modifiedFlag());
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
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &e = static_cast<TForm3 &>(d);
            e.SynEdit1->insertAt("-- saved\r\n", 0, 0);
            e.ToolButton2->click();
            e.SynEdit1->insertAt("-- unsaved\r\n", 0, 0);
            prompts.dialogs.enqueue([](QDialog &h) { return restoreRow(h, 0); });
            prompts.answers.enqueue(Prompts::Answer::Yes);
            e.showHistory();
            shown = e.SynEdit1->fileBytes();
            modified = e.SynEdit1->modifiedFlag();
            e.SynEdit1->setModifiedFlag(false);
            return int(QDialog::Rejected);
        });
        form.ToolButton13Click();
        QCOMPARE(prompts.shown, QStringList{AppTexts::FileSaveQuestion.arg("Missions.lua")});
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
            for (const QTextEdit::ExtraSelection &mark : window.Memo1->extraSelections())
                (mark.format.background().color() == ScriptDiffDialog::RemovedColor ? removed : added)
                    << mark.cursor.block().text();
            return int(QDialog::Rejected);
        });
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
        edit(form.SynEdit1, "-- edit\r\n");
        form.ToolButton12Click();
        fileHistory().flush();
        QVERIFY(QDir(briefingRoom() + "M01").removeRecursively());

        QStringList rows;
        int offered = -1;
        // A name that is taken is refused as "Dodaj misje" refuses it; the window stays open.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &window = dynamic_cast<HistoryWindow &>(d);
            prompts.dialogs.enqueue([&](QDialog &n) {
                auto &name = static_cast<TForm5 &>(n);
                offered = name.SpinEdit1->value();
                name.SpinEdit1->setValue(0);
                name.BitBtn1->click();
                return name.result();
            });
            restoreRow(window, 0, &rows);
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
            rows = {QString::number(window.ListView1->topLevelItemCount()), window.Label1->text()};
            return int(QDialog::Rejected);
        });
        writeRaw(mission("M01"), "-- back\r\n");
        form.MenuItem5Click();
        QCOMPARE(rows, (QStringList{"0", AppTexts::NoMissingFiles}));
    }

    // The versions of several deleted scripts are listed together, the newest first, whichever
    // file each belongs to.
    void deletedScriptsNewestFirst()
    {
        writeRaw(mission("M02"), "-- two\r\n");
        const QList<std::pair<QString, QByteArray>> kept{
            {"M01", "-- a\r\n"}, {"M02", "-- bb\r\n"}, {"M01", "-- ccc\r\n"}, {"M02", "-- dddd\r\n"}};
        for (const auto &[folder, bytes] : kept) {
            QCOMPARE(fileHistory().keep(m_game, mission(folder), bytes, "-- next\r\n", VersionCause::Save),
                     FileHistory::Keeping::Queued);
            fileHistory().flush();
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
        prompts.dialogs.enqueue([&](QDialog &d) {
            title = d.windowTitle();
            return int(QDialog::Rejected);
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SynEdit1->setFocus();
        QTest::keyClick(form.SynEdit1, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(title, QString("Historia pliku M00/Mission.lua"));
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
