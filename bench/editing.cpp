// The script editor: typing, the find bar and the live syntax check in a 5 MB script.
#include "benchcommon.h"

#include "app/mainwindow.h"
#include "editor/codeeditor.h"
#include "editor/findbar.h"
#include "editor/syntaxcheck.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The slowest of a few keystrokes typed into the editor, each after a pause
// long enough for a syntax check to start.
double slowestKeystrokeMs(QsciScintilla &editor)
{
    double slowest = 0;
    // The first key lays the text out: a cost of the load, not of typing.
    for (int i = -1; i < 8; ++i) {
        QEventLoop pause;
        QTimer::singleShot(560, &pause, &QEventLoop::quit);
        pause.exec();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        QApplication::processEvents(QEventLoop::AllEvents);
        if (i >= 0)
            slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
    }
    return slowest;
}

} // namespace

void editingRows(BenchContext &context)
{
    TForm1 &form = *context.form;
    form.SelectMission(0);
    form.ListBox1Click();
    settle();
    {
        // Both editors hold the same 5 MB script at the same size; ours with its highlighter,
        // change bar and folding, the baseline without a lexer.
        QsciScintilla bareEditor;
        bareEditor.setUtf8(true);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(context.script.size()),
                                 context.script.constData());
        bareEditor.resize(form.SynEdit1->size());
        bareEditor.show();
        settle();
        const double ours = keystrokeMs(*form.SynEdit1);
        const double base = keystrokeMs(bareEditor);
        row("type in a 5 MB script", ours, base);
        form.SynEdit1->setModifiedFlag(false);
    }
    {
        // Every line of the large script holds the word: the find bar marks and counts them all.
        CodeEditor editor;
        FindBar bar(&editor);
        editor.loadBytes(context.script);
        editor.show();
        bar.openFind();
        const double ours = medianMs(5, [&] { bar.FindText->clear(); }, [&] { bar.FindText->setText("komentarz"); });
        long found = 0;
        const double base = medianMs(5, [] {}, [&] {
            const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0L);
            for (long from = 0; from < length;) {
                editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
                editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(length));
                if (editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, 9UL, "komentarz") < 0)
                    break;
                ++found;
                from = editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
            }
        });
        row("find bar, 5 MB", ours, base);
        require(found > 0 && !bar.matches().isEmpty(), "find bar");
    }
    {
        const QByteArray bytes = largeScript(kScriptBytes);
        bool parsed = true;
        const double ours = medianMs(11, [] {}, [&] { parsed = !checkLuaSyntax(bytes) && parsed; });
        const double base = medianMs(11, [] {}, [&] {
            lua_State *L = luaL_newstate();
            parsed = luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "=Mission.lua") == 0 && parsed;
            lua_close(L);
        });
        row("parse a 5 MB script", ours, base);
        require(parsed, "parse");
    }
    {
        // The main window's editor holds a 5 MB mission and checks it as it is typed in;
        // the baseline is the same editor with its check taken away.
        form.SelectMission(0);
        form.ListBox1Click();
        form.SynEdit1->setFocus();
        const double ours = slowestKeystrokeMs(*form.SynEdit1);
        delete form.SynEdit1->findChild<LiveSyntaxCheck *>();
        const double base = slowestKeystrokeMs(*form.SynEdit1);
        row("slowest key, 5 MB", ours, base);
        form.SynEdit1->setModifiedFlag(false);
    }
}
