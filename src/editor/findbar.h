#pragma once

#include "editor/matchcounter.h"
#include "search/textsearch.h"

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
// Its MatchCounter counts the matches and lays their marks, the lines in view first.
class FindBar : public QWidget, private MatchMarks
{
    Q_OBJECT

public:
    // Placed by the caller under editor; binds the find keys on the editor.
    explicit FindBar(CodeEditor *editor, QWidget *parent = nullptr);

    // Indicator number of the match marks; the editor's other indicators stay clear of it.
    static constexpr int MarkIndicator = 28;
    static constexpr qsizetype WorkerBytes = MatchCounter::WorkerBytes;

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
    void takeMatches();
    qsizetype markedLength() override;
    void markSpan(qsizetype from, qsizetype to, const ByteRange *first, const ByteRange *last) override;
    bool readyToStep();
    void select(const ByteRange &match);
    ByteRange selection() const;
    void showCount();
    void showReplaceHint();
    // The bytes that take the place of each match, in order; false, with the reason
    // in the bar, when the replacement text names a group the expression lacks.
    bool replacementBytes(QList<QByteArray> &replacements);

    CodeEditor *m_editor;
    MatchCounter m_counter;
    QTimer m_pending;
    qsizetype m_anchor = 0;
    bool m_selectWhenCounted = false;
};
