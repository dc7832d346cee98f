/*
 * Checks that a script stored as UTF-8 or Windows-1250 is shown right and goes back to disk byte
 * for byte, in the editor windows, the find bar, the campaign search and the wizard's diff. The
 * same Polish text stands here as a string and as bytes, and twins() hands it to several tests as
 * rows. A typical test writes bytes into the folder that init() made, opens a window on them,
 * types or triggers an action of the encoding indicator, saves, and compares the bytes on disk.
 * Answers to questions are queued in ScriptedPrompts before the action that asks, and the
 * questions are read back from its shown list.
 */
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/encodingindicator.h"
#include "editor/findbar.h"
#include "search/campaignsearch.h"
#include "wizard/scriptdiffdialog.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One Polish script in the three forms a modder's files come in.
const QString kPolish = QStringLiteral("-- żółw ŻÓŁW Żółw\r\nx = 'zażółć gęślą jaźń'\r\n");
// One byte for each Polish letter: "żółw" is BF F3 B3 77, four bytes, where UTF-8 takes seven. It
// must stay the exact counterpart of kPolish, since tests convert one into the other and compare.
const QByteArray kCp1250 = "-- \xbf\xf3\xb3w \xaf\xd3\xa3W \xaf\xf3\xb3w\r\nx = 'za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1'\r\n";
// The byte order mark U+FEFF written in UTF-8.
const QByteArray kMark = "\xef\xbb\xbf";

// Gives 256 bytes: 254 from the loop, then CR and LF. Byte 0 is among them, so the result also
// shows that no step takes the text for a null-terminated string.
QByteArray allByteValues()
{
    // Every byte value once; lone CR and LF would be turned into CR LF, so they end the text.
    QByteArray bytes;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    }
    return bytes + "\r\n";
}

// Types text as a keyboard does, also letters QTest has no key for.
void typeText(QWidget *widget, const QString &text)
{
    // Sends one press and release for each UTF-16 unit, which is enough for the letters used here;
    // a character beyond U+FFFF would arrive in two halves.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and straight to the widget, so the text is in place when
        // typeText returns, and the widget needs no focus.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows for the test of the same
// name, which then runs once per row.
class TestEncodings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can put a new folder in its place; the old one is deleted
    // from disk at that moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, as briefingRoom() does, so names are appended directly.
    QString m_game;
    QString briefingRoom() const { return m_game + "Data/Campaigns/Alpha/BriefingRoom/"; }
    QString missionsLua() const { return briefingRoom() + "Missions.lua"; }

    static EncodingIndicator *indicator(QWidget &window)
    {
        auto *found = window.findChild<EncodingIndicator *>("EncodingIndicator");
        // QVERIFY leaves its function with a plain return, which would not compile in one that
        // returns a pointer. The lambda gives it a void function to leave.
        [&] { QVERIFY(found); }();
        return found;
    }

    // Rows shared by the tests that must behave alike in both encodings. The encoding column is
    // the label the indicator has to show, so the file with a mark expects the same "UTF-8" as the
    // one without.
    static void twins()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("utf-8") << kPolish.toUtf8() << "UTF-8";
        QTest::newRow("cp1250") << kCp1250 << "Windows-1250";
        QTest::newRow("utf-8 with a mark") << kMark + kPolish.toUtf8() << "UTF-8";
    }

