#pragma once

#include "common/textencoding.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QIcon;
class QMenu;

// The script editor of the main window and of the Missions.lua window. It holds
// UTF-8: a CP1250 file is turned into UTF-8 when loaded and back when saved, a
// UTF-8 file is held as its bytes (any byte that is not UTF-8 stays and shows as
// its code), so every byte the user does not edit comes back. It shows bookmarks,
// line numbers, a change bar and folding, and keeps a modified flag that only
// the user's edits set.
class CodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget *parent = nullptr);

    // Lua keywords, single-quote strings and "&...;" entities in colour.
    void enableKeywordHighlighting();

    // Replaces the text with a file's bytes, read in the encoding decided for them or
    // in the one given; the modified flag stays as it was.
    void loadBytes(const QByteArray &bytes);
    void loadBytes(const QByteArray &bytes, TextEncoding encoding);
    // Replaces the text with bytes as the editor holds them (see textBytes()).
    void loadEditorBytes(const QByteArray &bytes, TextEncoding encoding);
    // Empties the editor; the modified flag stays as it was.
    void clearText();
    // The text's bytes as the editor holds them, line ends included.
    QByteArray textBytes() const;
    // The same bytes written into buffer: into its own memory when nothing else holds it and
    // it fits, since fresh pages for a copy of megabytes cost the window tens of milliseconds
    // where page faults are dear.
    void textBytesInto(QByteArray &buffer) const;
    // The bytes to write to a file: in the file's encoding, every line followed by CR LF.
    // Characters the encoding cannot hold become "?" and are listed in *missing.
    QByteArray fileBytes(QString *missing = nullptr) const;
    // The text as the file would hold it, line ends as they stand: what a check of unsaved text reads.
    QByteArray checkBytes() const;
    // The characters of the text that the file's encoding cannot hold, each once.
    QString charactersLackingInEncoding() const;

    // The encoding the text was read in and the next save writes.
    TextEncoding encoding() const { return m_encoding; }
    // The next save writes this encoding; the text counts as modified.
    void setSaveEncoding(TextEncoding encoding);
    // True when a file read as CP1250 also held UTF-8 text (see mixesEncodings): it may mix both.
    bool mayMixEncodings() const { return m_mayMix; }

    bool modifiedFlag() const { return m_modified; }
    void setModifiedFlag(bool modified);

    // The small mark a window shows beside the name of a file with unsaved edits.
    static QIcon modifiedMark();

    // Lines changed since loading turn from "changed" to "changed and saved".
    void markSaved();

    // The find bar replaced text since the last load or save: the save says so in the history.
    void noteReplaced() { m_replacedSinceSave = true; }
    bool replacedSinceSave() const { return m_replacedSinceSave; }

    // Puts a file's earlier bytes in place of the text as one edit that can be undone: read in
    // their own encoding, saved in the file's; the text counts as modified.
    void restoreFileBytes(const QByteArray &bytes);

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

    // Added under the standard entries of the editor's context menu.
    void addContextMenuAction(QAction *action) { m_contextActions << action; }
    // The context menu as the right button opens it on line (from 0; -1: the caret's line): the
    // leading entries, the standard entries in Polish, then the added ones. The caller owns it.
    QMenu *createContextMenu(int line = -1);
    // Gives the entries put above the standard ones for the line (from 0) the menu is opened on.
    void setLeadingContextActions(std::function<QList<QAction *>(int line, QObject *parent)> actions)
    {
        m_leadingActions = std::move(actions);
    }

    enum Marker { ChangedMarker = 10, SavedMarker = 11, SyntaxErrorMarker = 12, FieldWarningMarker = 13, FixMarker = 14 };
    // The margin of the bookmarks and the findings' marks.
    static constexpr int MarkMargin = 0;

    // While one lives, the editor's changes reach its listeners (and a screen reader) as
    // always, but not the component's own accessibility event: that one counts the characters
    // from the text's start at every insert and delete, which in a 5 MB script costs more than
    // everything else a key does. Keys, drops, undo and the commands that change many lines
    // run inside one.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(CodeEditor &editor);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        CodeEditor &m_editor;
    };

public slots:
    void undo() override;
    void redo() override;
    void cut() override;
    void paste() override;

signals:
    // The text has been written to its file.
    void saved();
    // encoding() changed.
    void encodingChanged();

    // The text was replaced by loadBytes() or clearText(): edits made before are gone.
    void textLoaded();

    // modifiedFlag() changed.
    void modifiedFlagChanged(bool modified);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void replaceText(const QByteArray &bytes, TextEncoding encoding, bool mayMix);
    // The text's first length bytes into out (which holds one more, for a closing NUL),
    // without moving the component's gap.
    void copyText(char *out, qsizetype length) const;
    void setUpGutter();
    void applyMarginStyle();
    void setUpKeys();
    void applyBraceStyle();
    void updateLineNumberWidth();
    void onModified(int position, int modificationType, const char *text, int length, int linesAdded,
                    int line, int foldNow, int foldPrev, int token, int annotationLinesAdded);
    // A change announced inside a batch, told to the listeners once it is done: at the next
    // change, at the character-added notice, or when the batch ends.
    struct HeldChange
    {
        int type = 0;
        long position = 0;
        long length = 0;
        long linesBefore = 0;
        QByteArray text;
        int accessibleOffset = -1;
    };
    void beginBatch();
    void endBatch();
    void holdChange(int position, int type, int length);
    void releaseHeldChange();
    void markLineChanged(int line);
    void removeMarker(int line, int marker);
    template <typename Fn> void forEachSelectedLine(Fn fn);

    QFont m_font;
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_mayMix = false;
    bool m_loading = false;
    bool m_modified = false;
    bool m_replacedSinceSave = false;
    QList<QAction *> m_contextActions;
    std::function<QList<QAction *>(int, QObject *)> m_leadingActions;
    int m_numberDigits = 0;
    unsigned m_bookmarkDrawn = 0;
    int m_batchDepth = 0;
    long m_eventMask = 0;
    std::optional<HeldChange> m_held;
};
