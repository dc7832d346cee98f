/*
 * Drives the Lua script editor with real key events, menu actions and direct calls, and compares
 * what it holds, reports and draws with expected values. Two tests run the same keys through
 * CodeEditor and a plain QsciScintilla and demand identical change notices and screen reader
 * events, so the plain component serves as the reference there. The others check byte-exact
 * loading and saving, the modified flag, gutter markers, shortcuts, the context menu, keyword
 * styles, fold levels and the accessible text. Rows come from the slots ending in _data, which Qt
 * Test runs before the slot of the same name. Columns and QFETCH names must therefore match.
 */
#include "editor/codeeditor.h"
#include "editor/lualexer.h"

#include <QAccessible>
#include <QMenu>
#include <QtTest>

// Editors are built inside the tests that use them and the class has no data members, so one row's
// document, flag and undo history don't reach the next.
class TestEditor : public QObject
{
    Q_OBJECT

    // Loads the row's text into both editors, puts the caret at its place and gives both the
    // row's keys, one at a time to each.
    static void typeIntoBoth(CodeEditor &ours, QsciScintilla &plain)
    {
        // QFETCH works in a helper because it reads the current row of the running test. A test
        // that calls this needs these four columns in its data slot.
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, index);
        QFETCH(QStringList, keys);
        // The reference is brought to CodeEditor's settings first. Without UTF-8, CR LF and the
        // same auto-indent, the notices would differ in bytes and lengths even where both editors
        // behave alike.
        plain.setUtf8(true);
        plain.setEolMode(QsciScintilla::EolWindows);
        plain.setAutoIndent(ours.autoIndent());
        // The cast gives the list a single element type; CodeEditor * and QsciScintilla * would
        // not deduce to one.
        for (QsciScintilla *editor : {static_cast<QsciScintilla *>(&ours), &plain}) {
            // Sent straight to Scintilla instead of through loadBytes, so both editors take the
            // text by the same message. Listeners connected beforehand hear this change too.
            editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, uintptr_t(0), text.constData());
            // The index counts characters, not bytes: in "  żółw = 2" index 4 lies between ó and
            // ł, which is byte 6 of the line.
            editor->setCursorPosition(line, index);
        }
        // Both editors get a key before either gets the next. They share one clipboard, so after
        // "<Cut>" it holds what plain cut last, and the following "<Paste>" gives both editors
        // that same text.
        for (const QString &key : keys) {
            for (QsciScintilla *editor : {static_cast<QsciScintilla *>(&ours), &plain}) {
                // Names in angle brackets stand for keys or commands; other strings are typed as
                // text. Redo is called directly because the shortcuts differ: Ctrl+Y is redo in
                // the stock component but removes a line in CodeEditor.
                if (key == "<Enter>")
                    QTest::keyClick(editor, Qt::Key_Return);
                else if (key == "<Back>")
                    QTest::keyClick(editor, Qt::Key_Backspace);
                else if (key == "<Del>")
                    QTest::keyClick(editor, Qt::Key_Delete);
                else if (key == "<End>")
                    QTest::keyClick(editor, Qt::Key_End);
                else if (key == "<Select>")
                    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
                else if (key == "<Undo>")
                    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                else if (key == "<Redo>")
                    editor->redo();
                else if (key == "<Cut>")
                    editor->cut();
                else if (key == "<Paste>")
                    editor->paste();
                else {
                    // Key code 0 with the letter as the event's text lets "ą" or "ś" arrive
                    // without a key that produces it on the current layout.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
                    // sendEvent delivers at once, so the edit and its notices are done before the
                    // other editor's turn.
                    QApplication::sendEvent(editor, &press);
                }
            }
        }
    }

