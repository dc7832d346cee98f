/*
 * Drives the editing tools through their real widgets and compares the results with exact bytes,
 * ranges and Polish status texts: saving, find and replace, comment toggling, go to line,
 * completion and the search over a whole campaign. Before each test a fresh game folder with a
 * small campaign is written, and tests of the forms open that campaign while tests of the find bar
 * alone use a small window built around one editor. Table functions ending in _data feed rows to
 * the test of the same name. Prompts and modal dialogs are answered from queues, which have to be
 * filled before the action that asks. Large texts are searched off the GUI thread, so those tests
 * wait for the search to end before they look at marks, counts or rows.
 */
#include "app/apptexts.h"
#include "app/campaignsearchpanel.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/completion.h"
#include "editor/editorcommands.h"
#include "editor/editortexts.h"
#include "editor/findbar.h"
#include "search/campaignsearch.h"
#include "search/textsearch.h"
#include "wizard/missionscript.h"
#include "scriptedprompts.h"
#include "platform.h"
#include "testhelpers.h"

#include <QLabel>
#include <QProgressBar>
#include <QTreeView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using Ranges = QList<ByteRange>;
// The data tables below carry these types as columns, and QtTest passes column values through Qt's
// meta-type system, which is told of both types here.
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(ByteRange)

namespace QTest {
// QCOMPARE calls this for the two values of a failed comparison, so the failure shows start and
// length: {7, 3} prints as "7+3". Without it a failed range would only be reported as different.
template <> char *toString(const ByteRange &range)
{
    // The joined QByteArray dies at the end of the statement, so its text must be copied. QtTest
    // frees the result with delete[], which is what qstrdup's allocation needs.
    return qstrdup((QByteArray::number(range.start) + '+' + QByteArray::number(range.length)).constData());
}

// Joins the ranges in list order with a space after each one, so {{0, 3}, {7, 3}} prints as "0+3
// 7+3 ". An empty list prints as an empty text.
template <> char *toString(const Ranges &ranges)
{
    QByteArray text;
    for (const ByteRange &r : ranges)
        text += QByteArray::number(r.start) + '+' + QByteArray::number(r.length) + ' ';
    return qstrdup(text.constData());
}
} // namespace QTest

// An editor with a find bar under it, in a window of its own.
struct EditorWithBar
{
    // Must stay the first member: the editor and the bar are created with &window as parent, and
    // members are initialised in the order they are declared. The window is held by value and
    // deletes both children when the struct goes, so nothing here deletes them.
    QWidget window;
    CodeEditor *editor = new CodeEditor(&window);
    // Takes the editor made on the line above, so these two members cannot change places either.
    FindBar *bar = new FindBar(editor, &window);

    // Loads the bytes but does not show the window. Tests that send keys or look at focus or
    // visibility have to call activate first; those that only click buttons in code can do
    // without.
    explicit EditorWithBar(const QByteArray &bytes)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(bar);
        window.resize(600, 300);
        editor->loadBytes(bytes);
    }

    // Tells whether the byte at this position carries the find bar's mark. The position counts
    // bytes of the text as the editor holds it, which is UTF-8 also for a CP1250 file, so it can
    // differ from the offset in the file.
    bool marked(qsizetype position) const
    {
        return editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, FindBar::MarkIndicator,
                                     long(position)) != 0;
    }
    // The selection as start and length in the editor's bytes. Scintilla gives start and end, so 7
    // and 10 become {7, 3}; a bare caret gives length 0.
    ByteRange selection() const
    {
        const long start = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        return {start, editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) - start};
    }
};

// QtTest runs each private slot as a test, except init and the _data functions, so helpers have to
// stay outside the slots or be static functions with arguments or a return value, as here. State
// passes between init and a test only through m_dir and m_game.
class TestEditingTools : public QObject
{
    Q_OBJECT

private:
    // Owns the folder on disk. Assigning a new one in init deletes the folder of the test before,
    // and the last one goes with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, as does briefingRoom(), because paths are built by plain joining.
    QString m_game;
    QString briefingRoom() const { return m_game + "Data/Campaigns/Alpha/BriefingRoom/"; }

    // A cell of the campaign search's list, as the list shows it.
    static QString resultText(const CampaignSearchPanel &panel, int row, int column, int role = Qt::DisplayRole)
    {
        // Asks the list's model and not the search's own data, so a wrong column, a wrong row
        // order or a line number off by one in the view shows up here.
        return panel.Results->model()->index(row, column).data(role).toString();
    }

    // Shows the window, waits until it is the active one and only then gives the focus, since key
    // clicks and shortcuts depend on both. A failed QVERIFY leaves just this helper: the failure
    // is recorded, but the calling test goes on.
    static void activate(QWidget &window, QWidget *focus)
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
    }

