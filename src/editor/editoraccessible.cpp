/*
 * Lets assistive tools read, select and edit the editor's text through Qt's accessibility
 * interfaces. Callers speak in character offsets and the component in byte positions of UTF-8
 * text, so nearly every query turns offsets into positions, asks the component, and turns the
 * answer back. Both conversions rest on the component's line index, which is requested before each
 * use. The text itself is never kept here; the only remembered value is the last caret offset
 * announced, which keeps repeated notices from being told twice.
 */
#include "editor/editoraccessible.h"

#include <Qsci/qsciscintillabase.h>


#include <algorithm>

namespace {

using Sci = QsciScintillaBase;
// Counts whole code points, the same unit as SCI_COUNTCHARACTERS, so that a line's index and a
// count within the line can be added.
constexpr long kIndex = Sci::SC_LINECHARACTERINDEX_UTF32;

long send(QsciScintillaBase *editor, unsigned int message, unsigned long w = 0, long l = 0)
{
    return editor->SendScintilla(message, w, l);
}

// Qt asks this for objects of many classes; nullptr leaves the others to another factory. The cast
// is unchecked and relies on the class name, as isWidgetType() proves only that the object is a
// widget.
QAccessibleInterface *editorFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("CodeEditor") && object && object->isWidgetType())
        return new EditorAccessible(static_cast<QsciScintillaBase *>(object));
    return nullptr;
}

} // namespace

void EditorAccessible::install()
{
    // A local static is initialised once, so later calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(editorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

EditorAccessible::EditorAccessible(QsciScintillaBase *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
    // The notice also comes for scrolling and restyling, hence the comparison with m_cursor, which
    // starts at -1 so that the first caret is told. The lambda holds this while its context is the
    // editor, so the connection is kept and cut in the destructor: the interface can go before the
    // editor does.
    m_caretWatch = QObject::connect(editor, &QsciScintillaBase::SCN_UPDATEUI, editor, [this] {
        // The component tells of text inserted and removed; the caret is ours to tell of.
        if (!QAccessible::isActive())
            return;
        const int cursor = cursorPosition();
        if (cursor == m_cursor)
            return;
        m_cursor = cursor;
        QAccessibleTextCursorEvent event(object(), cursor);
        QAccessible::updateAccessibility(&event);
    });
}

EditorAccessible::~EditorAccessible()
{
    // The editor may be half gone already: the index goes with it.
    QObject::disconnect(m_caretWatch);
}

QsciScintillaBase *EditorAccessible::editor() const
{
    return static_cast<QsciScintillaBase *>(widget());
}

void EditorAccessible::indexLines(QsciScintillaBase *editor)
{
    // The characters of each line, kept up to date by the component at every edit; asked for
    // once, as the component counts how often and keeps one index.
    if (!(send(editor, Sci::SCI_GETLINECHARACTERINDEX) & kIndex))
        send(editor, Sci::SCI_ALLOCATELINECHARACTERINDEX, kIndex);
}

int EditorAccessible::offsetOfPosition(QsciScintillaBase *editor, long position)
{
    indexLines(editor);
    const long line = send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return int(send(editor, Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kIndex) +
               send(editor, Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(lineStart), position));
}

long EditorAccessible::positionOfOffset(QsciScintillaBase *editor, int offset)
{
    indexLines(editor);
    const long line = send(editor, Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(std::max(0, offset)), kIndex);
    const long lineStart = send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineOffset = send(editor, Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kIndex);
    // An answer of 0 is ambiguous: it is also the right one for offset 0. The test below tells
    // them apart, since only an offset beyond its line's start can have run past the end.
    const long position = send(editor, Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(lineStart),
                               std::max(0L, offset - lineOffset));
    // Past the end the component answers 0: the end is meant.
    return position == 0 && offset > lineOffset ? send(editor, Sci::SCI_GETLENGTH) : position;
}

// A negative offset means the text's end here, unlike in positionOfOffset(), which would take it
// as the start.
long EditorAccessible::position(int offset) const
{
    if (offset < 0)
        return send(editor(), Sci::SCI_GETLENGTH);
    return positionOfOffset(editor(), offset);
}

int EditorAccessible::offset(long position) const
{
    return offsetOfPosition(editor(), position);
}

QString EditorAccessible::textBetween(long from, long to) const
{
    if (to <= from)
        return QString();
    // One byte more than the range, because the component writes a closing NUL after the text; it
    // is cut off before decoding.
    QByteArray bytes(to - from + 1, '\0');
    editor()->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
    bytes.chop(1);
    return QString::fromUtf8(bytes);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    state.readOnly = send(editor(), Sci::SCI_GETREADONLY) != 0;
    state.editable = !state.readOnly;
    return state;
}

// Each cast must come before the pointer becomes void*: the bases of this class lie at different
// addresses, and the caller reads the pointer as exactly the interface it asked for.
void *EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Both results are set to 0 first, so they are defined even when there is no such selection. Start
// is the lower end, whichever side the caret is on.
void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = offset(send(editor(), Sci::SCI_GETSELECTIONSTART));
    *endOffset = offset(send(editor(), Sci::SCI_GETSELECTIONEND));
}

