/*
 * Offers word lists at the caret of the script editor. Ctrl+Space and a typed dot both lead to
 * showCompletion, which reads the caret's line up to the caret, splits off the word being typed
 * and chooses the list by what stands before it. The editor component then sorts and shows that
 * list.
 */
#include "editor/completion.h"

#include "editor/codeeditor.h"
#include "editor/lualexer.h"
#include "wizard/missionscript.h"

#include <QShortcut>

namespace {

const QByteArray kTable = "NewMission";

// Bytes of non-ASCII characters fail every range here, so such a character ends the word.
bool isIdentifierByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Shows the list for the word that ends at the caret; after "NewMission." only the fields.
// With onlyAfterTable, shows nothing anywhere else.
void showCompletion(CodeEditor &editor, bool onlyAfterTable)
{
    const long caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long lineStart = editor.SendScintilla(
        QsciScintillaBase::SCI_POSITIONFROMLINE,
        static_cast<unsigned long>(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                        static_cast<unsigned long>(caret))));
    QByteArray before = editor.bytes(int(lineStart), int(caret));
    before.chop(1); // the terminating NUL
    qsizetype wordStart = before.size();
    while (wordStart > 0 && isIdentifierByte(before[wordStart - 1]))
        --wordStart;
    const QByteArray head = before.left(wordStart);
    // The byte before the table name must not belong to a longer identifier. With "x =
    // NewMission.Ti" the head is 15 bytes and byte 15 - 10 - 2 = 3 is a space, so the fields are
    // offered; in "MyNewMission." byte 1 is "y", so they are not.
    const bool afterTable = head.endsWith(kTable + '.')
        && (head.size() == kTable.size() + 1 || !isIdentifierByte(head[head.size() - kTable.size() - 2]));
    if (onlyAfterTable && !afterTable)
        return;
    const QStringList words = afterTable ? completionFields() : completionWords();
    const char separator = char(editor.SendScintilla(QsciScintillaBase::SCI_AUTOCGETSEPARATOR));
    const QByteArray list = words.join(QLatin1Char(separator)).toLatin1();
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, 1L);
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR,
                         long(QsciScintillaBase::SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE));
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, long(QsciScintillaBase::SC_ORDER_PERFORMSORT));
    // The length tells the component how many bytes before the caret are already typed, 2 for
    // "Ti", so choosing a word completes them instead of repeating them.
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, static_cast<uintptr_t>(before.size() - wordStart),
                         list.constData());
}

} // namespace

QStringList completionWords()
{
    QStringList words = LuaKeywordLexer::luaKeywords() + missionScriptFunctions();
    words.append(QString::fromLatin1(kTable));
    for (const QString &field : missionScriptFieldNames())
        words.append(QString::fromLatin1(kTable) + QLatin1Char('.') + field);
    return words;
}

void enableCompletion(CodeEditor *editor)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), editor);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, editor, [editor] { showCompletion(*editor, false); });
    QObject::connect(editor, &QsciScintillaBase::SCN_CHARADDED, editor, [editor](int added) {
        if (added == '.')
            showCompletion(*editor, true);
    });
}