private slots:
    // QtTest calls this before each test and before each row of a data table, so rows cannot see
    // files that an earlier row wrote.
    void init()
    {
        // A folder of its own for every test: one leaves a link to a file that cannot be read.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_game = m_dir->path() + "/game/";
        // The three scripts hold different words, so a test can tell from the text alone which
        // file was loaded or saved. The CR LF line ends matter to the byte comparisons below.
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- zero\r\n");
        writeRaw(briefingRoom() + "M01/Mission.lua", "-- one\r\n");
        writeRaw(briefingRoom() + "Missions.lua", "-- all\r\n");
    }

    // Both editors are taken through a write that works and one that fails, giving four rows.
    void ctrlSSavesAsTheSaveButton_data()
    {
        QTest::addColumn<bool>("missionsEditor");
        QTest::addColumn<bool>("writable");
        QTest::newRow("main window") << false << true;
        QTest::newRow("main window, write fails") << false << false;
        QTest::newRow("Missions.lua") << true << true;
        QTest::newRow("Missions.lua, write fails") << true << false;
    }

    // Types one letter, presses Ctrl+S and looks at the file, the modified flag and the reported
    // errors. The same steps run on the main window or on the Missions.lua editor, chosen by the
    // row.
    void ctrlSSavesAsTheSaveButton()
    {
        QFETCH(bool, missionsEditor);
        QFETCH(bool, writable);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        const QString path = missionsEditor ? briefingRoom() + "Missions.lua" : briefingRoom() + "M00/Mission.lua";
        // Declared after form, so it is destroyed first, while the window handed to it still
        // exists.
        std::unique_ptr<TForm3> missions;
        CodeEditor *editor = form.SynEdit1;
        QWidget *window = &form;
        if (missionsEditor) {
            missions = std::make_unique<TForm3>(path, &form);
            editor = missions->SynEdit1;
            window = missions.get();
        }
        activate(*window, editor);
        // A folder where the file should be makes every write fail, also for root.
        if (!writable) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        }
        // The caret goes to the very start, so the typed letter gives "x-- zero" or "x-- all"
        // whatever caret position loading left behind.
        editor->setCursorPosition(0, 0);
        QTest::keyClicks(editor, "x");
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        // A failed write must report exactly one error. None would hide the failure, and two would
        // mean that the key started the save twice.
        QCOMPARE(prompts.errors.size(), writable ? 0 : 1);
        if (writable) {
            QCOMPARE(readFileBytes(path), QByteArray(missionsEditor ? "x-- all\r\n" : "x-- zero\r\n"));
            QVERIFY(!editor->modifiedFlag());
        } else {
            // The folder standing in the file's place must survive the failed save.
            QVERIFY(QFileInfo(path).isDir());
        }
        // The edit stays in the editor after a failed write too, so the user loses nothing.
        QCOMPARE(editor->textBytes(), QByteArray(missionsEditor ? "x-- all\r\n" : "x-- zero\r\n"));
        // Saving by key asks no question, whether it works or fails.
        QVERIFY(prompts.shown.isEmpty());
    }

    // The shortcut has to follow the button's enabled state: with the button off, the edit stays
    // unsaved, the file keeps its old bytes and the modified flag stays on.
    void ctrlSDoesNothingWhileTheSaveButtonIsOff()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        activate(form, form.SynEdit1);
        form.SynEdit1->setCursorPosition(0, 0);
        QTest::keyClicks(form.SynEdit1, "x");
        form.ToolButton12->setEnabled(false);
        QTest::keyClick(form.SynEdit1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readFileBytes(briefingRoom() + "M00/Mission.lua"), QByteArray("-- zero\r\n"));
        QVERIFY(form.SynEdit1->modifiedFlag());
    }

    // The text is matched as characters, but the expected ranges count bytes of the given data. In
    // "-- Zażółć" the word starts at byte 3 and is 10 long, because Z and a take one byte each and
    // the four Polish letters two each.
    void searchOverShownBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("options"); // 1 match case, 2 whole word, 4 regular expression
        QTest::addColumn<Ranges>("expected");
        const QByteArray ends = "End end END endx\r\n";
        // The word starts at 0, 4, 8 and 12. Match case leaves 4 and 12, and whole word drops 12
        // because an x follows it there.
        QTest::newRow("any case") << ends << "end" << 0 << Ranges{{0, 3}, {4, 3}, {8, 3}, {12, 3}};
        QTest::newRow("match case") << ends << "end" << 1 << Ranges{{4, 3}, {12, 3}};
        QTest::newRow("whole word") << ends << "end" << 2 << Ranges{{0, 3}, {4, 3}, {8, 3}};
        // The end of line has to match before the CR, not only before the LF. The digits lie at 4,
        // and after the seven bytes of the first line at 11.
        QTest::newRow("regex, $ before CR LF") << QByteArray("x = 1\r\ny = 22\r\n") << "\\d+$" << 4
                                               << Ranges{{4, 1}, {11, 2}};
        // The expression also matches nothing at all around each b. Only the real "a" at 1 may be
        // listed, since an empty range could be neither marked nor stepped to.
        QTest::newRow("regex, empty matches skipped") << QByteArray("bab") << "a*" << 4 << Ranges{{1, 1}};
        QTest::newRow("regex text taken literally") << QByteArray("a.c abc") << "a.c" << 0 << Ranges{{0, 3}};
        QTest::newRow("utf-8 Polish, any case") << QByteArray("-- Zażółć\r\n") << "ZAŻÓŁĆ" << 0 << Ranges{{3, 10}};
        // In CP1250 a Polish letter is one byte, so the same kind of word that needs two bytes a
        // letter in UTF-8 is 4 long here.
        QTest::newRow("cp1250 Polish") << QByteArray("-- \xbf\xf3\xb3w\r\n") << "ŻÓŁW" << 0 << Ranges{{3, 4}};
        QTest::newRow("cp1250 whole word") << QByteArray("\xbf\xf3\xb3wik \xbf\xf3\xb3w") << "żółw" << 2
                                           << Ranges{{7, 4}};
        // One file may hold both encodings. The first two bytes are not valid UTF-8 and are read
        // as CP1250, while the last two form one UTF-8 letter, hence length 2 at offset 4. The
        // literal is split before "d" because d is a hex digit and would be drawn into the escape.
        QTest::newRow("mixed file, utf-8 part") << QByteArray("\xb3\xf3" "d \xc5\xba") << "ź" << 0 << Ranges{{4, 2}};
        QTest::newRow("mixed file, cp1250 part") << QByteArray("\xb3\xf3" "d \xc5\xba") << "łód" << 0
                                                 << Ranges{{0, 3}};
        // The letter after "za" takes two bytes, and the word test has to see it as a letter, not
        // as bytes that end the word.
        QTest::newRow("utf-8 letter inside a word") << QByteArray("zażółć") << "za" << 2 << Ranges{};
        // The length 5 is given because the constructor would otherwise stop at the first zero
        // byte. The searched text starts with a zero character too and is found at 1 and 3.
        QTest::newRow("nul") << QByteArray("a\0b\0b", 5) << QString(QChar(0)) + "b" << 0 << Ranges{{1, 2}, {3, 2}};
        QTest::newRow("lone surrogate") << QByteArray("\xed\xa0\x80 x") << QString(QChar(0xD800)) << 0 << Ranges{};
        QTest::newRow("bad regex") << QByteArray("((") << "(" << 4 << Ranges{};
        // An empty search text finds nothing and is not an error, unlike the two rows before it.
        QTest::newRow("empty") << QByteArray("abc") << "" << 0 << Ranges{};
    }

    void searchOverShownBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, options);
        QFETCH(Ranges, expected);
        // The bits are taken apart in the order match case, whole word, regular expression, so
        // options 2 gives {false, true, false}.
        const TextSearch search(text, {bool(options & 1), bool(options & 2), bool(options & 4)});
        QCOMPARE(search.findAll(bytes), expected);
        // A text that cannot be searched says why instead of searching.
        const QByteArray tag = QTest::currentDataTag();
        // Only the two rows named here may report an error; for all other rows, the one with the
        // empty text included, the error has to be empty.
        QCOMPARE(search.error().isEmpty(), tag != "bad regex" && tag != "lone surrogate");
    }

    // Plain text is found without the expression; both must find the same.
    void plainTextFindsWhatItsExpressionFinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("options"); // 1 match case, 2 whole word
        // Matches may not overlap: in five letters the pairs at 0 and 2 are found and the last
        // letter is left over. A plain search that moved on by one character would list more.
        QTest::newRow("overlapping candidates") << QByteArray("aaaaa") << "aa" << 0;
        QTest::newRow("match case") << QByteArray("End end END") << "End" << 1;
        // Only the "ab" at 6 stands clear of an underscore on both sides.
        QTest::newRow("underscore is a word's") << QByteArray("ab_ab ab _ab ab_") << "ab" << 2;
        QTest::newRow("digit is a word's") << QByteArray("ab1 1ab ab") << "ab" << 2;
        // The "ab" at 1 fails because a letter stands before it. The search has to go on from
        // there and still find the one at 4.
        QTest::newRow("a word after a failed candidate") << QByteArray("aab ab") << "ab" << 2;
        // This letter takes two UTF-16 units, so looking at one unit beside the match would not
        // recognise it as a letter. Only the last "ab", at byte 14, is a word of its own.
        QTest::newRow("letter beyond the basic plane") << QByteArray("\xf0\x9d\x90\x80" "ab ab\xf0\x9d\x90\x80 ab") << "ab" << 2;
        QTest::newRow("Polish, any case") << QByteArray("ŻÓŁW żółw Żółw żółwik") << "żółw" << 2;
        // Case folding ties the Kelvin sign to k and the long s to s. Those two characters take 3
        // and 2 bytes, so a match of the two-letter text can be five bytes long, and its length
        // cannot be taken from the searched text.
        QTest::newRow("Kelvin sign and long s") << QByteArray("\xe2\x84\xaa\xc5\xbf Ks k s") << "ks" << 0;
        QTest::newRow("Kelvin sign alone") << QByteArray("\xe2\x84\xaa k K \xc5\xbf s") << "k" << 0;
        QTest::newRow("dots and brackets") << QByteArray("a.c abc (a.c) [x]") << "(a.c)" << 2;
    }

    // The same text is searched once as plain text and once as its escaped expression with the
    // same options, and the two lists of ranges have to be equal.
    void plainTextFindsWhatItsExpressionFinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, options);
        const TextSearch plain(text, {bool(options & 1), bool(options & 2), false});
        const TextSearch expression(QRegularExpression::escape(text), {bool(options & 1), bool(options & 2), true});
        // Two empty lists would also be equal, so a row must have at least one match to prove
        // anything.
        QVERIFY(!expression.findAll(bytes).isEmpty());
        QCOMPARE(plain.findAll(bytes), expression.findAll(bytes));
    }

    // The last column lists the characters that the file's encoding cannot hold, in the order they
    // occur in the text.
    void replacementKeepsTheFileEncoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lacking");
        // A file with ASCII alone shows no encoding of its own, and the new Polish letters are
        // written as UTF-8.
        QTest::newRow("ascii file") << QByteArray("x\r\n") << "żółw" << QByteArray("\xc5\xbc\xc3\xb3\xc5\x82w\r\n")
                                    << "";
        QTest::newRow("utf-8 file") << QByteArray("x \xc5\xbc\r\n") << "ł" << QByteArray("\xc5\x82 \xc5\xbc\r\n") << "";
        QTest::newRow("cp1250 file") << QByteArray("x \xb3\r\n") << "żółw" << QByteArray("\xbf\xf3\xb3w \xb3\r\n") << "";
        // The first letter has a CP1250 byte, the other two characters have none. Each of those is
        // written as one question mark and named in the lacking text.
        QTest::newRow("cp1250 file, no cp1250 form")
            << QByteArray("x \xb3\r\n") << "ł漢→" << QByteArray("\xb3?? \xb3\r\n") << "漢→";
    }

    // Replaces the x through the bar and then asks for the bytes a save would write. The file as
    // loaded, not the inserted text, decides the encoding.
    void replacementKeepsTheFileEncoding()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lacking);
        EditorWithBar e(file);
        e.bar->openReplace();
        e.bar->FindText->setText("x");
        e.bar->ReplaceText->setText(text);
        e.bar->ReplaceAll->click();
        QString missing;
        // fileBytes reports the lacking characters through its argument, and
        // charactersLackingInEncoding gives them without writing bytes out. Both have to agree.
        QCOMPARE(e.editor->fileBytes(&missing), bytes);
        QCOMPARE(missing, lacking);
        QCOMPARE(e.editor->charactersLackingInEncoding(), lacking);
    }

    // One session with the bar: open, type, step both ways with wrapping, narrow to whole words,
    // edit the text and close. Later steps depend on the caret and the options left by the earlier
    // ones.
    void findBarMarksCountsAndSteps()
    {
        // The matches lie at 0, 7 and 12: line two starts at 5 and has "x " before its word, and
        // line three starts at 12.
        EditorWithBar e("end\r\nx end\r\nendx\r\n");
        activate(e.window, e.editor);
        // The caret stands at byte 5, behind the first match, so typing must pick the one at 7 and
        // count it as the second of three.
        e.editor->setCursorPosition(1, 0);
        QTest::keyClick(e.editor, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(e.bar->isVisible());
        QVERIFY(!e.bar->ReplaceRow->isVisible());
        QVERIFY(e.bar->FindText->hasFocus());
        QTest::keyClicks(e.bar->FindText, "end");
        // Typing finds from the caret on; every match is marked.
        QCOMPARE(e.selection(), (ByteRange{7, 3}));
        QCOMPARE(e.bar->MatchCount->text(), QString("2 z 3"));
        // These are the first and last bytes of matches, and the next loop takes bytes just beside
        // them, so a mark that is one byte too long or too short is caught.
        for (qsizetype p : {0, 2, 7, 12, 14})
            QVERIFY2(e.marked(p), qPrintable(QString::number(p)));
        for (qsizetype p : {3, 5, 15})
            QVERIFY2(!e.marked(p), qPrintable(QString::number(p)));

        // From 7 the steps go on to 12, wrap round to 0, go back with Shift over the start to 12
        // and then to 7. Return and F3 have to do the same.
        QTest::keyClick(e.bar->FindText, Qt::Key_Return);
        QCOMPARE(e.selection(), (ByteRange{12, 3}));
        QTest::keyClick(e.bar->FindText, Qt::Key_F3);
        QCOMPARE(e.selection(), (ByteRange{0, 3}));
        QTest::keyClick(e.bar->FindText, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(e.selection(), (ByteRange{12, 3}));
        QTest::keyClick(e.bar->FindText, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(e.selection(), (ByteRange{7, 3}));

        // The match at 12 is the start of "endx" and falls out, and its mark has to go with it.
        e.bar->WholeWord->click();
        QCOMPARE(e.bar->matches(), (Ranges{{0, 3}, {7, 3}}));
        QVERIFY(!e.marked(12));

        // An edit is searched again once typing pauses.
        e.editor->setFocus();
        // Typing at the very start adds a match at 0 and moves the other whole words to 4 and 11,
        // which makes three.
        e.editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        QTest::keyClicks(e.editor, "end ");
        // The new search starts only after a pause, so this has to wait. The caret is not on a
        // match now, so the text gives just the total and no "which of how many".
        QTRY_COMPARE(e.bar->MatchCount->text(), QString("Trafienia: 3"));
        QVERIFY(e.marked(0));

        // F3 in the text goes on; Esc in the bar closes it and gives the text back.
        QTest::keyClick(e.editor, Qt::Key_F3);
        QCOMPARE(e.selection(), (ByteRange{4, 3}));
        e.bar->FindText->setFocus();
        QTest::keyClick(e.bar->FindText, Qt::Key_Escape);
        QVERIFY(!e.bar->isVisible());
        QVERIFY(e.editor->hasFocus());
        // Closing the bar clears the marks too, and Esc must not reach the window behind it, which
        // the next line looks at.
        QVERIFY(!e.marked(0));
        QVERIFY(e.window.isVisible());
    }

    // A text past the size searched on a worker: "alfa" ends every line, "beta" every
    // third, so the counts tell the searches apart.
    static QByteArray largeText(int lines)
    {
        // The two kinds of line take 20 and 15 bytes, so 30000 lines make 500000 bytes with 30000
        // times "alfa" and 10000 times "beta".
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += (i % 3 == 0 ? "x = 'beta' -- alfa\r\n" : "y = 0 -- alfa\r\n");
        return text;
    }

    // Counts marked stretches by jumping from one change of the mark to the next instead of asking
    // for each byte. In "alfa = 1\r\n" it jumps from 0 to 4 and on to 10 and counts one. Matches
    // that touch would count as one, so the texts used with it keep theirs apart.
    static int markedRuns(CodeEditor *editor)
    {
        const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        int runs = 0;
        for (long at = 0; at < length;) {
            const long end = editor->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, FindBar::MarkIndicator, at);
            if (editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, FindBar::MarkIndicator, at))
                ++runs;
            // Without a step forward the loop would never end, so it stops when Scintilla reports
            // no later position.
            if (end <= at)
                break;
            at = end;
        }
        return runs;
    }

    void findBarCountsALargeTextOnAWorker_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("count");
        QTest::newRow("one search") << QStringList{"alfa"} << 30000 << "1 z 30000";
        QTest::newRow("a newer search abandons the older")
            << QStringList{"alfa", "beta"} << 30000 << "1 z 10000";
        // "alf" is found at the same places as "alfa", so the count alone cannot show a leftover
        // of the older search. The lengths compared at the end of the test do.
        QTest::newRow("back to the first") << QStringList{"beta", "alf", "alfa"} << 30000 << "1 z 30000";
    }

    // Starts one or more searches in a row and makes sure that only the last one leaves its count,
    // marks and selection.
    void findBarCountsALargeTextOnAWorker()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, lines);
        QFETCH(QString, count);
        const QByteArray text = largeText(lines);
        // Guards the test itself: a text below this size would not go to the worker, and the rows
        // would prove nothing about it.
        QVERIFY(text.size() >= FindBar::WorkerBytes);
        EditorWithBar e(text);
        activate(e.window, e.editor);
        e.bar->openFind();
        // Each search is asked for before the one before it could end.
        for (const QString &t : typed)
            e.bar->FindText->setText(t);
        // The event loop runs only while this waits, so a result of an abandoned search that
        // arrives late would be handled here as well.
        QTRY_VERIFY(!e.bar->isBusy());
        QCOMPARE(e.bar->MatchCount->text(), count);
        const QString word = typed.last();
        // The third part of "1 z 30000" is the total.
        const int expected = count.section(' ', 2).toInt();
        // Every match of the last search is marked, and nothing of the older ones.
        QCOMPARE(markedRuns(e.editor), expected);
        QCOMPARE(e.bar->matches().size(), expected);
        // The total is already compared, so fifty matches at each end are enough to show that
        // positions and lengths hold from the start of the text to its end.
        for (const ByteRange &m : e.bar->matches().mid(0, 50) + e.bar->matches().mid(expected - 50)) {
            QVERIFY(e.marked(m.start));
            // bytes() returns one byte more than the range holds, which is cut off before the
            // comparison.
            QCOMPARE(e.editor->bytes(int(m.start), int(m.end())).chopped(1), word.toUtf8());
        }
        QCOMPARE(e.selection().length, qsizetype(word.size()));
    }

    // The copy of the text searched is kept from search to search: each one still sees the
    // text as it stands after edits that grow it, cut it down to a small one and grow it again.
    void findBarSearchesTheEditedText()
    {
        EditorWithBar e(largeText(30000));
        activate(e.window, e.editor);
        e.bar->openFind();
        e.bar->FindText->setText("alfa");
        QTRY_VERIFY(!e.bar->isBusy());
        QCOMPARE(e.bar->matches().size(), 30000);

        // The added word and its space make one more match at the very start and move all the
        // others by five bytes, so an old copy of the text would give wrong marks as well as a
        // wrong count.
        e.editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, uintptr_t(0), "alfa ");
        QTRY_VERIFY(!e.bar->isBusy());
        QCOMPARE(e.bar->matches().size(), 30001);
        QCOMPARE(markedRuns(e.editor), 30001);
        QVERIFY(e.marked(0));

        e.editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, uintptr_t(0), "alfa = 1\r\n");
        // There is no waiting here: the small text's matches have to be right as soon as they are
        // asked for.
        QCOMPARE(e.bar->matches(), (Ranges{{0, 4}}));
        QCOMPARE(markedRuns(e.editor), 1);

        // Both words have four letters, so the text is as large as before. It holds 30000 words
        // from the line ends and the 10000 that were there already.
        const QByteArray beta = largeText(30000).replace("alfa", "beta");
        e.editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, uintptr_t(0), beta.constData());
        // The bar still searches for "alfa", which is gone, so the old matches and marks have to
        // vanish although nothing new is found.
        QTRY_VERIFY(!e.bar->isBusy());
        QCOMPARE(e.bar->matches().size(), 0);
        QCOMPARE(markedRuns(e.editor), 0);
        e.bar->FindText->setText("beta");
        QTRY_VERIFY(!e.bar->isBusy());
        QCOMPARE(e.bar->matches().size(), 40000);
        QCOMPARE(markedRuns(e.editor), 40000);
    }

    // While the expression is broken, the reason takes the place of the count and nothing is
    // marked. The text starts with the searched bracket, so a fallback to plain search would show
    // as a mark at 0.
    void findBarShowsABadExpression()
    {
        EditorWithBar e("(a)\r\n");
        activate(e.window, e.editor);
        e.bar->openFind();
        e.bar->RegularExpression->click();
        e.bar->FindText->setText("(");
        QVERIFY(e.bar->MatchCount->text().startsWith("Błąd wyrażenia: "));
        QVERIFY(e.bar->matches().isEmpty());
        QVERIFY(!e.marked(0));
        // The escaped bracket is a valid expression, and one correction is enough to get out of
        // the error state.
        e.bar->FindText->setText("\\(");
        QCOMPARE(e.bar->MatchCount->text(), QString("1 z 1"));
    }

    void selectionBecomesTheSearchText()
    {
        EditorWithBar e("-- \xbf\xf3\xb3w i \xbf\xf3\xb3w\r\n");
        activate(e.window, e.editor);
        // The editor holds the CP1250 script as UTF-8: "żółw" is seven bytes there.
        e.editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 10L);
        QTest::keyClick(e.editor, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(e.bar->FindText->text(), QString("żółw"));
        QVERIFY(e.bar->ReplaceRow->isVisible());
        // The second word starts after the seven bytes of the first and the three of " i ", which
        // gives 13.
        QCOMPARE(e.bar->matches(), (Ranges{{3, 7}, {13, 7}}));
    }

    // Each row gives the file after one replacement and after replacing all, both counted from the
    // untouched file. A search text that begins with "re:" switches the expression option on.
    void replaceTouchesOnlyTheMatches_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QByteArray>("one");
        QTest::addColumn<QByteArray>("all");
        QTest::newRow("around cp1250 and odd bytes")
            << QByteArray("\xb9 end \xff\0\r\nend\r\n") << "end" << "koniec"
            << QByteArray("\xb9 koniec \xff\0\r\nend\r\n") << QByteArray("\xb9 koniec \xff\0\r\nkoniec\r\n");
        // The search ignores case, so capitals find the small letters. The inserted word gets one
        // byte a letter as the rest of the file has.
        QTest::newRow("Polish into a cp1250 script")
            << QByteArray("\xb3\xf3" "d, \xb3\xf3" "d") << "ŁÓD" << "żółw"
            << QByteArray("\xbf\xf3\xb3w, \xb3\xf3" "d") << QByteArray("\xbf\xf3\xb3w, \xbf\xf3\xb3w");
        QTest::newRow("Polish into a utf-8 script")
            << QByteArray("łód łód") << "łód" << "żółw" << QByteArray("żółw łód") << QByteArray("żółw żółw");
        QTest::newRow("to nothing") << QByteArray("a--b--") << "--" << "" << QByteArray("ab--") << QByteArray("ab");
        // Outside expressions a backslash and a digit mean nothing special and are inserted as
        // they stand.
        QTest::newRow("plain keeps backslashes")
            << QByteArray("a = 1") << "a" << "\\1\\\\" << QByteArray("\\1\\\\ = 1") << QByteArray("\\1\\\\ = 1");
        QTest::newRow("expression: groups swapped")
            << QByteArray("Money = 5\r\nTroops = 7\r\n") << "re:(\\w+) = (\\d+)" << "\\2 = \\1"
            << QByteArray("5 = Money\r\nTroops = 7\r\n") << QByteArray("5 = Money\r\n7 = Troops\r\n");
        // \0 inserts the whole match and a doubled backslash a single one, while \n is no escape
        // here and stays as a backslash and an n. For "ab" this gives [ab, two backslashes, then
        // nb].
        QTest::newRow("expression: whole match, backslash, other escapes")
            << QByteArray("ab ab") << "re:a(b)" << "[\\0\\\\\\n\\1]"
            << QByteArray("[ab\\\\nb] ab") << QByteArray("[ab\\\\nb] [ab\\\\nb]");
        // The first y is matched without the optional x, so \1 inserts nothing there, and in the
        // second match it inserts the x.
        QTest::newRow("expression: a group that took no part")
            << QByteArray("y xy") << "re:(x)?y" << "<\\1>" << QByteArray("<> xy") << QByteArray("<> <x>");
        // The first letter goes behind the rest of the word. The groups are taken as characters
        // and written back as CP1250 bytes.
        QTest::newRow("expression: groups into a cp1250 script")
            << QByteArray("\xb3\xf3" "d") << "re:(\\w)(\\w+)" << "\\2\\1" << QByteArray("\xf3" "d\xb3") << QByteArray("\xf3" "d\xb3");
        // Four bytes in the file, two characters in the searched text.
        QTest::newRow("after an emoji in a utf-8 script")
            << QByteArray("-- \xf0\x9f\x98\x80 end\r\nend\r\n") << "end" << "koniec"
            << QByteArray("-- \xf0\x9f\x98\x80 koniec\r\nend\r\n") << QByteArray("-- \xf0\x9f\x98\x80 koniec\r\nkoniec\r\n");
    }

    // Runs one replacement, undoes it, then replaces all and undoes that, so both ways start from
    // the same text and both have to be fully reversible.
    void replaceTouchesOnlyTheMatches()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(QByteArray, one);
        QFETCH(QByteArray, all);
        EditorWithBar e(file);
        activate(e.window, e.editor);
        e.bar->openReplace();
        // "re:" marks a regular expression.
        if (find.startsWith("re:")) {
            e.bar->RegularExpression->click();
            find.remove(0, 3);
        }
        e.bar->FindText->setText(find);
        e.bar->ReplaceText->setText(replace);
        // Typing the search text selected the first match; replace takes it. The text is
        // compared as its file would hold it.
        e.bar->ReplaceOne->click();
        QCOMPARE(e.editor->checkBytes(), one);
        e.editor->undo();
        QCOMPARE(e.editor->checkBytes(), file);
        e.bar->ReplaceAll->click();
        QCOMPARE(e.editor->checkBytes(), all);
        QVERIFY(e.editor->modifiedFlag());
        // Replace all is one undo step.
        e.editor->undo();
        QCOMPARE(e.editor->checkBytes(), file);
    }

    // After "Zamień" the next match is the first one after the inserted text, however the
    // replacement's length and text relate to the match's.
    void replaceOneSelectsTheNextMatch_data()
    {
        // The last column is the selection expected after the replacement, in bytes of the changed
        // text.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ByteRange>("selected");
        // The first pair becomes one letter, so the next pair starts right behind it at 1. Going
        // on from the old match's end at 2 would skip half of it.
        QTest::newRow("shorter, the next right behind") << QByteArray("aaaaaa") << "aa" << "b" << QByteArray("baaaa")
                                                       << ByteRange{1, 2};
        QTest::newRow("longer") << QByteArray("ab ab") << "ab" << "abcd" << QByteArray("abcd ab") << ByteRange{5, 2};
        // The inserted text holds a match of its own at 1. The search has to start behind the four
        // inserted bytes, or replacing again and again would never get past it.
        QTest::newRow("holding the searched text") << QByteArray("aa aa") << "aa" << "xaax" << QByteArray("xaax aa")
                                                   << ByteRange{5, 2};
        QTest::newRow("to nothing, the next right behind") << QByteArray("--x--y") << "--" << "" << QByteArray("x--y")
                                                           << ByteRange{1, 2};
        // The inserted "a1a" begins with a fresh match and ends with a letter that could start
        // one. The next real match is "a2" at 3.
        QTest::newRow("expression, groups around the searched text")
            << QByteArray("a1a2") << "re:a(\\d)" << "a\\1a" << QByteArray("a1aa2") << ByteRange{3, 2};
        // With no match left behind the inserted text the search wraps to the start, and now the
        // match inside the inserted text is the right one.
        QTest::newRow("the last one: back to the first") << QByteArray("x aa") << "aa" << "aab" << QByteArray("x aab")
                                                         << ByteRange{2, 2};
    }

    void replaceOneSelectsTheNextMatch()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(QByteArray, text);
        QFETCH(ByteRange, selected);
        EditorWithBar e(file);
        activate(e.window, e.editor);
        e.bar->openReplace();
        if (find.startsWith("re:")) {
            e.bar->RegularExpression->click();
            find.remove(0, 3);
        }
        e.bar->FindText->setText(find);
        e.bar->ReplaceText->setText(replace);
        // Replace acts on the selected match, so setting the search text must already have
        // selected the first one.
        QCOMPARE(e.selection(), e.bar->matches().first());
        e.bar->ReplaceOne->click();
        QCOMPARE(e.editor->textBytes(), text);
        QCOMPARE(e.selection(), selected);
    }

    // A replacement that names a group the expression lacks has to be refused as a whole, with the
    // group and the number of groups named, and not insert an empty text in its place.
    void replacementNamesAMissingGroup()
    {
        const QByteArray file("a1 b2\r\n");
        EditorWithBar e(file);
        activate(e.window, e.editor);
        e.bar->openReplace();
        e.bar->RegularExpression->click();
        QVERIFY(e.bar->ReplaceText->toolTip().contains("\\1 - \\9"));
        e.bar->FindText->setText("(\\w)(\\d)");
        e.bar->ReplaceText->setText("\\2\\3");
        // Both buttons must refuse. The text is compared each time, so a partial replacement would
        // show too.
        for (QPushButton *button : {e.bar->ReplaceOne, e.bar->ReplaceAll}) {
            button->click();
            QCOMPARE(e.editor->textBytes(), file);
            QCOMPARE(e.bar->MatchCount->text(), QString("Błąd wyrażenia: zamiana używa grupy \\3, a wyrażenie ma grup: 2"));
        }
        // A plain search takes the same text as it stands.
        e.bar->RegularExpression->click();
        // The hint about groups belongs to expressions and has to go when the option is switched
        // off.
        QVERIFY(!e.bar->ReplaceText->toolTip().contains("\\1"));
        e.bar->FindText->setText("b2");
        e.bar->ReplaceAll->click();
        QCOMPARE(e.editor->textBytes(), QByteArray("a1 \\2\\3\r\n"));
    }

    // Walks the bar with Tab from the search text and notes where the focus really lands, then
    // looks at how each button is named for a screen reader.
    void findBarKeysAndNames()
    {
        EditorWithBar e("a\r\n");
        activate(e.window, e.editor);
        e.bar->openReplace();
        QStringList order;
        for (int i = 0; i < 10; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Ten presses for ten widgets, so one that is skipped or added to the order shifts the
        // list and fails the comparison.
        QCOMPARE(order, QStringList({"FindText", "MatchCase", "WholeWord", "RegularExpression", "FindPrevious",
                                     "FindNext", "CloseBar", "ReplaceText", "ReplaceOne", "ReplaceAll"}));
        for (QWidget *button : std::initializer_list<QWidget *>{e.bar->MatchCase, e.bar->WholeWord, e.bar->RegularExpression,
                                                                e.bar->FindPrevious, e.bar->FindNext, e.bar->CloseBar,
                                                                e.bar->ReplaceOne, e.bar->ReplaceAll}) {
            // A button without an accessible name is read out by its text, and a bare cross says
            // nothing, so it does not count as a name. The cast needs each listed widget to be a
            // button.
            const QString name = button->accessibleName().isEmpty() ? static_cast<QAbstractButton *>(button)->text()
                                                                    : button->accessibleName();
            QVERIFY2(!name.isEmpty() && name != QString("✕"), qPrintable(button->objectName()));
        }
    }

    // Tries a number below the range, one above it, a text that is no number and a good number,
    // and reads the message the dialog shows for each.
    void goToLineRefusesNumbersOutOfRange()
    {
        ScriptedPrompts prompts;
        CodeEditor editor;
        editor.loadBytes("a\r\nb\r\nc\r\n");
        QStringList messages;
        for (const char *typed : {"0", "5", "x", "3"}) {
            // Each call of goToLine takes one handler from the queue. The loop is over by the time
            // they run, so typed is captured by value.
            prompts.dialogs.enqueue([&messages, typed](QDialog &d) {
                auto &box = static_cast<GoToLineDialog &>(d);
                box.LineNumber->setText(typed);
                // accept() checks the number first: a refused one leaves a message, a good one
                // leaves it empty.
                box.accept();
                messages << box.Message->text();
                return box.result();
            });
        }
        for (int i = 0; i < 4; ++i)
            goToLine(editor);
        // The editor counts the empty line after the last line end as line 4.
        QCOMPARE(messages, QStringList({"Podaj numer od 1 do 4.", "Podaj numer od 1 do 4.", "Podaj numer od 1 do 4.", QString()}));
        int line = -1, index = -1;
        editor.getCursorPosition(&line, &index);
        // The typed 3 is counted from one, the editor's lines from zero.
        QCOMPARE(line, 2);
    }

    // Equal values in fromLine and toLine mean a caret without a selection. The expected selection
    // counts the editor's bytes, and the last column is the file after the key is pressed a second
    // time.
    void toggleComment_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("toIndex");
        QTest::addColumn<QByteArray>("toggled");
        QTest::addColumn<Ranges>("selected");
        QTest::addColumn<QByteArray>("again");
        QTest::newRow("caret line") << QByteArray("a\r\nb\r\n") << 1 << 1 << 0 << QByteArray("a\r\n-- b\r\n")
                                    << Ranges{{3, 0}} << QByteArray("a\r\nb\r\n");
        // The selection ends at the start of the last line, so that line is left alone. The
        // selected lines then take 6, 2 and 7 bytes, because the Polish letter counts two in the
        // editor, which makes 15.
        QTest::newRow("selection, empty line skipped")
            << QByteArray("a\r\n\r\n\xb9\r\nd") << 0 << 3 << 0 << QByteArray("-- a\r\n\r\n-- \xb9\r\nd")
            << Ranges{{0, 15}} << QByteArray("a\r\n\r\n\xb9\r\nd");
        // The marker is taken off with or without a space behind it. Toggling again writes it with
        // a space, so the second line does not get its first form back.
        QTest::newRow("all commented: off") << QByteArray("-- a\r\n--b\r\n") << 0 << 2 << 0 << QByteArray("a\r\nb\r\n")
                                            << Ranges{{0, 6}} << QByteArray("-- a\r\n-- b\r\n");
        // One line without a marker is enough to comment all of them. The first gets a second
        // marker, which is what lets the next toggle restore both.
        QTest::newRow("some commented: on")
            << QByteArray("-- a\r\nb\r\n") << 0 << 2 << 0 << QByteArray("-- -- a\r\n-- b\r\n") << Ranges{{0, 15}}
            << QByteArray("-- a\r\nb\r\n");
        // The line in which the selection ends is toggled too, and the end stays behind the same
        // letter: 7 bytes of the first line and "-- c" make 11.
        QTest::newRow("selection ends inside a line")
            << QByteArray("ab\r\ncd\r\nef") << 0 << 1 << 1 << QByteArray("-- ab\r\n-- cd\r\nef") << Ranges{{0, 11}}
            << QByteArray("ab\r\ncd\r\nef");
    }

    void toggleComment()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, fromLine);
        QFETCH(int, toLine);
        QFETCH(int, toIndex);
        QFETCH(QByteArray, toggled);
        QFETCH(Ranges, selected);
        QFETCH(QByteArray, again);
        EditorWithBar e(text);
        addLineCommands(e.editor);
        activate(e.window, e.editor);
        if (fromLine == toLine)
            e.editor->setCursorPosition(fromLine, 0);
        else
            e.editor->setSelection(fromLine, 0, toLine, toIndex);
        QTest::keyClick(e.editor, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(e.editor->checkBytes(), toggled);
        QCOMPARE(Ranges{e.selection()}, selected);
        // The lines stay selected, so the same key takes them all back.
        QTest::keyClick(e.editor, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(e.editor->checkBytes(), again);
        // Each toggle is one undo step, so two of them lead back through the toggled text to the
        // start.
        e.editor->undo();
        QCOMPARE(e.editor->checkBytes(), toggled);
        e.editor->undo();
        QCOMPARE(e.editor->checkBytes(), text);
    }

    // The Missions.lua editor has to offer the same find and comment keys as the main window.
    void findKeysInTheMissionsEditor()
    {
        ScriptedPrompts prompts;
        TForm3 missions(briefingRoom() + "Missions.lua");
        activate(missions, missions.SynEdit1);
        auto *bar = missions.findChild<FindBar *>();
        QTest::keyClick(missions.SynEdit1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QTest::keyClicks(bar->FindText, "ALL");
        QCOMPARE(bar->MatchCount->text(), QString("1 z 1"));
        // Esc in the bar closes the bar, not the window.
        QTest::keyClick(bar->FindText, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(missions.isVisible());
        QVERIFY(missions.SynEdit1->hasFocus());
        // The script's only line is a comment already, so the key takes the marker off.
        QTest::keyClick(missions.SynEdit1, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(missions.SynEdit1->textBytes(), QByteArray("all\r\n"));
    }

    // Anuluj on the question before a result's mission: the editor stays on its mission with its edits.
    void campaignSearchResultCancelled()
    {
        writeRaw(briefingRoom() + "M01/Mission.lua", "-- one\r\nNewMission.Money = 5\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        activate(form, form.SynEdit1);
        auto *panel = form.findChild<CampaignSearchPanel *>();
        QTest::keyClick(form.SynEdit1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(panel->SearchText, "newmission");
        QTest::keyClick(panel->SearchText, Qt::Key_Return);
        QTRY_VERIFY(!panel->isSearching());
        QCOMPARE(resultText(*panel, 0, 0), QString("M01"));

        form.SynEdit1->setCursorPosition(0, 0);
        QTest::keyClicks(form.SynEdit1, "zmiana");
        // Queued before the result is activated, because the question is asked and answered inside
        // that call.
        prompts.answers.enqueue(Prompts::Answer::Cancel);
        panel->activateResult(panel->Results->model()->index(0, 0));
        // Lets anything the panel put off run now, so that a late jump to the result would be seen
        // by the comparisons that follow.
        QCoreApplication::processEvents();
        QCOMPARE(prompts.shown, QStringList({EditorTexts::FileSaveQuestion.arg("Mission.lua")}));
        QCOMPARE(prompts.titles, QStringList({"Edytor Kampanii - M00"}));
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("zmiana-- zero\r\n"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        int line = -1, index = -1;
        form.SynEdit1->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        // The caret still stands behind the six typed letters.
        QCOMPARE(index, 6);
        QCOMPARE(readFileBytes(briefingRoom() + "M00/Mission.lua"), QByteArray("-- zero\r\n"));
    }

    void campaignFileHitsWithLines()
    {
        const QString path = m_dir->path() + "/lines.lua";
        writeRaw(path, "end\nx = 1\rend end\r\n-- \xbf\xf3\xb3w end\r\n");
        const QList<SearchHit> hits = searchCampaignFile({"M07", path}, TextSearch("END", {}));
        QCOMPARE(hits.size(), 4);
        const QList<int> lines{0, 2, 2, 3};
        const Ranges ranges{{0, 3}, {10, 3}, {14, 3}, {27, 3}};
        // Counted in characters from the start of the shown line, while the ranges above count
        // bytes of the file.
        const QList<qsizetype> starts{0, 0, 4, 8};
        for (int i = 0; i < hits.size(); ++i) {
            QCOMPARE(hits[i].mission, QString("M07"));
            QCOMPARE(hits[i].line, lines[i]);
            QCOMPARE(hits[i].match, ranges[i]);
            QCOMPARE(hits[i].matchStart, starts[i]);
            QCOMPARE(hits[i].matchLength, 3);
        }
        QCOMPARE(hits[3].lineText, QString("-- żółw end"));
        // A script that does not exist gives no hits and no error either.
        QVERIFY(searchCampaignFile({"M08", m_dir->path() + "/missing.lua"}, TextSearch("end", {})).isEmpty());
    }

    // A file of several megabytes is searched in parts; no match, line or offset may shift at their seams.
    void campaignFileHitsInALargeFile()
    {
        const QString path = m_dir->path() + "/large.lua";
        QByteArray bytes;
        QList<qsizetype> at;
        for (int line = 0; bytes.size() < 3 * 1024 * 1024; ++line) {
            // Lines of changing length, Polish letters among them, so the seams fall anywhere.
            bytes += QByteArray(line % 97, 'x') + (line % 3 ? "\xc5\xbc\xc3\xb3\xc5\x82w " : "") + "-- ";
            // Noted before the word is added, so this is its byte offset in the file.
            at.append(bytes.size());
            // Every fifth line ends in LF alone and the others in CR LF, so the count of lines
            // cannot rest on one form.
            bytes += "Cel" + QByteArray(line % 13, '-') + (line % 5 ? "\r\n" : "\n");
        }
        writeRaw(path, bytes);
        const QList<SearchHit> hits = searchCampaignFile({"M07", path}, TextSearch("cel", {}));
        QCOMPARE(hits.size(), at.size());
        for (int line = 0; line < hits.size(); ++line) {
            QCOMPARE(hits[line].line, line);
            QCOMPARE(hits[line].match, (ByteRange{at[line], 3}));
            QCOMPARE(hits[line].lineText.mid(hits[line].matchStart, hits[line].matchLength), QString("Cel"));
            QVERIFY(hits[line].lineText.endsWith("Cel" + QString(line % 13, '-')));
        }
    }

    // One long line with a match every few characters: each hit shows its own part of the line.
    void campaignFileHitsOnALongLine()
    {
        const QString path = m_dir->path() + "/long.lua";
        QByteArray line;
        for (int i = 0; i < 2000; ++i)
            line += "x = 'cel" + QByteArray::number(i) + "', ";
        writeRaw(path, "-- start\r\n" + line + "\r\nend\r\n");
        const QList<SearchHit> hits = searchCampaignFile({"M07", path}, TextSearch("cel", {}));
        QCOMPARE(hits.size(), 2000);
        for (int i : {0, 1, 999, 1999}) {
            QCOMPARE(hits[i].line, 1);
            // The shown part is the three matched letters with at most 80 characters on each side.
            QVERIFY(hits[i].lineText.size() <= 3 + 2 * 80);
            // The closing quote is part of the comparison, so "cel1" cannot pass for "cel10".
            QVERIFY2(hits[i].lineText.mid(hits[i].matchStart).startsWith("cel" + QString::number(i) + "'"),
                     qPrintable(hits[i].lineText));
        }
        QVERIFY(hits[1999].lineText.endsWith("cel1999', "));
    }

    // A stop is seen inside a file, not only between files: a huge script is left part searched.
    void campaignSearchStopsInsideAFile()
    {
        const QString path = m_dir->path() + "/huge.lua";
        QByteArray bytes;
        while (bytes.size() < 8 * 1024 * 1024)
            bytes += "\tNewMission.Waypoint1 = 12345 -- 'cel'\r\n";
        writeRaw(path, bytes);
        int looks = 0;
        // The third look asks for the stop, and no further look may follow it. What was found
        // until then is still returned.
        const QList<SearchHit> hits = searchCampaignFile({"M07", path}, TextSearch("cel", {}), [&looks] { return ++looks > 2; });
        QCOMPARE(looks, 3);
        QVERIFY(!hits.isEmpty());
        // Each line holds one match, so fewer hits than a quarter of the lines shows that most of
        // the file was left out.
        QVERIFY2(hits.size() < bytes.count('\n') / 4, qPrintable(QString::number(hits.size())));
        QCOMPARE(searchCampaignFile({"M07", path}, TextSearch("cel", {}), [] { return false; }).size(), bytes.count('\n'));
    }

    // The search holds no more hits than asked for: inside the file that reaches the limit it
    // stops listing, and from there on it only counts.
    void campaignSearchEndsAtItsLimit()
    {
        QStringList missions;
        for (int n = 0; n < 4; ++n) {
            missions << QString("M0%1").arg(n);
            writeRaw(briefingRoom() + missions.last() + "/Mission.lua", "cel\r\ncel cel\r\n");
        }
        const QList<CampaignFile> files = campaignSearchFiles(m_game + "Data/Campaigns/Alpha", missions);
        // With a limit of 5, the first file lists its three matches, the second lists two and
        // counts one, and the last two missions only count three each. Missions.lua has none.
        QFuture<FileHits> future = startCampaignSearch(files, TextSearch("cel", {}), 5);
        future.waitForFinished();
        QList<int> perFile;
        QList<qsizetype> unlisted;
        for (const FileHits &fileHits : future.results()) {
            if (!fileHits.hits.isEmpty())
                perFile << int(fileHits.hits.size());
            unlisted << fileHits.unlisted;
        }
        QCOMPARE(perFile, (QList<int>{3, 2}));
        QCOMPARE(unlisted, (QList<qsizetype>{0, 1, 3, 3, 0}));
        QCOMPARE(searchCampaignFile(files[0], TextSearch("cel", {}), {}, 2).size(), 2);
        qsizetype counted = 0;
        const QList<SearchHit> listed = searchCampaignFile(files[0], TextSearch("cel", {}), {}, 2, &counted);
        QCOMPARE(listed.size(), 2);
        // The list stops in the middle of the last line: the second match, at byte 5, is kept, and
        // the third one is just counted.
        QCOMPARE(listed[1].match, (ByteRange{5, 3}));
        QCOMPARE(counted, 1);
    }

    // Counting past the list still sees a stop, inside a file too.
    void campaignSearchCountingPastTheListStops()
    {
        const QString path = m_dir->path() + "/many.lua";
        QByteArray bytes;
        while (bytes.size() < 4 * 1024 * 1024)
            bytes += "cel cel cel\r\n";
        writeRaw(path, bytes);
        const qsizetype all = bytes.count("cel");
        qsizetype counted = 0;
        QCOMPARE(searchCampaignFile({"M07", path}, TextSearch("cel", {}), [] { return false; }, 10, &counted).size(), 10);
        QCOMPARE(counted, all - 10);
        int looks = 0;
        counted = 0;
        searchCampaignFile({"M07", path}, TextSearch("cel", {}), [&looks] { return ++looks > 3; }, 10, &counted);
        // Something was counted before the stop, but far from everything.
        QVERIFY2(counted > 0 && counted < all / 4, qPrintable(QString::number(counted)));
    }

    void campaignSearchGoesOnPastAnUnreadableFile()
    {
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- cel\r\n");
#ifdef Q_OS_WIN
        // Another program holds it and shares it with nobody.
        writeRaw(briefingRoom() + "M01/Mission.lua", "-- cel\r\n");
        const FileHeldOpen held(briefingRoom() + "M01/Mission.lua", FileHeldOpen::Sharing::None);
        QVERIFY(held.held());
#else
        // Opens, but every read fails.
        QVERIFY(QFile::remove(briefingRoom() + "M01/Mission.lua"));
        QVERIFY(QFile::link("/proc/self/mem", briefingRoom() + "M01/Mission.lua"));
#endif
        // A mission folder without a script is passed over and gives no row, unlike a script that
        // exists and cannot be read.
        QVERIFY(QDir().mkpath(briefingRoom() + "M02"));
        writeRaw(briefingRoom() + "M03/Mission.lua", "x\r\ny = 'cel'\r\n");
        // A folder where the script belongs cannot be read either.
        QVERIFY(QDir().mkpath(briefingRoom() + "M04/Mission.lua"));
        writeRaw(briefingRoom() + "Missions.lua", "CEL\r\n");
        const QList<CampaignFile> files = campaignSearchFiles(m_game + "Data/Campaigns/Alpha", {"M00", "M01", "M02", "M03", "M04"});
        QFuture<FileHits> future = startCampaignSearch(files, TextSearch("cel", {}));
        future.waitForFinished();
        QList<SearchHit> hits;
        for (const FileHits &fileHits : future.results())
            hits += fileHits.hits;
        // Three matches and two errors. They come in the order of the files, with Missions.lua
        // last, so an error keeps its mission's place.
        QCOMPARE(hits.size(), 5);
        QCOMPARE(hits[0].mission, QString("M00"));
        QCOMPARE(hits[1].mission, QString("M01"));
        QVERIFY(hits[1].isError());
        QCOMPARE(hits[1].path, briefingRoom() + "M01/Mission.lua");
        QCOMPARE(hits[2].mission, QString("M03"));
        QCOMPARE(hits[2].line, 1);
        QCOMPARE(hits[3].mission, QString("M04"));
        QCOMPARE(hits[3].error, QString("to nie jest zwykły plik"));
        // An empty mission name marks a hit in Missions.lua.
        QVERIFY(hits[4].mission.isEmpty());
        QCOMPARE(hits[4].path, briefingRoom() + "Missions.lua");
    }

    void campaignSearchListsUnreadScriptsApart()
    {
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- cel\r\n");
        QVERIFY(QFile::remove(briefingRoom() + "M01/Mission.lua"));
        QVERIFY(QDir().mkpath(briefingRoom() + "M01/Mission.lua"));
        writeRaw(briefingRoom() + "Missions.lua", "cel = 'cel'\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.resize(800, 600);
        activate(form, form.SynEdit1);
        auto *panel = form.findChild<CampaignSearchPanel *>();
        panel->openSearch();
        QVERIFY(!panel->Progress->isVisible());
        // Room for the search text as typed, however long the status grows.
        QVERIFY(panel->SearchText->width() >= panel->SearchText->fontMetrics().horizontalAdvance("NewMission.NextMission = "));
        panel->SearchText->setText("cel");
        panel->startSearch();
        QVERIFY(panel->Progress->isVisible());
        QTRY_VERIFY(!panel->isSearching());
        QVERIFY(!panel->Progress->isVisible());
        // One match in M00 and two in Missions.lua. The unread script has a row of its own in the
        // list but is not counted as a result.
        QCOMPARE(panel->Status->text(), QString("Wyniki: 3, nie odczytano: 1"));
        QVERIFY(panel->Status->contentsRect().width() >= panel->Status->fontMetrics().horizontalAdvance(panel->Status->text()));
        QCOMPARE(panel->Results->model()->rowCount(), 4);
        const QString text = QDir::toNativeSeparators("BriefingRoom/M01/Mission.lua") + ": to nie jest zwykły plik";
        QCOMPARE(resultText(*panel, 1, 0), QString("M01"));
        QCOMPARE(resultText(*panel, 1, 2), text);
        QCOMPARE(resultText(*panel, 1, 2, Qt::ToolTipRole), text);
        QVERIFY(panel->SearchText->width() >= panel->SearchText->fontMetrics().horizontalAdvance("NewMission.NextMission = "));
    }

    void campaignSearchResultsLeadToTheMatch()
    {
        writeRaw(briefingRoom() + "M01/Mission.lua", "-- one\r\nNewMission.Money = 5\r\n");
        writeRaw(briefingRoom() + "Missions.lua", "-- all\r\n\r\nAIM(NewMission)\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        activate(form, form.SynEdit1);
        auto *panel = form.findChild<CampaignSearchPanel *>();
        QVERIFY(!panel->isVisible());
        QTest::keyClick(form.SynEdit1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->SearchText->hasFocus());
        QTest::keyClicks(panel->SearchText, "newmission");
        QTest::keyClick(panel->SearchText, Qt::Key_Return);
        QTRY_VERIFY(!panel->isSearching());
        QCOMPARE(panel->Results->model()->rowCount(), 2);
        QCOMPARE(resultText(*panel, 0, 0), QString("M01"));
        // The list shows lines counted from one, while the hits and the editor count from zero.
        QCOMPARE(resultText(*panel, 0, 1), QString("2"));
        QCOMPARE(resultText(*panel, 0, 2), QString("NewMission.Money = 5"));
        QCOMPARE(resultText(*panel, 1, 0), QString("Missions.lua"));
        QCOMPARE(resultText(*panel, 1, 1), QString("3"));
        QCOMPARE(panel->Status->text(), QString("Wyniki: 2"));

        // Unsaved edits in M00: the usual question comes first; No drops them.
        form.SynEdit1->setCursorPosition(0, 0);
        QTest::keyClicks(form.SynEdit1, "zmiana");
        prompts.answers.enqueue(Prompts::Answer::No);
        panel->activateResult(panel->Results->model()->index(0, 0));
        QCOMPARE(prompts.shown, QStringList({EditorTexts::FileSaveQuestion.arg("Mission.lua")}));
        QCOMPARE(form.SelectedMission(), QString("M01"));
        QCOMPARE(form.SynEdit1->selectedText(), QString("NewMission"));
        int line = -1, index = -1;
        form.SynEdit1->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(readFileBytes(briefingRoom() + "M00/Mission.lua"), QByteArray("-- zero\r\n"));

        // A Missions.lua result opens its editor there.
        QString selected;
        int caretLine = -1;
        // Runs while the dialog is open, the only time its editor can be asked. Returning Rejected
        // closes it without saving.
        prompts.dialogs.enqueue([&](QDialog &d) {
            auto &editor = static_cast<TForm3 &>(d);
            selected = editor.SynEdit1->selectedText();
            editor.SynEdit1->getCursorPosition(&caretLine, &index);
            return int(QDialog::Rejected);
        });
        panel->activateResult(panel->Results->model()->index(1, 0));
        QCOMPARE(selected, QString("NewMission"));
        QCOMPARE(caretLine, 2);
    }

    void campaignSearchFromTheListMenuAndStopped()
    {
        // Enough files of some size that the search is still running when the stop is clicked
        // right after the start.
        for (int n = 0; n < 255; ++n)
            writeRaw(briefingRoom() + QStringLiteral("N%1/Mission.lua").arg(n, 3, 10, QLatin1Char('0')),
                     QByteArray(20000, 'x') + "\r\ncel\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        auto *panel = form.findChild<CampaignSearchPanel *>();
        QCOMPARE(form.MenuItem3->text(), QString("Szukaj w kampanii"));
        QVERIFY(form.PopupMenu1->actions().contains(form.MenuItem3));
        form.MenuItem3->trigger();
        // The form itself is never shown in this test, so the panel is only asked whether it would
        // be visible along with it.
        QVERIFY(panel->isVisibleTo(&form));
        panel->SearchText->setText("cel");
        panel->StartButton->click();
        QVERIFY(!panel->StartButton->isEnabled());
        // No events are handled between the two clicks, so the stop reaches a search that has only
        // just begun.
        panel->StopButton->click();
        QTRY_VERIFY(!panel->isSearching());
        QVERIFY(panel->Results->model()->rowCount() < 255);
        QCOMPARE(panel->Status->text(), QString("Zatrzymano. Wyniki: %1").arg(panel->Results->model()->rowCount()));
        QVERIFY(panel->StartButton->isEnabled());

        panel->StartButton->click();
        QTRY_VERIFY(!panel->isSearching());
        // The stopped search may leave nothing behind: the same button now lists one match for
        // each of the 255 scripts.
        QCOMPARE(panel->Results->model()->rowCount(), 255);
        QCOMPARE(panel->Progress->value(), panel->Progress->maximum());

        // A bad expression says why and searches nothing.
        panel->RegularExpression->click();
        panel->SearchText->setText("[");
        panel->StartButton->click();
        QVERIFY(panel->Status->text().startsWith("Błąd wyrażenia: "));
        QCOMPARE(panel->Results->model()->rowCount(), 0);
        QVERIFY(!panel->isSearching());
    }

    void campaignSearchListHasALimit()
    {
        QByteArray many;
        for (int i = 0; i < CampaignSearchPanel::MaxResults + 50; ++i)
            many += "a\r\n";
        writeRaw(briefingRoom() + "M00/Mission.lua", many);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        auto *panel = form.findChild<CampaignSearchPanel *>();
        panel->openSearch();
        panel->SearchText->setText("a");
        panel->startSearch();
        QTRY_VERIFY(!panel->isSearching());
        QCOMPARE(panel->Results->model()->rowCount(), CampaignSearchPanel::MaxResults);
        // Every match is counted: 10,050 in M00 and the one of Missions.lua.
        QCOMPARE(panel->Status->text(), QString("Wyniki: 10051. Pokazano pierwsze 10000 wyników."));
    }

    // Past the list's end every match is still counted, across files and with a script not read.
    void campaignSearchCountsPastTheList()
    {
        QByteArray many;
        // One match short of the full list, so the row for the unread script takes the last place.
        for (int i = 0; i < CampaignSearchPanel::MaxResults - 1; ++i)
            many += "a\r\n";
        writeRaw(briefingRoom() + "M00/Mission.lua", many);
        QVERIFY(QFile::remove(briefingRoom() + "M01/Mission.lua"));
        QVERIFY(QDir().mkpath(briefingRoom() + "M01/Mission.lua"));
        writeRaw(briefingRoom() + "Missions.lua", "a a a\r\naa\r\n");
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        auto *panel = form.findChild<CampaignSearchPanel *>();
        panel->openSearch();
        panel->SearchText->setText("a");
        panel->startSearch();
        QTRY_VERIFY(!panel->isSearching());
        // The list ends with the unread script; the five matches of Missions.lua are counted only.
        QCOMPARE(panel->Results->model()->rowCount(), CampaignSearchPanel::MaxResults);
        QCOMPARE(resultText(*panel, CampaignSearchPanel::MaxResults - 1, 0), QString("M01"));
        // The total is 9999 and 5 matches. The unread script fills a row but is counted apart.
        QCOMPARE(panel->Status->text(), QString("Wyniki: 10004, nie odczytano: 1. Pokazano pierwsze 10000 wyników."));
        // A search with fewer matches than the list holds says nothing of a limit.
        writeRaw(briefingRoom() + "M00/Mission.lua", "a\r\n");
        panel->startSearch();
        QTRY_VERIFY(!panel->isSearching());
        // One match in M00 and five in Missions.lua. The notes of the search before, the limit
        // among them, must not linger.
        QCOMPARE(panel->Status->text(), QString("Wyniki: 6, nie odczytano: 1"));
    }

    void completionOffersWhatTheWizardWrites()
    {
        const QStringList fields = completionFields();
        // A set drops duplicates, so equal sizes mean that no field is offered twice.
        QCOMPARE(QSet<QString>(fields.cbegin(), fields.cend()).size(), fields.size());
        for (const char *field : {"ID", "Typ", "Money", "Waypoint", "NextMission3", "MissionOK", "BRImagePositionY"})
            QVERIFY2(fields.contains(field), field);
        // Every field is one the generator writes, as NewMission.<field> followed by a space or a number.
        MissionWizardValues all;
        // The values are set so that the generator writes its optional parts as well, since a
        // field it never writes here could not be found in the script.
        all.ComboBox1 = 9;
        all.CheckBox1 = true;
        all.SpinEdit7 = 1;
        all.ListBox1 << "1";
        all.ListBox2 << "1";
        all.ListBox3 << "1";
        all.GusQuoteNumWin = all.GusQuoteNumLos = all.GusQuoteNum = all.GusQuoteNumBox = all.CarpQuoteNum = 10;
        all.GusNumQuotesWin = all.GusNumQuotesLos = all.GusNumQuotes = all.GusNumQuotesBox = all.CarpNumQuotes = 1;
        all.GroupBox5Enabled = all.ZadanieSpecjalneEnabled = all.CheckBox4 = true;
        all.ZadanieA = all.ZadanieB = all.ZadanieSpecjalne = all.ZadanieTekstA = all.ZadanieTekstB = all.ZadanieText = 1;
        all.WinMissionActionID1 = all.LosMissionActionID1 = all.EndTurnValue = all.TypEndGame = 1;
        all.EndCampaign = true;
        all.EndScreenLosIDEnabled = all.EndScreenWinIDEnabled = true;
        all.EndScreenLosID = all.EndScreenWinID = all.SpinEdit15 = all.SpinEdit16 = all.SpinEdit17 = all.SpinEdit18 = 1;
        // Copied before SpinEdit12 and ComboBox2 are set below, so those two stay at their
        // defaults in this variant. A field only has to appear in one of the two scripts.
        MissionWizardValues inBase = all;
        inBase.CheckBox2 = true;
        inBase.CheckBox3 = true;
        all.SpinEdit12 = all.ComboBox2 = 1;
        const QString script = QString::fromLatin1(missionScriptBytes(all) + missionScriptBytes(inBase));
        // The space or digit after the name keeps a short field from passing just because a longer
        // one begins with the same letters.
        for (const QString &field : fields)
            QVERIFY2(script.contains(QRegularExpression("NewMission\\." + field + "[ 0-9]")), qPrintable(field));

        const QStringList words = completionWords();
        QCOMPARE(QSet<QString>(words.cbegin(), words.cend()).size(), words.size());
        for (const char *word : {"LoadMission", "AIM_AddMission", "function", "end", "local", "return", "nil",
                                 "NewMission", "NewMission.Money"})
            QVERIFY2(words.contains(word), word);
        // Braces are no words, Lua's keywords are small letters only, and a field is offered with
        // its NewMission prefix, not alone.
        for (const char *word : {"{", "}", "END", "Money"})
            QVERIFY2(!words.contains(word), word);
    }

    void completionInsertsWithoutTouchingTheBytesAround()
    {
        EditorWithBar e("\xb9 NewMission.Mo\xb9\r\nx\r\n");
        enableCompletion(e.editor);
        activate(e.window, e.editor);
        // Ctrl+Space completes the word at the caret (the editor holds "\xb9" as two bytes of UTF-8).
        e.editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 16UL);
        QTest::keyClick(e.editor, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(e.editor->isListActive());
        QTest::keyClick(e.editor, Qt::Key_Tab);
        QCOMPARE(e.editor->checkBytes(), QByteArray("\xb9 NewMission.Money\xb9\r\nx\r\n"));

        // "NewMission." opens the fields by itself; another dot does not.
        e.editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 24UL);
        QTest::keyClicks(e.editor, "t.");
        QVERIFY(!e.editor->isListActive());
        QTest::keyClicks(e.editor, "NewMission.");
        QVERIFY(e.editor->isListActive());
        // Small letters are enough to find the field, and accepting it replaces them with its
        // proper spelling "Typ".
        QTest::keyClicks(e.editor, "typ");
        QTest::keyClick(e.editor, Qt::Key_Return);
        QCOMPARE(e.editor->checkBytes(), QByteArray("\xb9 NewMission.Money\xb9\r\nxt.NewMission.Typ\r\n"));
    }
};

// Starts a QApplication, which the widgets need, and runs the slots. The class is declared in this
// source, so its moc output has to be included below it.
QTEST_MAIN(TestEditingTools)
#include "test_editingtools.moc"
