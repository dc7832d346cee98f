#pragma once

#include "search/textsearch.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>

class CodeEditor;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The "Aa", whole word and regular expression toggles of a search field.
struct SearchOptionButtons
{
    QToolButton *matchCase;
    QToolButton *wholeWord;
    QToolButton *regularExpression;

    SearchOptions options() const;
};

// Makes the three toggles and adds them to layout.
SearchOptionButtons addSearchOptionButtons(QWidget *parent, QBoxLayout *layout);

// The find and replace bar under a code editor (Ctrl+F, Ctrl+H). It marks every
// match in the text, counts them and steps through them; it searches the
// editor's bytes as shown (see ShownText) and replaces only the matched bytes.
// In a large text the matches are counted on a worker, a newer search abandons
// an older one, and the marks are set on the lines in view first, then on the
// rest a slice at a time, so no key in the field waits for the whole text.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    // Placed by the caller under editor; binds the find keys on the editor.
    explicit FindBar(CodeEditor *editor, QWidget *parent = nullptr);

    // Indicator number of the match marks; the editor's other indicators stay clear of it.
    static constexpr int MarkIndicator = 28;
    // Texts from this size on are searched on a worker.
    static constexpr qsizetype WorkerBytes = 256 * 1024;
    // The longest a slice of marking holds the window: well within a frame, as one mark may take
    // more when the component grows its store of marks (a 5 MB text's took about 10 ms here).
    static constexpr int SliceMs = 2;

    // True while matches are counted or marked.
    bool isBusy() const;

    QLineEdit *FindText;
    QToolButton *MatchCase;
    QToolButton *WholeWord;
    QToolButton *RegularExpression;
    QToolButton *FindPrevious;
    QToolButton *FindNext;
    QLabel *MatchCount;
    QToolButton *CloseBar;
    QWidget *ReplaceRow;
    QLineEdit *ReplaceText;
    QPushButton *ReplaceOne;
    QPushButton *ReplaceAll;

    void openFind();
    void openReplace();
    void findNext();
    void findPrevious();
    void replaceOne();
    void replaceAll();
    void closeBar();

    // The matches as they stand in the editor's text.
    QList<ByteRange> matches();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(bool replace);
    SearchOptionButtons m_options;
    void searchChanged();
    void refresh();
    void refreshIfPending();
    // Takes the matches of the latest search: marks, counts, and selects one when asked.
    void takeMatches(const QList<ByteRange> &matches);
    void countFinished();
    void waitForCount();
    void markSlice();
    // Clears the marks of the bytes from..to and marks the matches from index next that start
    // there, leaving next after them; the end of what it covered.
    qsizetype markSpan(qsizetype from, qsizetype to, qsizetype &next);
    bool readyToStep();
    void select(const ByteRange &match);
    ByteRange selection() const;
    void showCount();
    void showReplaceHint();
    // The bytes that take the place of each match, in order; false, with the reason
    // in the bar, when the replacement text names a group the expression lacks.
    bool replacementBytes(QList<QByteArray> &replacements);

    CodeEditor *m_editor;
    TextSearch m_search;
    QList<ByteRange> m_matches;
    // The copy of the text searched.
    QByteArray m_text;
    QTimer m_pending;
    qsizetype m_anchor = 0;
    QFutureWatcher<QList<ByteRange>> m_count;
    bool m_counting = false;
    bool m_selectWhenCounted = false;
    // Marking walks the text from m_markAt (the matches from m_markNext) past the bytes in
    // view, m_shownFrom to m_shownTo, which were marked first.
    QTimer m_marking;
    qsizetype m_markAt = 0;
    qsizetype m_markNext = 0;
    qsizetype m_shownFrom = 0;
    qsizetype m_shownTo = 0;
    qsizetype m_shownNext = 0;
};
