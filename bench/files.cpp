// Files: opening a campaign and a mission, saving, encodings, the journal of unsaved edits.
#include "benchcommon.h"

#include "app/mainwindow.h"
#include "campaigns/chooser.h"
#include "common/filehistory.h"
#include "common/recoverystore.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QSaveFile>
#include <QTimer>


void fileRows(BenchContext &context)
{
    TForm1 &form = *context.form;
    const QString &campaign = context.campaign;
    QsciScintilla bareEditor;
    bareEditor.setUtf8(true);
    bareEditor.show();
    auto rawLoad = [&](const QString &path) {
        // The least a load needs, in the editor's order: the old text goes first, no undo history
        // for text the user did not type, and the text shown from its start.
        bareEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        const QByteArray bytes = readFileBytes(path);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                                 bytes.constData());
        bareEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
        settle();
    };
    {
        const auto times = inTurns(
            5,
            [&] {
                form.Form2->SelectedCampaign = "Duza";
                form.Form2->ListBox1->clear();
                form.Form2->ListBox1->addItem("Duza");
                form.Form2->ListBox1->setCurrentRow(0);
            },
            [&] {
                form.Form2->BitBtn1Click();
                settle();
            },
            [&] {
                QListWidget list;
                list.addItems(QDir(campaign).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
                rawLoad(campaign + "M00/Mission.lua");
            });
        row("open a large campaign", times);
    }
    {
        int next = 1;
        const auto times = inTurns(
            7, [&] { next = 1 - next; },
            [&] {
                form.SelectMission(next);
                form.ListBox1Click();
                settle();
            },
            [&] { rawLoad(campaign + QStringLiteral("M0%1/Mission.lua").arg(next)); });
        row("change mission", times);
    }
    {
        // The same bytes through QSaveFile, whose commit() also syncs before it renames. Each save
        // changes the first letter, so it replaces other bytes and keeps them as a version first.
        const QString path = context.dir + "/saved.lua";
        int edit = 0;
        const auto times = inTurns(
            11,
            [&] {
                form.SynEdit1->setSelection(0, 0, 0, 1);
                form.SynEdit1->replaceSelectedText(QString(QChar('a' + edit++ % 26)));
            },
            [&] { form.ToolButton12Click(); },
            [&] {
                QSaveFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(context.script);
                file.commit();
            });
        row("save a large script", times);
        // The core write alone: the same bytes through writeFileBytes against QSaveFile.
        const QString core = context.dir + "/written.lua";
        const auto written = inTurns(
            11, [] {}, [&] { writeFileBytes(core, context.script); },
            [&] {
                QSaveFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(context.script);
                file.commit();
            });
        row("write 5 MB", written);
    }
    {
        // The same Polish 5 MB script in CP1250 against UTF-8, in two editors of the same size:
        // a CP1250 script is turned into UTF-8 on opening and back on saving.
        const QByteArray polishLine = "\tNewMission.Waypoint1 = 12345 -- '\xc5\xbc\xc3\xb3\xc5\x82w za\xc5\xbc\xc3\xb3"
                                      "\xc5\x82\xc4\x87' &amp; end\r\n";
        QByteArray utf8;
        while (utf8.size() < kScriptBytes)
            utf8 += polishLine;
        const QByteArray cp1250 = encodeText(QString::fromUtf8(utf8), TextEncoding::Cp1250);
        CodeEditor cp1250Editor;
        CodeEditor utf8Editor;
        for (CodeEditor *editor : {&cp1250Editor, &utf8Editor}) {
            editor->enableKeywordHighlighting();
            editor->resize(form.SynEdit1->size());
            editor->show();
        }
        auto open = [](CodeEditor &editor, const QByteArray &bytes) {
            return [&editor, &bytes] {
                editor.loadBytes(bytes);
                settle();
            };
        };
        row("open 5 MB cp1250/utf-8", inTurns(7, [] {}, open(cp1250Editor, cp1250), open(utf8Editor, utf8)));
        const QString path = context.dir + "/encoded.lua";
        auto save = [&path](CodeEditor &editor) { return [&editor, &path] { writeFileBytes(path, editor.fileBytes()); }; };
        row("save 5 MB cp1250/utf-8", inTurns(7, [] {}, save(cp1250Editor), save(utf8Editor)));
        row("type 5 MB cp1250/utf-8", keystrokesInTurns(cp1250Editor, utf8Editor));
    }
    {
        // The version a save replaces, kept in the local history under the file's lock (compared with
        // the newest version first, then written and synced), against QSaveFile of the same bytes.
        FileHistory history(context.dir + "/history/");
        const QString mission = context.campaign + "M00/Mission.lua";
        QByteArray old = context.script;
        int version = 0;
        const QString floorPath = context.dir + "/version-baseline.lua";
        const auto times = inTurns(
            7, [&] { old.back() = char('a' + version++ % 26); },
            [&] { history.keep(context.game, mission, old, context.script, VersionCause::Save); },
            [&] {
                QSaveFile file(floorPath);
                file.open(QIODevice::WriteOnly);
                file.write(old);
                file.commit();
            });
        row("keep a 5 MB version", times);
    }
    {
        // The journal's timer fired: the text is copied out and written on the writer's thread.
        auto *journalTimer = form.findChild<QTimer *>("JournalTimer");
        const int journalDelay = journalTimer->interval();
        journalTimer->setInterval(0);
        auto journalNow = [&] {
            journalTimer->start();
            while (journalTimer->isActive())
                QApplication::processEvents();
            recoveryStore().writer().flush();
        };
        // The floor: QSaveFile of a header of the same keys holding the same hash, then the bytes.
        const QString path = context.dir + "/journal-baseline.lua";
        const QByteArray hash = QCryptographicHash::hash(context.script, QCryptographicHash::Sha1).toHex();
        const auto journal = inTurns(
            7, [&] { form.SynEdit1->setModifiedFlag(true); }, journalNow,
            [&] {
                QByteArray header = "Grimwake recovery journal 1\n";
                for (const char *key : {"game", "campaign", "mission", "file", "disk-existed", "disk-size",
                                        "disk-modified", "written", "length", "encoding"})
                    header += QByteArray(key) + '=' + context.game.toUtf8() + '\n';
                header += "disk-sha1=" + hash + "\n\n";
                QSaveFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(header);
                file.write(context.script);
                file.commit();
            });
        row("journal a large script", journal);

        // A keystroke, each one followed at once by a journal (the worst case: the timer
        // normally waits for a pause), against the same keystroke with the journal off.
        auto keystroke = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(form.SynEdit1, &press);
            QApplication::sendEvent(form.SynEdit1, &release);
            while (journalTimer->isActive())
                QApplication::processEvents();
        };
        form.SynEdit1->setFocus();
        const auto times = inTurns(
            21, [&] { journalTimer->blockSignals(false); }, keystroke, keystroke,
            [&] {
                recoveryStore().writer().flush();
                journalTimer->blockSignals(true);
            });
        journalTimer->blockSignals(false);
        recoveryStore().writer().flush();
        row("keystroke, journal on", times);
        // Later rows type with the journal's usual pause, as a user does.
        journalTimer->setInterval(journalDelay);
        form.SynEdit1->setModifiedFlag(false);
    }
}