int EditorAccessible::selectionCount() const
{
    return send(editor(), Sci::SCI_GETSELECTIONEMPTY) ? 0 : 1;
}

// Only one selection is exposed, so adding one replaces the current one.
void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

// Collapses the selection at the caret, which therefore does not move.
void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        send(editor(), Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(send(editor(), Sci::SCI_GETCURRENTPOS)));
}

// The first position becomes the anchor and the second the caret, so the caret ends up at
// endOffset.
void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        send(editor(), Sci::SCI_SETSEL, static_cast<unsigned long>(position(startOffset)), position(endOffset));
}

int EditorAccessible::cursorPosition() const
{
    return offset(send(editor(), Sci::SCI_GETCURRENTPOS));
}

// Also drops the selection and scrolls the caret into view.
void EditorAccessible::setCursorPosition(int position)
{
    send(editor(), Sci::SCI_GOTOPOS, static_cast<unsigned long>(this->position(position)));
}

QString EditorAccessible::text(QAccessible::Text t) const
{
    // The whole text is read through the text interface, a piece at a time.
    if (t == QAccessible::Value)
        return QString();
    return QAccessibleWidget::text(t);
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    return textBetween(position(startOffset), position(endOffset));
}

// Gives the run as byte positions, with *to just behind its last character, and returns false for
// an empty run. At the text's end there is no next character, so CharBoundary fails there.
bool EditorAccessible::boundaries(long at, QAccessible::TextBoundaryType type, long *from, long *to) const
{
    QsciScintillaBase *e = editor();
    switch (type) {
    case QAccessible::CharBoundary:
        *from = at;
        *to = send(e, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(at));
        return *to > *from;
    // The flag 1 makes only word characters count: a position between two spaces has no word,
    // while one right behind a word still gives that word.
    case QAccessible::WordBoundary:
        *from = send(e, Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(at), 1);
        *to = send(e, Sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(at), 1);
        return *to > *from;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    // Sentences and paragraphs are treated as lines. The run includes the line end, since it stops
    // where the next line starts.
    case QAccessible::SentenceBoundary: {
        const long line = send(e, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
        *from = send(e, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        *to = send(e, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
        // The last line has no next line to give its end; an answer below the start is replaced by
        // the text's length.
        if (*to < *from)
            *to = send(e, Sci::SCI_GETLENGTH);
        return *to > *from;
    }
    case QAccessible::NoBoundary:
        *from = 0;
        *to = send(e, Sci::SCI_GETLENGTH);
        return true;
    }
    return false;
}

// The common end of the three text queries: turns the run back into offsets, or reports -1 for
// both and an empty string when there is none.
QString EditorAccessible::textOfRun(bool found, long from, long to, int *startOffset, int *endOffset) const
{
    if (!found) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = offset(from);
    *endOffset = offset(to);
    return textBetween(from, to);
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                       int *endOffset) const
{
    long from = 0, to = 0;
    const bool found = boundaries(position(offset), boundaryType, &from, &to);
    return textOfRun(found, from, to, startOffset, endOffset);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                           int *endOffset) const
{
    long from = 0, to = 0;
    // With "ab cd" and offset 3, the word found is 3 to 5; stepping back from 3 to 2 then finds 0
    // to 2, "ab". A run that starts at 0 has nothing before it.
    bool found = boundaries(position(offset), boundaryType, &from, &to);
    // The run that ends before the one the offset is in.
    found = found && from > 0 && boundaries(send(editor(), Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(from)),
                                            boundaryType, &from, &to);
    return textOfRun(found, from, to, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    long from = 0, to = 0;
    bool found = boundaries(position(offset), boundaryType, &from, &to);
    // A run's end is where the next line starts: in "ab\ncd" the line at offset 0 ends at 3, and
    // asking again at 3 gives "cd". A run that reaches the text's end has no successor.
    found = found && to < send(editor(), Sci::SCI_GETLENGTH) && boundaries(to, boundaryType, &from, &to);
    return textOfRun(found, from, to, startOffset, endOffset);
}

// Only the last line is counted; the index supplies everything before it. For "é\nab" that is 2 +
// 2 = 4.
int EditorAccessible::characterCount() const
{
    indexLines(editor());
    const long lines = send(editor(), Sci::SCI_GETLINECOUNT);
    const long last = lines - 1;
    const long lastStart = send(editor(), Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
    return int(send(editor(), Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(last), kIndex) +
               send(editor(), Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(lastStart),
                    send(editor(), Sci::SCI_GETLENGTH)));
}

QRect EditorAccessible::characterRect(int offset) const
{
    QsciScintillaBase *e = editor();
    const long at = position(offset);
    const int x = int(send(e, Sci::SCI_POINTXFROMPOSITION, 0, at));
    const int y = int(send(e, Sci::SCI_POINTYFROMPOSITION, 0, at));
    const long line = send(e, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    const int height = int(send(e, Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    const long after = send(e, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(at));
    // Behind a line end the next position lies on another line, further left, and the difference
    // is negative; at the text's end it is 0. Both become a width of 1 below, so the rectangle is
    // never empty in width.
    const int width = after > at ? int(send(e, Sci::SCI_POINTXFROMPOSITION, 0, after)) - x : 0;
    // The component's points are relative to the viewport, while accessibility wants screen
    // coordinates.
    return QRect(e->viewport()->mapToGlobal(QPoint(x, y)), QSize(std::max(width, 1), height));
}

int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint p = editor()->viewport()->mapFromGlobal(point);
    // This message answers -1 when the point is not close to a character, and that is passed on as
    // "no offset".
    const long at = send(editor(), Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(p.x()), p.y());
    return at >= 0 ? offset(at) : -1;
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second position has priority: when the range does not fit on screen, its start is what
    // stays visible.
    send(editor(), Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(position(endIndex)), position(startIndex));
}

QString EditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString &text)
{
    // Held in a variable so that the bytes outlive the call. The insertion takes no length and
    // stops at the first NUL.
    const QByteArray bytes = text.toUtf8();
    editor()->SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(position(offset)), bytes.constData());
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QsciScintillaBase *e = editor();
    // Both offsets are converted before the text changes, as the edit would shift them. The target
    // is separate from the selection, so the user's selection is not used to mark the range.
    send(e, Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(position(startOffset)), position(endOffset));
    // The length is given in UTF-8 bytes, not in characters; with 0 bytes the range is simply
    // removed, which is how deleteText() works.
    e->SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
}
