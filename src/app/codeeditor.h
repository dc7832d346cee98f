#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArray>

// The script editor of the main window and of the Missions.lua window: it
// holds a file's bytes unchanged (whatever their encoding), shows bookmarks,
// line numbers, a change bar and folding, and keeps a modified flag that only
// the user's edits set.
class CodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget *parent = nullptr);

    // Lua keywords, single-quote strings and "&...;" entities in colour.
    void enableKeywordHighlighting();

    // Replaces the text with these bytes; the modified flag stays as it was.
    void loadBytes(const QByteArray &bytes);
    // Empties the editor; the modified flag stays as it was.
    void clearText();
    // The text's bytes as they stand, line ends included.
    QByteArray textBytes() const;
    // The bytes to write to a file: every line followed by CR LF.
    QByteArray fileBytes() const;

    bool modifiedFlag() const { return m_modified; }
    void setModifiedFlag(bool modified) { m_modified = modified; }

    // Lines changed since loading turn from "changed" to "changed and saved".
    void markSaved();

    // Bookmark n (0 to 9): set on the caret's line (or removed when it is
    // there already), and jumped to.
    void toggleBookmark(int n);
    void gotoBookmark(int n);

    // Indents or unindents every line of the selection (or the caret's line).
    void indentBlock();
    void unindentBlock();

    // Whether the caret's line is on screen; and scrolling so that it stays there,
    // with as much of the note under it as fits: notes added above the caret push it
    // down, and a note under the last line on screen would be cut off.
    bool caretLineInView() const;
    void showCaretLineWithNote();

    static QFont editorFont(const QWidget *forDpi);

    enum Marker { ChangedMarker = 10, SavedMarker = 11, SyntaxErrorMarker = 12, FieldWarningMarker = 13 };

signals:
    // The text has been written to its file.
    void saved();

signals:
    // The text was replaced by loadBytes() or clearText(): edits made before are gone.
    void textLoaded();

private:
    void setUpGutter();
    void applyMarginStyle();
    void setUpKeys();
    void applyBraceStyle();
    void updateLineNumberWidth();
    void onModified(int position, int modificationType, const char *text, int length, int linesAdded,
                    int line, int foldNow, int foldPrev, int token, int annotationLinesAdded);
    void markLineChanged(int line);
    void removeMarker(int line, int marker);
    template <typename Fn> void forEachSelectedLine(Fn fn);

    QFont m_font;
    bool m_loading = false;
    bool m_modified = false;
    int m_numberDigits = 0;
    unsigned m_bookmarkDrawn = 0;
};
