#pragma once

#include <QAccessibleWidget>

class QsciScintillaBase;

// What a screen reader reads of the script editor. Offsets are characters, as the
// component's own text events count them, but they are found from the line index
// (the line of an offset, then the characters of that line only), so no call walks
// a 5 MB text from its start. The index is made when a reader first asks.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    explicit EditorAccessible(QsciScintillaBase *editor);
    ~EditorAccessible() override;

    // Answers for every CodeEditor; installed once.
    static void install();

    // Makes the component keep the characters of each line, if it does not yet.
    static void indexLines(QsciScintillaBase *editor);
    // The character offset of a byte position of the text, and the other way round.
    static int offsetOfPosition(QsciScintillaBase *editor, long position);
    static long positionOfOffset(QsciScintillaBase *editor, int offset);

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text t) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QsciScintillaBase *editor() const;
    long position(int offset) const;
    int offset(long position) const;
    QString textBetween(long from, long to) const;
    // The run of the boundary type around position, false when there is none.
    bool boundaries(long position, QAccessible::TextBoundaryType type, long *from, long *to) const;
    QString textOfRun(bool found, long from, long to, int *startOffset, int *endOffset) const;

    QMetaObject::Connection m_caretWatch;
    int m_cursor = -1;
};