private slots:
    void changesAreToldAsTheComponentTellsThem_data()
    {
        // These columns are what typeIntoBoth fetches. The screen reader test takes its rows from
        // here as well, so a new row extends both tests.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("keys");
        const QByteArray script("local a = 1\r\n  żółw = 2\r\nkoniec\r\n");
        QTest::newRow("Polish typed mid-line") << script << 1 << 4 << QStringList{"ą", "1", "ę"};
        // Index 11 is the end of "local a = 1". The first "<Back>" takes back the whole CR LF, the
        // second removes the "1", and the line ends as "local a = x".
        QTest::newRow("line break and back") << script << 0 << 11 << QStringList{"<Enter>", "<Back>", "<Back>", "x"};
        QTest::newRow("indented line break") << script << 1 << 12 << QStringList{"<Enter>", "y"};
        // Three steps select "żół", 6 bytes, which the 2-byte "ś" replaces. Typing here means a
        // deletion followed by an insertion, and both notices have to come in that order.
        QTest::newRow("typing over a selection") << script << 1 << 2 << QStringList{"<Select>", "<Select>", "<Select>", "ś"};
        QTest::newRow("delete joins lines") << script << 0 << 11 << QStringList{"<Del>", "<Del>"};
        QTest::newRow("undo and redo") << script << 2 << 0 << QStringList{"a", "b", "<Enter>", "<Undo>", "<Undo>", "<Redo>"};
        QTest::newRow("cut and paste") << script << 1 << 2 << QStringList{"<Select>", "<Select>", "<Cut>", "<End>", "<Paste>", "<Paste>"};
    }

    // Keys reach the component inside a batch that hides its own notices of finished changes;
    // every listener must still hear of each change as the component would have told it.
    void changesAreToldAsTheComponentTellsThem()
    {
        CodeEditor ours;
        QsciScintilla plain;
        // What one editor reported: its text changes in order, and how often the two higher-level
        // signals fired. Counting them catches a signal sent twice or lost even when the final
        // text is right.
        struct Heard
        {
            QList<QList<QVariant>> notices;
            int textChanges = 0;
            int lineChanges = 0;
        };
        auto listen = [](QsciScintilla &editor, Heard &heard) {
            // The signal carries more arguments than the lambda takes; Qt drops the trailing ones.
            connect(&editor, &QsciScintillaBase::SCN_MODIFIED, &editor,
                    [&heard](int position, int type, const char *text, int length, int linesAdded) {
                        // Keeps just the insert and delete bits. Notices about styling or markers
                        // come out as 0 and are skipped, and bits telling whether a user, undo or
                        // redo made the change are not compared.
                        const int change = type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT);
                        // The text pointer is good only during the notice and is not
                        // zero-terminated by contract, so the bytes are copied with their length.
                        if (change)
                            heard.notices.append({change, position, length, linesAdded, QByteArray(text, length)});
                    });
            connect(&editor, &QsciScintilla::textChanged, &editor, [&heard] { ++heard.textChanges; });
            connect(&editor, &QsciScintilla::linesChanged, &editor, [&heard] { ++heard.lineChanges; });
        };
        Heard oursHeard, plainHeard;
        // Listening starts before typeIntoBoth, so the notices for setting the row's text are
        // compared along with those for the keys.
        listen(ours, oursHeard);
        listen(plain, plainHeard);
        typeIntoBoth(ours, plain);
        QCOMPARE(ours.textBytes(), plain.text().toUtf8());
        // Compares kind, byte position, byte length, lines added and text, in order. A change
        // split in two or merged into one fails here although the resulting text is equal.
        QCOMPARE(oursHeard.notices, plainHeard.notices);
        QCOMPARE(oursHeard.textChanges, plainHeard.textChanges);
        QCOMPARE(oursHeard.lineChanges, plainHeard.lineChanges);
        QVERIFY(ours.modifiedFlag());
    }

    void screenReaderHearsTheChanges_data()
    {
        // The bridge to the accessibility bus comes up after the event loop has run a while.
        const bool active = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")
                            && QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
        // A skip in the data slot skips the test itself. The variable is tested first, so a
        // machine without it doesn't spend the 5 second wait.
        if (!active)
            QSKIP("accessibility is off: run on a display, with the session bus's accessibility bus started and "
                  "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        changesAreToldAsTheComponentTellsThem_data();
    }

    // What a screen reader is told of each change: the same offsets and texts as the
    // component's own accessible tells of a plain editor.
    void screenReaderHearsTheChanges()
    {
        CodeEditor ours;
        QsciScintilla plain;
        ours.show();
        plain.show();
        // The update handler is a plain function pointer, so its lambda can't capture; a static
        // local is reachable without that. It outlives the row, hence the clear: editors of a
        // later row may get the same addresses as earlier ones.
        static QHash<QObject *, QStringList> told;
        told.clear();
        // Installing a handler returns the former one, kept to be put back. Events are filed by
        // the object they concern; inserting "ą" at offset 17 is noted as "+17 ą", removing it as
        // "-17 ą".
        const QAccessible::UpdateHandler platform = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::TextInserted) {
                const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
                told[event->object()] << QStringLiteral("+%1 %2").arg(inserted->changePosition()).arg(inserted->textInserted());
            } else if (event->type() == QAccessible::TextRemoved) {
                const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
                told[event->object()] << QStringLiteral("-%1 %2").arg(removed->changePosition()).arg(removed->textRemoved());
            }
        });
        typeIntoBoth(ours, plain);
        // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the
        // function and would leave the handler installed for later tests.
        QAccessible::installUpdateHandler(platform);
        // Two empty lists would compare equal, so first make sure the reference reported
        // something.
        QVERIFY(!told.value(&plain).isEmpty());
        QCOMPARE(told.value(&ours), told.value(&plain));
    }

    void holdsBytesUnchanged_data()
    {
        // "file" is what gets loaded and what checkBytes must give back untouched; "saved" is what
        // fileBytes must give, with line ends turned into CR LF and a missing last one added.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("cr") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no last line end") << QByteArray("x = 1") << QByteArray("x = 1\r\n");
        // An empty file stays empty: no line end is added to it.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // These bytes are not valid UTF-8, so a round trip through a decoded string would lose
        // them. They must come out as they went in.
        QTest::newRow("cp1250") << QByteArray("\xb9\xe6\xea\xb3\xf1\r\n") << QByteArray("\xb9\xe6\xea\xb3\xf1\r\n");
        // The explicit length is needed; without it the QByteArray would stop at the zero byte and
        // the row would test just "a".
        QTest::newRow("nul") << QByteArray("a\0b\r\n", 5) << QByteArray("a\0b\r\n", 5);
        QTest::newRow("utf8") << QByteArray("-- zażółć\n") << QByteArray("-- zażółć\r\n");
    }

    void holdsBytesUnchanged()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        CodeEditor editor;
        editor.loadBytes(file);
        QCOMPARE(editor.checkBytes(), file);
        QCOMPARE(editor.fileBytes(), saved);
        // Neither loading nor reading the bytes back counts as an edit, even where the saved form
        // differs from the file.
        QVERIFY(!editor.modifiedFlag());
    }

    void onlyUserEditsSetTheFlag()
    {
        CodeEditor editor;
        editor.show();
        editor.loadBytes("one\r\ntwo\r\n");
        QVERIFY(!editor.modifiedFlag());
        // Index 3 is the end of "two", so the typed letter gives "twox".
        editor.setCursorPosition(1, 3);
        QTest::keyClicks(&editor, "x");
        QVERIFY(editor.modifiedFlag());
        QCOMPARE(editor.textBytes(), QByteArray("one\r\ntwox\r\n"));

        // Loading or emptying by program leaves the flag as it was.
        editor.loadBytes("other\r\n");
        // Checked from both sides: a load over a set flag keeps it set, and further down a load
        // over a cleared flag keeps it clear. Whoever loads a file has to reset the flag.
        QVERIFY(editor.modifiedFlag());
        editor.clearText();
        QVERIFY(editor.modifiedFlag());
        editor.setModifiedFlag(false);
        editor.loadBytes("third\r\n");
        QVERIFY(!editor.modifiedFlag());
        // Nothing loaded can be undone.
        editor.undo();
        QCOMPARE(editor.textBytes(), QByteArray("third\r\n"));
    }

    void lineNumberColumn_data()
    {
        QTest::addColumn<int>("lines");
        // Digits beyond the two that the base width holds: 100 has three, so 1; 10000 has five, so
        // 3.
        QTest::addColumn<int>("extraDigits");
        QTest::newRow("empty") << 1 << 0;
        QTest::newRow("99 lines") << 99 << 0;
        QTest::newRow("100 lines") << 100 << 1;
        QTest::newRow("10000 lines") << 10000 << 3;
    }

    void lineNumberColumn()
    {
        QFETCH(int, lines);
        QFETCH(int, extraDigits);
        CodeEditor editor;
        // The editor counts the empty line after the last line end, so lines - 1 line ends make
        // the wanted number; 1 gives an empty document.
        editor.loadBytes(QByteArray(lines - 1, '\n'));
        QCOMPARE(editor.lines(), lines);
        // 17 pixels for two digits, each further digit a character wider, so every number stays whole.
        const int digit = QFontMetrics(CodeEditor::editorFont(&editor)).horizontalAdvance(QLatin1Char('0'));
        // Margin 1 is the line number column. With 10000 lines it must be 17 plus three digit
        // widths. The digit is measured in the editor's own font, so the test holds for whatever
        // font is found.
        QCOMPARE(int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1L)), 17 + extraDigits * digit);
    }

    void changeBarFollowsEditsAndSaves()
    {
        CodeEditor editor;
        editor.show();
        editor.loadBytes("a\r\nb\r\nc\r\n");
        editor.setCursorPosition(1, 1);
        QTest::keyClicks(&editor, "z");
        // Scintilla reports a line's markers as a bit mask, one bit per marker number.
        const unsigned changed = 1u << CodeEditor::ChangedMarker;
        const unsigned saved = 1u << CodeEditor::SavedMarker;
        // Masking with both bits shows that the one marker is set and the other is not; a line
        // carries at most one of the two here.
        QCOMPARE(editor.markersAtLine(1) & (changed | saved), changed);
        QCOMPARE(editor.markersAtLine(0) & (changed | saved), 0u);
        // Saving turns the changed mark into the saved mark instead of removing it, and the next
        // edit of that line turns it back.
        editor.markSaved();
        QCOMPARE(editor.markersAtLine(1) & (changed | saved), saved);
        QTest::keyClicks(&editor, "y");
        QCOMPARE(editor.markersAtLine(1) & (changed | saved), changed);
        editor.loadBytes("new\r\n");
        QCOMPARE(editor.markersAtLine(0) & (changed | saved), 0u);
    }

    void keyBindings()
    {
        CodeEditor editor;
        editor.show();
        editor.activateWindow();
        // The window has to be active before keys are sent, since focus and shortcuts depend on
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.setFocus();
        editor.loadBytes("one\r\ntwo\r\nthree\r\n");
        editor.setCursorPosition(1, 0);
        // Removes the caret's whole line with its line end, where the stock component would redo.
        QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor.textBytes(), QByteArray("one\r\nthree\r\n"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor.textBytes(), QByteArray("one\r\ntwo\r\nthree\r\n"));
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.textBytes(), QByteArray("one\r\nthree\r\n"));
        // Enter inserts CR LF.
        QTest::keyClick(&editor, Qt::Key_Return);
        QCOMPARE(editor.textBytes(), QByteArray("one\r\n\r\nthree\r\n"));

        // Ctrl+Shift+digit sets a bookmark, Ctrl+digit jumps to it; Ctrl+Shift+I / U indent.
        editor.setIndentationsUseTabs(true);
        editor.setCursorPosition(2, 0);
        QTest::keyClick(&editor, Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
        editor.setCursorPosition(0, 0);
        QTest::keyClick(&editor, Qt::Key_5, Qt::ControlModifier);
        int line = -1, index = -1;
        editor.getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QTest::keyClick(&editor, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.textBytes(), QByteArray("one\r\n\r\n\tthree\r\n"));
        QTest::keyClick(&editor, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor.textBytes(), QByteArray("one\r\n\r\nthree\r\n"));
    }

    // The standard entries are Polish and still do what the component's own do, with their
    // shortcuts and enabled states; entries added by the window come after them.
    void contextMenuInPolish()
    {
        CodeEditor editor;
        QAction extra(QStringLiteral("Historia pliku"));
        editor.addContextMenuAction(&extra);
        editor.loadBytes("one two\r\n");
        struct Entry
        {
            QString text;
            QKeySequence keys;
            bool enabled;
        };
        // Builds a new menu on each call, because the enabled states belong to the moment it is
        // created. The caller owns the menu, hence the unique_ptr. Mnemonic "&" signs are removed
        // and separators left out, so the indices below count real entries: 0 undo, 1 redo, 2 cut,
        // 3 copy, 4 paste, 5 delete, 6 select all.
        auto entries = [&] {
            std::unique_ptr<QMenu> menu(editor.createContextMenu());
            QList<Entry> found;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    found.append({QString(action->text()).remove('&'), action->shortcut(), action->isEnabled()});
            }
            return found;
        };
        QList<Entry> menu = entries();
        QStringList texts;
        for (const Entry &entry : std::as_const(menu))
            texts << entry.text;
        QCOMPARE(texts, QStringList({"Cofnij", "Ponów", "Wytnij", "Kopiuj", "Wklej", "Usuń", "Zaznacz wszystko",
                                     "Historia pliku"}));
        QCOMPARE(menu[0].keys, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(menu[1].keys, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QCOMPARE(menu[3].keys, QKeySequence(Qt::CTRL | Qt::Key_C));
        QCOMPARE(menu[6].keys, QKeySequence(Qt::CTRL | Qt::Key_A));
        // Nothing to undo and nothing selected: undo, redo, cut, copy and delete are off.
        QCOMPARE(QList<bool>({menu[0].enabled, menu[1].enabled, menu[2].enabled, menu[3].enabled, menu[5].enabled,
                              menu[6].enabled}),
                 QList<bool>({false, false, false, false, false, true}));

        // Selects "one". The menu has to be fetched again, as the earlier list still describes the
        // state without a selection.
        editor.setSelection(0, 0, 0, 3);
        menu = entries();
        QVERIFY(menu[2].enabled && menu[3].enabled && menu[5].enabled);
        // The Polish "Usuń" is the component's delete: it removes the selection, as one undo step.
        auto trigger = [&](const QString &text) {
            // The menu must live until trigger() returns, since it holds the actions. A missing or
            // disabled entry does nothing here and shows as a wrong text in the comparison that
            // follows.
            std::unique_ptr<QMenu> live(editor.createContextMenu());
            for (QAction *action : live->actions()) {
                if (QString(action->text()).remove('&') == text && action->isEnabled())
                    action->trigger();
            }
        };
        trigger("Usuń");
        QCOMPARE(editor.textBytes(), QByteArray(" two\r\n"));
        // One undo brings back all three letters, which proves the deletion was a single step.
        trigger("Cofnij");
        QCOMPARE(editor.textBytes(), QByteArray("one two\r\n"));
    }

    void bookmarksAndBlockIndent()
    {
        CodeEditor editor;
        editor.loadBytes("a\r\nb\r\nc\r\n");
        editor.setCursorPosition(2, 0);
        editor.toggleBookmark(3);
        editor.setCursorPosition(0, 0);
        editor.gotoBookmark(3);
        int line = -1, index = -1;
        editor.getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        // The bookmark is drawn in the gutter beside its line.
        editor.resize(300, 120);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const int lineTop = int(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL,
                                                     editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 2UL)));
        const QImage gutter = editor.grab(QRect(0, lineTop, 24, editor.textHeight(2))).toImage();
        int blue = 0;
        // Counts pixels with strong blue and weak red; white or grey has as much red as blue and
        // doesn't count. The limit of 20 asks for a drawn shape, not a stray pixel.
        for (int y = 0; y < gutter.height(); ++y)
            for (int x = 0; x < gutter.width(); ++x)
                blue += qBlue(gutter.pixel(x, y)) > 150 && qRed(gutter.pixel(x, y)) < 120;
        QVERIFY2(blue > 20, "no bookmark drawn");

        editor.toggleBookmark(3);
        QCOMPARE(editor.markerFindNext(0, 1 << 3), -1);

        editor.setIndentationsUseTabs(true);
        editor.setSelection(0, 0, 2, 0);
        editor.indentBlock();
        QCOMPARE(editor.textBytes(), QByteArray("\ta\r\n\tb\r\nc\r\n"));
        editor.unindentBlock();
        QCOMPARE(editor.textBytes(), QByteArray("a\r\nb\r\nc\r\n"));
    }

    void keywordStyles_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("styles");
        // 0 default, 1 keyword, 2 string, 3 entity
        QTest::newRow("end any case") << QByteArray("End eNd") << QByteArray("1110111");
        // A word counts as a keyword only when it stands whole: a following letter, digit or
        // underscore makes it another word.
        QTest::newRow("longer words") << QByteArray("endx end_1") << QByteArray("0000000000");
        // Styling doesn't look at comments, so "if" is coloured after "--". Folding, tested
        // further down, does skip comments; the two rules must be kept apart.
        QTest::newRow("in a comment") << QByteArray("-- if") << QByteArray("00011");
        QTest::newRow("braces") << QByteArray("t={}") << QByteArray("0011");
        // The quotes belong to the string: "'do'" gives 2222, while the "do" after it gives 11.
        QTest::newRow("string") << QByteArray("x='do' do") << QByteArray("002222011");
        QTest::newRow("open string") << QByteArray("'end") << QByteArray("2222");
        QTest::newRow("double quotes are no string") << QByteArray("\"or\"") << QByteArray("0110");
        // An entity runs from "&" through ";", here the five bytes "&amp;".
        QTest::newRow("entity") << QByteArray("a&amp;b") << QByteArray("0333330");
        QTest::newRow("no entity across a space") << QByteArray("& b;") << QByteArray("0000");
        QTest::newRow("keyword list") << QByteArray("local function not then")
                                      << QByteArray("11111011111111011101111");
    }

    void keywordStyles()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, styles);
        // styleLine returns one raw style number per byte. Adding '0' turns 0 to 3 into readable
        // digits, so a failure prints something like 0011.
        QByteArray digits = LuaKeywordLexer::styleLine(line).styles;
        for (char &c : digits)
            c = char('0' + c);
        QCOMPARE(digits, styles);
    }

    // Each line's fold level, "+" where a fold starts, as the lexer reads the lines one after another.
    static QString foldsOf(const QByteArray &script)
    {
        QStringList levels;
        LuaKeywordLexer::FoldState state;
        // Splitting drops the line feeds, so foldLine sees a bare line.
        for (const QByteArray &line : script.split('\n')) {
            const LuaKeywordLexer::LineFold fold = LuaKeywordLexer::foldLine(line.constData(), int(line.size()), state);
            levels << QString::number(fold.level) + (fold.header ? "+" : "");
            // Handing the state on is what carries open blocks, long comments and continued
            // strings to the next line. Without it each line would start at level 0.
            state = fold.after;
        }
        return levels.join(' ');
    }

    void foldsFollowLuaBlocks_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("folds");
        // The line with "end" still has level 1: closing a block lowers the level from the next
        // line on, so the "end" folds away with the body.
        QTest::newRow("function") << QByteArray("function f()\n\tx = 1\nend\ny = 2") << "0+ 1 1 0";
        QTest::newRow("keyword in a line comment") << QByteArray("-- skok do misji M02\nx = 1") << "0 0";
        // The escaped quote in "\"end" doesn't end the string, so the "end" after it stays text,
        // as do the braces.
        QTest::newRow("keywords in strings")
            << QByteArray("s = \"do\" .. 'then' .. \"\\\"end\"\nt = {'}', \"{\"}") << "0 0";
        QTest::newRow("long comment over lines")
            << QByteArray("--[[ do\nfunction\n]] x = 1\nif a then\nend") << "0 0 0 0+ 1";
        // A long bracket closes only with the same number of "=" signs: "]]" leaves "--[==[" open,
        // and "function" is still comment.
        QTest::newRow("long comment with level")
            << QByteArray("--[==[\n]]\nfunction\n]==]\ndo end") << "0 0 0 0 0";
        QTest::newRow("long string") << QByteArray("s = [[\nfunction\n]]\nx = [=[ ]] do ]=]") << "0 0 0 0";
        QTest::newRow("long bracket closed on its line") << QByteArray("--[[ do ]] do\nend") << "0+ 1";
        QTest::newRow("code after a closing bracket") << QByteArray("--[[\n]] function f()\nend") << "0 0+ 1";
        // "elseif" and "else" neither close nor reopen the fold, so one "end" brings the level
        // from 1 back to 0.
        QTest::newRow("if, elseif and else in one fold")
            << QByteArray("if a then\n\tx()\nelseif b then\n\ty()\nelse\n\tz()\nend\nw()") << "0+ 1 1 1 1 1 1 0";
        QTest::newRow("elseif over two lines") << QByteArray("if a then\nelseif b and\n c then\nend\nx()")
                                               << "0+ 1 1 1 0";
        // "while ... do" and "for ... do" add one level each, not one for each of their words.
        QTest::newRow("loops") << QByteArray("while a do\nfor i = 1, 2 do\nend\nend") << "0+ 1+ 2 1";
        QTest::newRow("repeat") << QByteArray("repeat\n\tx()\nuntil a\nb()") << "0+ 1 1 0";
        // "}, {" closes and opens on one line. It takes the lowest level reached, 1, and starts a
        // new fold, while a line with just "}," stays at 2 inside the fold it ends.
        QTest::newRow("tables side by side")
            << QByteArray("t = {\n\t{\n\t\ta = 1,\n\t}, {\n\t\tb = 2,\n\t},\n}") << "0+ 1+ 2 1+ 2 2 1";
        QTest::newRow("callbacks") << QByteArray("f(function()\nend, function()\nend)") << "0+ 0+ 1";
        QTest::newRow("block on one line") << QByteArray("if a then b() end\nx = {}") << "0 0";
        // Fold keywords are matched in exact case, as in Lua, unlike the styling, which also
        // accepts "eNd".
        QTest::newRow("capitals are no keywords") << QByteArray("function f()\nEND\nend") << "0+ 1 1";
        QTest::newRow("longer words") << QByteArray("doit = endx\nx.do_ = 1e5") << "0 0";
        // The backslash carries the string to the next line, so its first "end" is text and the
        // "if" after the closing quote opens a fold.
        QTest::newRow("string continued by a backslash")
            << QByteArray("s = \"do \\\nend\" if a then\nend") << "0 0+ 1";
        // An "end" with nothing open must not push the level below 0, or the function after it
        // would sit too low.
        QTest::newRow("stray end") << QByteArray("end\nfunction f()\nend") << "0 0+ 1";
        // The opener has 1100 signs. A closer with 1000 doesn't match, one with 1100 does, so the
        // number must be carried exactly, even when it is large.
        const QByteArray equals(1100, '=');
        QTest::newRow("bracket of many signs")
            << ("--[" + equals + "[\n]" + QByteArray(1000, '=') + "]] do\n]" + equals + "] do\nend") << "0 0 0+ 1";
    }

    void foldsFollowLuaBlocks()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, folds);
        QCOMPARE(foldsOf(script), folds);
    }

    // In the editor the fold levels come with the styling, a line at a time, and an edit above
    // changes the folds below it.
    void foldsInTheEditor()
    {
        CodeEditor editor;
        editor.enableKeywordHighlighting();
        editor.show();
        editor.loadBytes("-- skok do misji M02\r\nfunction LoadMission(MissionID)\r\n\tx = 1\r\nend\r\ny = 2\r\n");
        // Scintilla styles lazily, and the fold levels come with the styling, so the whole text (0
        // to -1) is styled before levels are read.
        editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
        // The returned value mixes the level number with flag bits, so the checks mask out the
        // part they need. Numbers count from SC_FOLDLEVELBASE, not 0.
        auto level = [&](int line) {
            return int(editor.SendScintilla(QsciScintilla::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)));
        };
        auto visible = [&](int line) {
            return bool(editor.SendScintilla(QsciScintilla::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)));
        };
        QVERIFY(!(level(0) & QsciScintilla::SC_FOLDLEVELHEADERFLAG));
        QVERIFY(level(1) & QsciScintilla::SC_FOLDLEVELHEADERFLAG);
        QCOMPARE(level(2) & QsciScintilla::SC_FOLDLEVELNUMBERMASK, QsciScintilla::SC_FOLDLEVELBASE + 1);
        QCOMPARE(level(4) & QsciScintilla::SC_FOLDLEVELNUMBERMASK, QsciScintilla::SC_FOLDLEVELBASE);
        // Folding the function hides its body and its end, nothing after them.
        editor.SendScintilla(QsciScintilla::SCI_FOLDLINE, 1UL, long(QsciScintilla::SC_FOLDACTION_CONTRACT));
        QCOMPARE(QList<bool>({visible(0), visible(1), visible(2), visible(3), visible(4)}),
                 QList<bool>({true, true, false, false, true}));
        // Unfolded again so that the edits below work on visible lines.
        editor.SendScintilla(QsciScintilla::SCI_FOLDALL, long(QsciScintilla::SC_FOLDACTION_EXPAND));

        // A long comment opened above the function takes it in; closing it again gives it back.
        editor.insertAt("--[[", 0, 0);
        editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
        QVERIFY(!(level(1) & QsciScintilla::SC_FOLDLEVELHEADERFLAG));
        QCOMPARE(level(2) & QsciScintilla::SC_FOLDLEVELNUMBERMASK, QsciScintilla::SC_FOLDLEVELBASE);
        editor.insertAt("]]", 0, editor.lineLength(0) - 2);
        editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
        QVERIFY(level(1) & QsciScintilla::SC_FOLDLEVELHEADERFLAG);
        QCOMPARE(level(2) & QsciScintilla::SC_FOLDLEVELNUMBERMASK, QsciScintilla::SC_FOLDLEVELBASE + 1);
    }

    void accessibleText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("ascii") << QByteArray("local a = 1\r\nprint(a)\r\n");
        QTest::newRow("polish") << QByteArray("-- zażółć\r\nx = 'gęślą jaźń'\r\n\r\nkoniec");
        // The four escaped bytes are one character but two UTF-16 units, so counting QString units
        // would shift the offsets after it.
        QTest::newRow("outside the plane") << QByteArray("a = '\xf0\x9f\x98\x80'\r\nb\xc5\x82\r\n");
        QTest::newRow("one line") << QByteArray("\xc5\xbc\xc3\xb3\xc5\x82w");
    }

    // A screen reader reads characters: every offset it is given names the same
    // character as the text counted from its start, whatever the line.
    void accessibleText()
    {
        QFETCH(QByteArray, text);
        CodeEditor editor;
        editor.loadBytes(text);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&editor);
        QVERIFY(accessible);
        QAccessibleTextInterface *texts = accessible->textInterface();
        QVERIFY(texts);
        QVERIFY(accessible->editableTextInterface());

        // UCS-4 holds one element per character, which makes it the measure for the offsets an
        // accessible client uses.
        const QList<uint> characters = QString::fromUtf8(text).toUcs4();
        QCOMPARE(texts->characterCount(), characters.size());
        for (int offset = 0; offset < characters.size(); ++offset) {
            const QString one = texts->text(offset, offset + 1);
            QCOMPARE(one.toUcs4(), QList<uint>{characters[offset]});
        }
        // An end of -1 means up to the end of the text.
        QCOMPARE(texts->text(0, -1), QString::fromUtf8(text));

        // The caret and the selection, set by position in bytes, read back as characters.
        for (int offset = 0; offset <= characters.size(); offset += 3) {
            // Works out the byte position without the editor's help: in "żółw" offset 3 follows
            // "żół", so byte 6 has to read back as 3, and setting 3 has to give byte 6.
            const QByteArray before = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), offset).toUtf8();
            editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(before.size()));
            QCOMPARE(texts->cursorPosition(), offset);
            texts->setCursorPosition(offset);
            QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), long(before.size()));
        }
        // Leaves out the first and last character, so both ends are converted; in "żółw" that is 1
        // to 3, "ół".
        texts->setSelection(0, 1, characters.size() - 1);
        int start = -1, end = -1;
        texts->selection(0, &start, &end);
        QCOMPARE(std::make_pair(start, end), std::make_pair(1, int(characters.size()) - 1));
        QCOMPARE(editor.selectedText().toUcs4(), characters.mid(1, characters.size() - 2));
    }

    void accessibleLinesAndEdits()
    {
        CodeEditor editor;
        editor.loadBytes("pierwsza\r\nżółta\r\ntrzecia");
        QAccessibleTextInterface *texts = QAccessible::queryAccessibleInterface(&editor)->textInterface();
        int start = -1, end = -1;
        // "żółta" starts at character 10 and ends with its line end.
        QCOMPARE(texts->textAtOffset(12, QAccessible::LineBoundary, &start, &end), QString("żółta\r\n"));
        // "pierwsza" and its CR LF take 0 to 9, "żółta" with its own takes 10 to 16, so the
        // exclusive end is 17. The last line runs from 17 to 24 and has no line end.
        QCOMPARE(std::make_pair(start, end), std::make_pair(10, 17));
        QCOMPARE(texts->textBeforeOffset(12, QAccessible::LineBoundary, &start, &end), QString("pierwsza\r\n"));
        QCOMPARE(texts->textAfterOffset(12, QAccessible::LineBoundary, &start, &end), QString("trzecia"));
        QCOMPARE(std::make_pair(start, end), std::make_pair(17, 24));
        QCOMPARE(texts->textAtOffset(11, QAccessible::WordBoundary, &start, &end), QString("żółta"));

        QAccessibleEditableTextInterface *edits = QAccessible::queryAccessibleInterface(&editor)->editableTextInterface();
        // The edits build on one another, so their order matters. Replacing 10 to 15 leaves the CR
        // LF at 15 alone; "ą" then goes in front, and deleting 1 to 2 removes the "p", which by
        // then starts at byte 2.
        edits->replaceText(10, 15, QStringLiteral("zielona"));
        edits->insertText(0, QStringLiteral("ą"));
        edits->deleteText(1, 2);
        QCOMPARE(editor.textBytes(), QByteArray("ąierwsza\r\nzielona\r\ntrzecia"));
        // 8 + 2 + 7 + 2 + 7 characters; the text is 27 bytes long because "ą" takes two.
        QCOMPARE(texts->characterCount(), 26);
    }
};


QTEST_MAIN(TestEditor)
#include "test_editor.moc"
