/*
 * Adds two keyboard commands to the script editor: commenting lines in or out, and jumping to a
 * line by number. The comment toggle first reads the selected lines to decide the direction, then
 * edits them as one undo step and puts the selection back on the same text. The jump runs a modal
 * dialog that closes with OK only on a number within the text, so the caret is moved without a
 * further check.
 */
#include "editor/editorcommands.h"

#include "common/prompts.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char kComment[] = "-- ";

// The line's bytes without its line break, so a blank line gives an empty array.
QByteArray lineBytes(CodeEditor &editor, int line)
{
    const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    QByteArray bytes = editor.bytes(int(start), int(end));
    bytes.chop(1); // the terminating NUL
    return bytes;
}

} // namespace

void addLineCommands(CodeEditor *editor)
{
    // Ctrl+/ moves the caret by word parts in the command set, which would swallow the shortcut.
    QsciCommand *wordPart = editor->standardCommands()->find(QsciCommand::WordPartLeft);
    if (wordPart->key() == (Qt::CTRL | Qt::Key_Slash).toCombined())
        wordPart->setKey(0);
    // The shortcut works only while the editor or a child of it has the focus, so the keys stay
    // free elsewhere in the window.
    auto bind = [editor](const QKeySequence &keys, auto fn) {
        auto *shortcut = new QShortcut(keys, editor);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, editor, fn);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_G), [editor] { goToLine(*editor); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Slash), [editor] { toggleLineComment(*editor); });
}

void toggleLineComment(CodeEditor &editor)
{
    const auto send = [&editor](unsigned int message, unsigned long w = 0, long l = 0) {
        return editor.SendScintilla(message, w, l);
    };
    // The selection's ends as line and byte column, so they can be put back on the same text.
    struct End
    {
        int line;
        long column;
    };
    // A byte position would go stale once text before it changes; line and column survive, because
    // the edits neither add nor remove lines.
    const auto endAt = [&send](long position) {
        const int line = int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
        return End{line, position - send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))};
    };
    const End anchor = endAt(send(QsciScintillaBase::SCI_GETANCHOR));
    const End caret = endAt(send(QsciScintillaBase::SCI_GETCURRENTPOS));
    const End &top = anchor.line < caret.line || (anchor.line == caret.line && anchor.column < caret.column) ? anchor : caret;
    const End &bottom = &top == &anchor ? caret : anchor;
    const int first = top.line;
    int last = bottom.line;
    // A selection that ends at the start of a line leaves that line alone.
    if (bottom.column == 0 && last > first)
        --last;

    // The direction is settled for the whole selection before any edit: one line without "--" at
    // its very start makes all of them gain a comment. An indented "  -- x" counts as uncommented,
    // while a line of spaces counts as text.
    bool allCommented = true;
    bool anyText = false;
    for (int line = first; line <= last; ++line) {
        const QByteArray bytes = lineBytes(editor, line);
        if (bytes.isEmpty())
            continue;
        anyText = true;
        allCommented = allCommented && bytes.startsWith("--");
    }
    // Leaving here keeps a selection of empty lines from adding an undo step.
    if (!anyText)
        return;
    // How many bytes each line gained or lost at its start; empty lines keep 0.
    QList<long> shift(last - first + 1, 0L);
    CodeEditor::ChangeBatch batch(editor);
    editor.beginUndoAction();
    for (int line = first; line <= last; ++line) {
        const QByteArray bytes = lineBytes(editor, line);
        if (bytes.isEmpty())
            continue;
        // Asked anew for each line, since the edits above have already moved it.
        const long start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        if (allCommented) {
            // "-- x" loses 3 bytes and "--x" loses 2, so comments written without the space come
            // off too. The array's size includes its NUL, hence the - 1.
            const long length = bytes.startsWith(kComment) ? long(sizeof kComment - 1) : 2L;
            send(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(start), length);
            shift[line - first] = -length;
        } else {
            editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<uintptr_t>(start), kComment);
            shift[line - first] = long(sizeof kComment - 1);
        }
    }
    editor.endUndoAction();
    // The selection stays on the same lines, whole lines staying whole, so the next Ctrl+/ takes them all again.
    const auto moved = [&](const End &end) {
        long column = end.column;
        // Column 0 stays put, which keeps an added "-- " inside the selection. Elsewhere the
        // column follows its text: with "-- " removed, column 5 becomes 2, and column 1 stops at 0
        // instead of slipping into the line above.
        if (end.line >= first && end.line <= last && column > 0)
            column = std::max(0L, column + shift[end.line - first]);
        return send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(end.line)) + column;
    };
    // Anchor and caret are passed in their own roles, so a selection made upwards keeps its
    // direction.
    send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(moved(anchor)), moved(caret));
}

GoToLineDialog::GoToLineDialog(int lineCount, QWidget *parent)
    : QDialog(parent), m_lineCount(lineCount)
{
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(EditorTexts::GoToLineCaption);
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(EditorTexts::GoToLinePrompt.arg(lineCount), this);
    LineNumber = new QLineEdit(this);
    LineNumber->setObjectName(QStringLiteral("LineNumber"));
    prompt->setBuddy(LineNumber);
    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(prompt);
    layout->addWidget(LineNumber);
    layout->addWidget(Message);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoToLineDialog::reject);
}

// Text that is no number, or one too large for an int, gives 0, which accept turns down as out of
// range.
int GoToLineDialog::line() const
{
    bool ok = false;
    const int n = LineNumber->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Only a valid number reaches the base class and closes the dialog; otherwise the text is
// selected, ready to be typed over.
void GoToLineDialog::accept()
{
    const int n = line();
    if (n < 1 || n > m_lineCount) {
        Message->setText(EditorTexts::LineOutOfRange.arg(m_lineCount));
        LineNumber->setFocus();
        LineNumber->selectAll();
        return;
    }
    QDialog::accept();
}

void goToLine(CodeEditor &editor)
{
    GoToLineDialog dialog(editor.lines(), &editor);
    int line = 0, index = 0;
    editor.getCursorPosition(&line, &index);
    dialog.LineNumber->setText(QString::number(line + 1));
    dialog.LineNumber->selectAll();
    if (prompts().runModal(dialog) != QDialog::Accepted)
        return;
    // The dialog counts lines from 1 and the editor from 0. accept has limited the number to 1 up
    // to the line count, so target is an existing line.
    const int target = dialog.line() - 1;
    editor.ensureLineVisible(target);
    editor.setCursorPosition(target, 0);
    editor.setFocus();
}
