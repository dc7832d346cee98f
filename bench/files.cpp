// Files: opening a campaign and a mission, saving, encodings, the journal of unsaved edits.
#include "benchcommon.h"

#include "app/mainwindow.h"
#include "campaigns/chooser.h"
#include "common/recoverystore.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QSaveFile>
#include <QTimer>

#include <tuple>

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
        const double ours = medianMs(5, [&] {
            form.Form2->SelectedCampaign = "Duza";
            form.Form2->ListBox1->clear();
            form.Form2->ListBox1->addItem("Duza");
            form.Form2->ListBox1->setCurrentRow(0);
        }, [&] {
            form.Form2->BitBtn1Click();
            settle();
        });
        const double base = medianMs(5, [] {}, [&] {
            QListWidget list;
            list.addItems(QDir(campaign).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
            rawLoad(campaign + "M00/Mission.lua");
        });
        row("open a large campaign", ours, base);
    }
    {
        int next = 1;
        const auto [ours, base] = medianInTurns(
            7, [&] { next = 1 - next; },
            [&] {
                form.SelectMission(next);
                form.ListBox1Click();
                settle();
            },
            [&] { rawLoad(campaign + QStringLiteral("M0%1/Mission.lua").arg(next)); });
        row("change mission", ours, base);
    }
    {
        const double ours = medianMs(5, [&] { form.SynEdit1->setModifiedFlag(true); }, [&] { form.ToolButton12Click(); });
        const QString path = context.dir + "/saved.lua";
        const double base = medianMs(5, [] {}, [&] {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(context.script);
            file.commit();
        });
        row("save a large script", ours, base);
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
        auto [ours, base] = medianInTurns(7, [] {}, open(cp1250Editor, cp1250), open(utf8Editor, utf8));
        row("open 5 MB cp1250/utf-8", ours, base);
        const QString path = context.dir + "/encoded.lua";
        auto save = [&path](CodeEditor &editor) { return [&editor, &path] { writeFileBytes(path, editor.fileBytes()); }; };
        std::tie(ours, base) = medianInTurns(7, [] {}, save(cp1250Editor), save(utf8Editor));
        row("save 5 MB cp1250/utf-8", ours, base);
        ours = keystrokeMs(cp1250Editor);
        base = keystrokeMs(utf8Editor);
        row("type 5 MB cp1250/utf-8", ours, base);
    }
    {
        // The journal's timer fired: the text is copied out and written on the writer's thread.
        auto *journalTimer = form.findChild<QTimer *>("JournalTimer");
        journalTimer->setInterval(0);
        auto journalNow = [&] {
            journalTimer->start();
            while (journalTimer->isActive())
                QApplication::processEvents();
            recoveryStore().writer().flush();
        };
        const double ours = medianMs(5, [&] { form.SynEdit1->setModifiedFlag(true); }, journalNow);
        const QString path = context.dir + "/journal-baseline.lua";
        const double base = medianMs(5, [] {}, [&] {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(context.script);
            file.commit();
        });
        row("journal a large script", ours, base);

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
        const double on = medianMs(21, [] {}, keystroke);
        recoveryStore().writer().flush();
        journalTimer->blockSignals(true);
        const double off = medianMs(21, [] {}, keystroke);
        journalTimer->blockSignals(false);
        row("keystroke, journal on", on, off);
        form.SynEdit1->setModifiedFlag(false);
    }
}