private slots:
    // Runs before each test and again before each of its data rows, so files saved by one row are
    // gone for the next. The campaign Alpha gets one mission, M00, which the main window can open.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_game = m_dir->path() + "/game/";
        writeRaw(briefingRoom() + "M00/Mission.lua", "-- zero\r\n");
    }

    // Expected choice for whole files. Bytes that are valid UTF-8 count as UTF-8, which takes in
    // empty and plain ASCII files; otherwise the file is Windows-1250.
    void decision_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ascii") << QByteArray("x = 1\r\n") << true;
        QTest::newRow("utf-8") << kPolish.toUtf8() << true;
        QTest::newRow("mark") << kMark + kPolish.toUtf8() << true;
        // The mark outweighs the rest: what follows it is not valid UTF-8, and the answer is UTF-8
        // still.
        QTest::newRow("mark before bytes that are not utf-8") << kMark + kCp1250 << true;
        QTest::newRow("cp1250") << kCp1250 << false;
        // D3 A3 alone would be UTF-8: the file as a whole decides.
        QTest::newRow("cp1250 with a utf-8 look-alike") << QByteArray("\xaf\xd3\xa3W") << false;
        // B3 cannot begin a UTF-8 character, so the valid pair C5 BA (ź) at the end does not help.
        // The literal is split before "d" because that letter is a hex digit and would be read as
        // part of the escape.
        QTest::newRow("mixed") << QByteArray("\xb3\xf3" "d \xc5\xba") << false;
        // ED A0 to ED BF would be UTF-16 surrogates, which UTF-8 never holds.
        QTest::newRow("first surrogate's bytes") << QByteArray("x = '\xed\xa0\x80'\r\n") << false;
        QTest::newRow("last surrogate's bytes") << QByteArray("x = '\xed\xbf\xbf'\r\n") << false;
        // ED 9F BF is U+D7FF, the last character below the surrogates, which start at U+D800 (ED
        // A0 80). The three rows pin both ends of the refused range.
        QTest::newRow("the character before them") << QByteArray("x = '\xed\x9f\xbf'\r\n") << true;
    }

    void decision()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QCOMPARE(decideEncoding(bytes), utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1250);
    }

    // A file is mixed when it is not valid UTF-8 as a whole and yet holds a UTF-8 sequence for a
    // character that Windows-1250 has. Neither condition is enough by itself, as the rows with one
    // encoding show.
    void mixedDecision_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("mixed");
        QTest::newRow("ascii") << QByteArray("x = 1\r\n") << false;
        QTest::newRow("utf-8 alone") << kPolish.toUtf8() << false;
        QTest::newRow("cp1250 alone") << kCp1250 << false;
        // Code-page letters that form valid UTF-8: Cyrillic, IPA and an unassigned plane.
        QTest::newRow("cp1250 ZOLW") << QByteArray("-- \xaf\xd3\xa3W \xb3\xf3" "d\xbc") << false;
        QTest::newRow("cp1250 oszz") << QByteArray("-- \xf3\x9c\x9f\xbf \xb3\xf3" "d\xbc") << false;
        QTest::newRow("cp1250 SIE and ellipsis") << QByteArray("Print('NIE MO\xaf" "ESZ SI\xca\x85')") << false;
        QTest::newRow("cp1250 KON and quote") << QByteArray("-- \x84KO\xd1\x94") << false;
        // B3 and F3 are code-page letters, while C5 BA is the UTF-8 form of ź, which the code page
        // has too: both signs are there, so the file is mixed.
        QTest::newRow("cp1250 and utf-8 letter") << QByteArray("\xb3\xf3" "d \xc5\xba") << true;
        QTest::newRow("cp1250 and utf-8 o-acute") << QByteArray("\xb3\xf3" "d \xc3\xb3") << true;
        QTest::newRow("cp1250 and utf-8 quote") << QByteArray("-- \xb3\xf3" "d \xe2\x80\x9e") << true;
        QTest::newRow("both halves") << kCp1250 + kPolish.toUtf8() << true;
        // Only UTF-8 of what the code page has counts: letters of other scripts look like its letter pairs.
        QTest::newRow("cp1250 and utf-8 cyrillic") << QByteArray("\xb3\xf3" "d \xd0\x9f\xd1\x80") << false;
        // FF occurs nowhere in UTF-8, so this one byte makes the whole file invalid, while the
        // Polish letters before it still count as UTF-8.
        QTest::newRow("utf-8 with a stray byte") << kPolish.toUtf8() + "\xff" << true;
    }

    void mixedDecision()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mixed);
        QCOMPARE(mixesEncodings(bytes), mixed);
    }

    void twinsShownAndSavedUnchanged_data() { twins(); }

    // Loaded and saved without an edit, every byte comes back; the text shows every Polish letter.
    void twinsShownAndSavedUnchanged()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, encoding);
        // Declared before the window, so it is there while the window opens and is destroyed after
        // it.
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), file);
        TForm3 editor(missionsLua());
        QCOMPARE(indicator(editor)->text(), encoding);
        QString shown = editor.SynEdit1->text();
        if (shown.startsWith(QChar(0xFEFF)))
            shown.remove(0, 1);
        QCOMPARE(shown, kPolish);
        // The bytes are compared before the save too, so a failure tells whether the editor or the
        // writing changed them.
        QCOMPARE(editor.SynEdit1->fileBytes(), file);
        // Marks the text as modified without touching a character, so the save below works on
        // exactly what was loaded.
        editor.SynEdit1->setModifiedFlag(true);
        editor.ToolButton2Click();
        QCOMPARE(readFileBytes(missionsLua()), file);
        QVERIFY(prompts.shown.isEmpty());
    }

    void typedPolishInTheFileEncoding_data() { twins(); }

    void typedPolishInTheFileEncoding()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, encoding);
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), file);
        TForm3 editor(missionsLua());
        // Lines count from 0, so this is the start of the second line, as the expected bytes below
        // confirm.
        editor.SynEdit1->setCursorPosition(1, 0);
        typeText(editor.SynEdit1, "ąĘ ");
        editor.ToolButton2Click();
        // The place in the file that matches the cursor. Byte 0A is never part of a longer UTF-8
        // character, so the search for the first line end is right in both encodings.
        const qsizetype lineTwo = file.indexOf('\n') + 1;
        // The typed text is C4 85 C4 98 20 in UTF-8 and B9 CA 20 in Windows-1250. Only these bytes
        // may be new; what stands before and after them must be as it was.
        const QByteArray typed = encoding == "UTF-8" ? QString("ąĘ ").toUtf8() : QByteArray("\xb9\xca ");
        QCOMPARE(readFileBytes(missionsLua()), file.left(lineTwo) + typed + file.mid(lineTwo));
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(!editor.SynEdit1->modifiedFlag());
    }

    void everyByteValueComesBack_data()
    {
        QTest::addColumn<bool>("reopenAsUtf8");
        QTest::newRow("read as cp1250") << false;
        QTest::newRow("reopened as utf-8") << true;
    }

    void everyByteValueComesBack()
    {
        QFETCH(bool, reopenAsUtf8);
        ScriptedPrompts prompts;
        const QByteArray file = allByteValues();
        writeRaw(missionsLua(), file);
        TForm3 editor(missionsLua());
        // The bytes 80 to FF in rising order are not valid UTF-8, so the file opens as
        // Windows-1250 whichever row runs.
        QCOMPARE(indicator(editor)->text(), QString("Windows-1250"));
        if (reopenAsUtf8) {
            // Forces the reading that the bytes do not support. Bytes that form no character must
            // still be kept by the editor, or the comparison after the save fails.
            indicator(editor)->ReopenAsUtf8->trigger();
            QCOMPARE(indicator(editor)->text(), QString("UTF-8"));
        } else {
            // The five bytes CP1250 leaves undefined are shown as control characters of their own.
            const QString shown = QString::fromUtf8(editor.SynEdit1->textBytes());
            for (const char16_t c : {0x81, 0x83, 0x88, 0x90, 0x98})
                QVERIFY(shown.contains(QChar(c)));
            // Byte AF read as Windows-1250 is Ż, which shows that defined bytes are converted and
            // not passed on by number.
            QVERIFY(shown.contains(QChar(0x017B)));
        }
        editor.SynEdit1->setModifiedFlag(true);
        editor.ToolButton2Click();
        QCOMPARE(readFileBytes(missionsLua()), file);
        QVERIFY(prompts.shown.isEmpty());
    }

    // Characters whose UTF-8 takes three bytes, each one byte in the file.
    void threeByteCharactersComeBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        const QByteArray line = "-- \x84" "cytat\x94 \x85 \x96 \x97 \x80 \x99\r\n";
        QTest::newRow("line after line") << line.repeated(200)
                                         << QStringLiteral("-- „cytat” … – — € ™\r\n").repeated(200);
        // 4200 bytes without a line end, which grow to 12600 as UTF-8 inside the editor. A buffer
        // sized by the file's length, or one missing its last character, would show here.
        QTest::newRow("nothing else, the last at the very end")
            << QByteArray("\x80\x84\x85\x94\x96\x97\x99").repeated(600) << QStringLiteral("€„…”–—™").repeated(600);
    }

    void threeByteCharactersComeBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), file);
        TForm3 editor(missionsLua());
        QCOMPARE(indicator(editor)->text(), QString("Windows-1250"));
        QCOMPARE(editor.SynEdit1->text(), shown);
        // Only a last line without its end gains one.
        const QByteArray saved = file.endsWith("\r\n") ? file : file + "\r\n";
        QCOMPARE(editor.SynEdit1->fileBytes(), saved);
        editor.SynEdit1->setModifiedFlag(true);
        editor.ToolButton2Click();
        QCOMPARE(readFileBytes(missionsLua()), saved);
        QVERIFY(prompts.shown.isEmpty());
    }

    // The mark says UTF-8: saved as Windows-1250 it goes, and stands for no character lacking.
    void markGoesWhenSavedAsCp1250()
    {
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), kMark + kPolish.toUtf8());
        TForm3 editor(missionsLua());
        QCOMPARE(indicator(editor)->text(), QString("UTF-8"));
        // The action changes the encoding and the label; the file gets its new bytes from the
        // ToolButton2Click that follows.
        indicator(editor)->SaveAsCp1250->trigger();
        QCOMPARE(indicator(editor)->text(), QString("Windows-1250"));
        editor.ToolButton2Click();
        QCOMPARE(readFileBytes(missionsLua()), kCp1250);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.shown.join(" | ")));
        QVERIFY(!editor.SynEdit1->modifiedFlag());
    }

    void characterCp1250CannotHold_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Tak") << true;
        QTest::newRow("Nie") << false;
    }

    void characterCp1250CannotHold()
    {
        QFETCH(bool, yes);
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), kCp1250);
        TForm3 editor(missionsLua());
        editor.SynEdit1->setCursorPosition(0, 0);
        // Windows-1250 has ł but not the arrow, so the question must name the arrow alone.
        typeText(editor.SynEdit1, "→ ł");
        prompts.answers.enqueue(yes ? Prompts::Answer::Yes : Prompts::Answer::No);
        editor.ToolButton2Click();
        QCOMPARE(prompts.shown, QStringList{"Plik Missions.lua jest zapisany w kodowaniu Windows-1250, w którym nie ma "
                                            "znaków: →. Zapisać cały plik w UTF-8?"});
        // Yes converts the whole file, old text included. No leaves the disk as it was, and the
        // checks below expect the typed text still in the editor, marked as modified.
        QCOMPARE(readFileBytes(missionsLua()), yes ? ("→ ł" + kPolish).toUtf8() : kCp1250);
        QCOMPARE(editor.SynEdit1->modifiedFlag(), !yes);
        QCOMPARE(indicator(editor)->text(), yes ? QString("UTF-8") : QString("Windows-1250"));
        QCOMPARE(editor.SynEdit1->text(), "→ ł" + kPolish);
    }

    // Nie also keeps the window open, as Anuluj does.
    void noToTheEncodingQuestionCancelsTheClose()
    {
        ScriptedPrompts prompts;
        writeRaw(briefingRoom() + "M00/Mission.lua", kCp1250);
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.show();
        typeText(form.SynEdit1, "→");
        // Forgets what opening the campaign may have asked, so that the count below covers the
        // close alone.
        prompts.shown.clear();
        // Answered in this order: Yes to saving the file, then No to writing it as UTF-8. With the
        // second answer the save does not happen, so close() has to return false.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        prompts.answers.enqueue(Prompts::Answer::No);
        QVERIFY(!form.close());
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(prompts.shown.first(), EditorTexts::FileSaveQuestion.arg("Mission.lua"));
        QVERIFY(prompts.shown.last().startsWith("Plik Mission.lua jest zapisany w kodowaniu Windows-1250"));
        QCOMPARE(readFileBytes(briefingRoom() + "M00/Mission.lua"), kCp1250);
        QVERIFY(form.SynEdit1->modifiedFlag());
        form.SynEdit1->setModifiedFlag(false);
    }

    void findAndReplaceInTwins_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QByteArray>("replaced");
        // The second line must come out unchanged: "zażółć" holds "żół" but goes on with ć, so it
        // is no match for "żółw".
        const QByteArray rest = "\r\nx = 'za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1'\r\n";
        QTest::newRow("utf-8, żółw") << kPolish.toUtf8() << "żółw" << ("-- 1 1 1" + QString::fromUtf8(
            QByteArray("\r\nx = 'zażółć gęślą jaźń'\r\n"))).toUtf8();
        QTest::newRow("cp1250, żółw") << kCp1250 << "żółw" << "-- 1 1 1" + rest;
        QTest::newRow("utf-8, ŻÓŁW") << kPolish.toUtf8() << "ŻÓŁW" << ("-- 1 1 1" + QString::fromUtf8(
            QByteArray("\r\nx = 'zażółć gęślą jaźń'\r\n"))).toUtf8();
        QTest::newRow("cp1250, ŻÓŁW") << kCp1250 << "ŻÓŁW" << "-- 1 1 1" + rest;
    }

    // The three spellings in the first line match either search text, since case is ignored for
    // Polish letters too. Replacing all of them gives "-- 1 1 1" in both encodings.
    void findAndReplaceInTwins()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, search);
        QFETCH(QByteArray, replaced);
        QWidget window;
        // Editor and bar are children of the window, which deletes them.
        auto *editor = new CodeEditor(&window);
        auto *bar = new FindBar(editor, &window);
        editor->loadBytes(file);
        bar->openReplace();
        bar->FindText->setText(search);
        QCOMPARE(bar->matches().size(), 3);
        // The last word of the count label is the total.
        QCOMPARE(bar->MatchCount->text().section(' ', -1), QString("3"));
        bar->ReplaceText->setText("1");
        bar->ReplaceAll->click();
        QCOMPARE(editor->fileBytes(), replaced);
        // The campaign search finds the same in the file.
        writeRaw(missionsLua(), file);
        const QList<SearchHit> hits = searchCampaignFile({QString(), missionsLua()}, TextSearch(search, {}));
        QCOMPARE(hits.size(), 3);
        for (const SearchHit &hit : hits)
            QCOMPARE(hit.lineText.mid(hit.matchStart, hit.matchLength).toLower(), QString("żółw"));
    }

    void campaignSearchCountsTheSameInTwins()
    {
        writeRaw(m_dir->path() + "/utf8.lua", kPolish.toUtf8());
        writeRaw(m_dir->path() + "/cp1250.lua", kCp1250);
        // The text holds ź and ń in lower case only, so the last two searches depend on folding
        // the case of those letters in both files.
        for (const char *text : {"ŻÓŁW", "gęślą", "ą", "Ź", "Ń"}) {
            const TextSearch search(QString::fromUtf8(text), {});
            const QList<SearchHit> utf8 = searchCampaignFile({"M00", m_dir->path() + "/utf8.lua"}, search);
            const QList<SearchHit> cp1250 = searchCampaignFile({"M00", m_dir->path() + "/cp1250.lua"}, search);
            // QCOMPARE leaves the test when the sizes differ, so the loop below can index both
            // lists by one length.
            QCOMPARE(cp1250.size(), utf8.size());
            for (qsizetype i = 0; i < utf8.size(); ++i)
                QCOMPARE(cp1250[i].lineText, utf8[i].lineText);
        }
    }

    void campaignSearchHitSelectsTheMatchInTheEditor()
    {
        CodeEditor editor;
        editor.loadBytes(kCp1250);
        writeRaw(m_dir->path() + "/x.lua", kCp1250);
        const SearchHit hit = searchCampaignFile({"M00", m_dir->path() + "/x.lua"}, TextSearch("gęślą", {})).first();
        // The hit counts bytes of the file, but the editor holds UTF-8, so the range has to be
        // converted. Here "gęślą" starts at byte 31 of the file and takes 5 bytes, while in the
        // editor it starts at 44 and takes 8.
        const ByteRange range = editorRangeOfFileRange(editor.textBytes(), editor.encoding(), hit.match);
        QCOMPARE(QString::fromUtf8(editor.textBytes().mid(range.start, range.length)), QString("gęślą"));
    }

    void reopenAndSaveAsFromTheIndicator()
    {
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), kCp1250);
        TForm3 editor(missionsLua());
        EncodingIndicator *shown = indicator(editor);
        QVERIFY(editor.StatusBar1->isAncestorOf(shown));
        QVERIFY(shown->SaveAsCp1250->isChecked());
        // Reopening over edits asks first; No keeps them.
        typeText(editor.SynEdit1, "a");
        // No answer is queued for this question, and the outcome is that of a No: label and text
        // stay as they were.
        shown->ReopenAsUtf8->trigger();
        QCOMPARE(prompts.shown, QStringList{"Nie zapisano zmian w pliku Missions.lua. Otworzyć go ponownie i porzucić zmiany?"});
        QCOMPARE(shown->text(), QString("Windows-1250"));
        QVERIFY(editor.SynEdit1->text().startsWith("a--"));
        prompts.answers.enqueue(Prompts::Answer::Yes);
        shown->ReopenAsUtf8->trigger();
        QCOMPARE(shown->text(), QString("UTF-8"));
        QVERIFY(!editor.SynEdit1->modifiedFlag());
        // Read as UTF-8, the code-page bytes are kept raw and not converted, so reading them as
        // Windows-1250 again brings the Polish text back.
        QCOMPARE(editor.SynEdit1->textBytes(), kCp1250);
        shown->ReopenAsCp1250->trigger();
        QCOMPARE(editor.SynEdit1->text(), kPolish);

        // Saving as UTF-8 marks the text modified and writes UTF-8.
        shown->SaveAsUtf8->trigger();
        QVERIFY(editor.SynEdit1->modifiedFlag());
        QVERIFY(shown->SaveAsUtf8->isChecked());
        editor.ToolButton2Click();
        QCOMPARE(readFileBytes(missionsLua()), kPolish.toUtf8());

        // Back to Windows-1250 is refused while the text holds a character it lacks.
        typeText(editor.SynEdit1, "→");
        prompts.shown.clear();
        shown->SaveAsCp1250->trigger();
        QCOMPARE(prompts.shown, QStringList{"W kodowaniu Windows-1250 nie ma znaków: →. Plik Missions.lua będzie nadal "
                                            "zapisywany w UTF-8."});
        QCOMPARE(shown->text(), QString("UTF-8"));
        QVERIFY(shown->SaveAsUtf8->isChecked());
        // Takes the arrow out again. Without it Windows-1250 can hold the whole text, and the same
        // action now goes through.
        editor.SynEdit1->undo();
        shown->SaveAsCp1250->trigger();
        QCOMPARE(shown->text(), QString("Windows-1250"));
        editor.ToolButton2Click();
        QCOMPARE(readFileBytes(missionsLua()), kCp1250);
    }

    void mixedFileSaysSoOnce()
    {
        ScriptedPrompts prompts;
        writeRaw(missionsLua(), "-- \xb3\xf3" "d \xc5\xba\r\n");
        TForm3 editor(missionsLua());
        // A child of a window that is not shown counts as not visible, so the checks of the notice
        // need this.
        editor.show();
        // The window is too narrow for the notice in the status bar: it stands whole above it.
        QCOMPARE(editor.Notice->text(), EditorTexts::MixedEncodingsNotice.arg("Missions.lua"));
        QVERIFY(editor.Notice->isVisible());
        QVERIFY(editor.Notice->wordWrap());
        // The label must be tall enough for its text as wrapped at its present width, or the last
        // lines would be cut off.
        QVERIFY(editor.Notice->height() >= editor.Notice->heightForWidth(editor.Notice->width()));
        QVERIFY(editor.Notice->geometry().bottom() < editor.StatusBar1->geometry().top());
        typeText(editor.SynEdit1, "x");
        QVERIFY(!editor.Notice->isVisible());
        QCOMPARE(editor.StatusBar1->currentMessage(), QString());
        // F3 9C 9F BF has the form of a UTF-8 character, but one that Windows-1250 lacks, so this
        // file is plain code page and must open without a notice.
        writeRaw(m_dir->path() + "/plain.lua", "-- \xbf\xf3\xb3w \xaf\xd3\xa3W \xf3\x9c\x9f\xbf\r\n");
        TForm3 plain(m_dir->path() + "/plain.lua");
        plain.show();
        QVERIFY(!plain.Notice->isVisible());
        QCOMPARE(plain.StatusBar1->currentMessage(), QString());
    }

    void wizardDiffShowsPolishOfBothSides()
    {
        // Each side is decoded by itself. The second one has one line more, which must appear as
        // added.
        ScriptDiffDialog dialog("?", kCp1250, kPolish.toUtf8() + "y = 1\r\n");
        const QString shown = dialog.Memo1->toPlainText();
        // The same line in two encodings: removed as CP1250, added as UTF-8, both readable.
        QVERIFY2(shown.contains("- -- żółw ŻÓŁW Żółw"), qPrintable(shown));
        QVERIFY(shown.contains("+ -- żółw ŻÓŁW Żółw"));
        QVERIFY(shown.contains("+ y = 1"));
    }
};

// Supplies main() with a QApplication, which the windows need. The moc output is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestEncodings)
#include "test_encodings.moc"
