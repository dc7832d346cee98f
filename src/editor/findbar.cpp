/*
 * Searches the editor's text from a bar with a find row and a replace row, marks the matches and
 * steps through or replaces them. A change of the search text, an option or the document leads to
 * refresh(), which hands a copy of the text to m_counter; its counted signal brings takeMatches(),
 * which may select a match, shows the count and asks for marks. Matches are byte ranges in the
 * editor's UTF-8 text and fit it only until the next edit. Stepping and replacing therefore call
 * refreshIfPending() before they use them.
 */
#include "editor/findbar.h"

#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "search/replacetemplate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *optionButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

QToolButton *arrowButton(QWidget *parent, const char *name, Qt::ArrowType arrow, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// The shortcut acts only while the widget or one of its children has the focus, so the same keys
// can be bound once for the editor and once for the bar.
template <typename Fn> void bindKey(QWidget *on, const QKeySequence &keys, Fn fn)
{
    auto *shortcut = new QShortcut(keys, on);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, on, fn);
}

} // namespace

SearchOptions SearchOptionButtons::options() const
{
    return {matchCase->isChecked(), wholeWord->isChecked(), regularExpression->isChecked()};
}

// The parent owns the buttons; the struct returned only points to them and can be copied freely.
SearchOptionButtons addSearchOptionButtons(QWidget *parent, QBoxLayout *layout)
{
    const SearchOptionButtons buttons{
        optionButton(parent, "MatchCase", EditorTexts::MatchCase, EditorTexts::MatchCaseHint),
        optionButton(parent, "WholeWord", EditorTexts::WholeWord, EditorTexts::WholeWordHint),
        optionButton(parent, "RegularExpression", EditorTexts::RegularExpression, EditorTexts::RegularExpressionHint)};
    for (QToolButton *b : {buttons.matchCase, buttons.wholeWord, buttons.regularExpression})
        layout->addWidget(b);
    return buttons;
}

FindBar::FindBar(CodeEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_counter(this)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);

    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(2);
    auto *findLabel = new QLabel(EditorTexts::FindLabel, this);
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setClearButtonEnabled(true);
    findLabel->setBuddy(FindText);
    FindPrevious = arrowButton(this, "FindPrevious", Qt::UpArrow, EditorTexts::FindPreviousHint);
    FindNext = arrowButton(this, "FindNext", Qt::DownArrow, EditorTexts::FindNextHint);
    MatchCount = new QLabel(this);
    MatchCount->setObjectName(QStringLiteral("MatchCount"));
    MatchCount->setMinimumWidth(110);
    CloseBar = new QToolButton(this);
    CloseBar->setObjectName(QStringLiteral("CloseBar"));
    CloseBar->setText(QStringLiteral("✕"));
    CloseBar->setToolTip(EditorTexts::CloseBarHint);
    CloseBar->setAutoRaise(true);
    findRow->addWidget(findLabel);
    findRow->addWidget(FindText, 1);
    m_options = addSearchOptionButtons(this, findRow);
    MatchCase = m_options.matchCase;
    WholeWord = m_options.wholeWord;
    RegularExpression = m_options.regularExpression;
    for (QWidget *w : std::initializer_list<QWidget *>{FindPrevious, FindNext, MatchCount, CloseBar})
        findRow->addWidget(w);
    rows->addLayout(findRow);

    ReplaceRow = new QWidget(this);
    ReplaceRow->setObjectName(QStringLiteral("ReplaceRow"));
    auto *replaceRow = new QHBoxLayout(ReplaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(2);
    auto *replaceLabel = new QLabel(EditorTexts::ReplaceLabel, ReplaceRow);
    ReplaceText = new QLineEdit(ReplaceRow);
    ReplaceText->setObjectName(QStringLiteral("ReplaceText"));
    replaceLabel->setBuddy(ReplaceText);
    ReplaceOne = new QPushButton(EditorTexts::ReplaceOne, ReplaceRow);
    ReplaceOne->setObjectName(QStringLiteral("ReplaceOne"));
    ReplaceAll = new QPushButton(EditorTexts::ReplaceAll, ReplaceRow);
    ReplaceAll->setObjectName(QStringLiteral("ReplaceAll"));
    // In a dialog a push button is an auto-default one, which Enter would press; here Enter
    // belongs to eventFilter().
    for (QPushButton *b : {ReplaceOne, ReplaceAll})
        b->setAutoDefault(false);
    replaceRow->addWidget(replaceLabel);
    replaceRow->addWidget(ReplaceText, 1);
    replaceRow->addWidget(ReplaceOne);
    replaceRow->addWidget(ReplaceAll);
    // Keeps the space under the match count and the close button free. The 110 repeats the minimum
    // width of MatchCount, so the two change together.
    replaceRow->addSpacing(CloseBar->sizeHint().width() + 110);
    rows->addWidget(ReplaceRow);
    // The labels line up, so both fields start at the same place.
    replaceLabel->setMinimumWidth(std::max(findLabel->sizeHint().width(), replaceLabel->sizeHint().width()));
    findLabel->setMinimumWidth(replaceLabel->minimumWidth());

    FindPrevious->setAccessibleName(EditorTexts::PreviousButtonName);
    FindNext->setAccessibleName(EditorTexts::NextButtonName);
    CloseBar->setAccessibleName(EditorTexts::CloseBarName);
    // Tab follows the rows as they are seen, left to right, the close button last in its row.
    QWidget *previous = FindText;
    for (QWidget *next : std::initializer_list<QWidget *>{MatchCase, WholeWord, RegularExpression, FindPrevious,
                                                          FindNext, CloseBar, ReplaceText, ReplaceOne, ReplaceAll}) {
        setTabOrder(previous, next);
        previous = next;
    }
    showReplaceHint();

    connect(FindText, &QLineEdit::textChanged, this, &FindBar::searchChanged);
    connect(RegularExpression, &QToolButton::toggled, this, &FindBar::showReplaceHint);
    for (QToolButton *b : {MatchCase, WholeWord, RegularExpression})
        connect(b, &QToolButton::toggled, this, &FindBar::searchChanged);
    connect(FindPrevious, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(FindNext, &QToolButton::clicked, this, &FindBar::findNext);
    connect(CloseBar, &QToolButton::clicked, this, &FindBar::closeBar);
    connect(ReplaceOne, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(ReplaceAll, &QPushButton::clicked, this, &FindBar::replaceAll);
    FindText->installEventFilter(this);
    ReplaceText->installEventFilter(this);

    // Marks follow edits, once typing pauses: a large script is not searched at every key.
    m_pending.setSingleShot(true);
    // Each edit starts the timer again, so the search runs 150 ms after the last one.
    m_pending.setInterval(150);
    connect(&m_pending, &QTimer::timeout, this, &FindBar::refresh);
    // SCN_MODIFIED also reports styling and marks; only inserted or deleted text makes the matches
    // stale. A hidden bar ignores edits, as open() and readyToStep() search anew when they show
    // it.
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
        if (isVisible() && (type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
            m_pending.start();
    });

    connect(&m_counter, &MatchCounter::counted, this, &FindBar::takeMatches);

    // A box with a translucent fill (110 of 255) and a solid outline, drawn under the text so the
    // letters stay readable.
    m_editor->indicatorDefine(QsciScintilla::StraightBoxIndicator, MarkIndicator);
    m_editor->setIndicatorForegroundColor(QColor(255, 150, 0), MarkIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, MarkIndicator, 110L);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, MarkIndicator, 255L);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, MarkIndicator, 1L);

    bindKey(m_editor, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    bindKey(m_editor, QKeySequence(Qt::CTRL | Qt::Key_H), [this] { openReplace(); });
    for (QWidget *on : {static_cast<QWidget *>(m_editor), static_cast<QWidget *>(this)}) {
        bindKey(on, QKeySequence(Qt::Key_F3), [this] { findNext(); });
        bindKey(on, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findPrevious(); });
    }
    // Bound on the bar alone, so Escape pressed in the editor does not close it.
    bindKey(this, QKeySequence(Qt::Key_Escape), [this] { closeBar(); });
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_H), [this] { openReplace(); });
    hide();
}

// Enter in the replace field replaces, with or without Shift; in the find field it steps on, and
// with Shift back. The key is consumed, so it does not go on to the field or to a default button
// around the bar.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == ReplaceText)
                replaceOne();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::showReplaceHint()
{
    ReplaceText->setToolTip(RegularExpression->isChecked() ? EditorTexts::ReplaceExpressionHint : EditorTexts::ReplaceHint);
}

void FindBar::openFind()
{
    open(false);
}

void FindBar::openReplace()
{
    open(true);
}

void FindBar::open(bool replace)
{
    const ByteRange selected = selection();
    // Set before setText() below, whose change signal starts a search that selects from this
    // place.
    m_anchor = selected.start;
    QByteArray selectedBytes = m_editor->bytes(int(selected.start), int(selected.end()));
    selectedBytes.chop(1); // the terminating NUL
    // A selection within one line becomes the search text.
    if (selected.length > 0 && !selectedBytes.contains('\n') && !selectedBytes.contains('\r'))
        FindText->setText(ShownText(selectedBytes, TextEncoding::Utf8).text());
    // Ctrl+F on a bar open for replacing hides the replace row again.
    ReplaceRow->setVisible(replace);
    show();
    // Needed even after setText(), which gives no signal when the text is the same as before, and
    // after edits made while the bar was hidden.
    refresh();
    FindText->setFocus();
    FindText->selectAll();
}

void FindBar::closeBar()
{
    // The timer and the counter stop before the marks are cleared, so no late result draws them
    // again. The search text stays for a later F3.
    m_pending.stop();
    m_counter.stop();
    // Clearing works on the current indicator, so that is chosen first.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, MarkIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                            m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    hide();
    m_editor->setFocus();
}

// The flag lets the next result move the selection. A refresh caused by an edit does not set it,
// so typing in the script leaves the caret where it is.
void FindBar::searchChanged()
{
    m_selectWhenCounted = true;
    refresh();
}

bool FindBar::isBusy() const
{
    return m_counter.isBusy();
}

void FindBar::refresh()
{
    // This search covers the edit the timer was waiting to report.
    m_pending.stop();
    m_counter.count(TextSearch(FindText->text(), m_options.options()), m_editor->textBytes());
    // The old count goes only while a new one is under way; a label already set for a finished
    // count stays.
    if (m_counter.isCounting())
        MatchCount->clear();
}

void FindBar::takeMatches()
{
    const QList<ByteRange> &matches = m_counter.matches();
    // Typing searches on from where the search began.
    if (m_selectWhenCounted && !matches.isEmpty()) {
        // The first match at or after the anchor, else the first of all. With matches at 10 and
        // 50, an anchor at 40 selects 50 and one at 60 wraps round to 10.
        auto it = std::find_if(matches.cbegin(), matches.cend(),
                               [this](const ByteRange &m) { return m.start >= m_anchor; });
        select(it != matches.cend() ? *it : matches.first());
    }
    // Lowered even when nothing matched, or the next count after an edit would move the caret.
    m_selectWhenCounted = false;
    // Comes after select(), because the count looks up the selection among the matches.
    showCount();
    // The lines in view are marked first.
    const long firstLine = m_editor->SendScintilla(
        QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
        static_cast<unsigned long>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)));
    // One line more than fits, for a line cut off at the bottom of the view.
    const long lastLine = firstLine + m_editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN) + 1;
    const long from = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    long to = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine));
    // A line past the last has the position -1. With 30 lines of text and room for 40, lastLine is
    // 41, so the end of the text is used.
    if (to < from)
        to = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    m_counter.mark(from, to);
}

qsizetype FindBar::markedLength()
{
    return m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

void FindBar::markSpan(qsizetype from, qsizetype to, const ByteRange *first, const ByteRange *last)
{
    // Each mark would be told to every listener of the editor's changes: nobody listens for marks.
    const long events = m_editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    // Only this one kind of event is masked, and the old mask is put back at the end; an early
    // return in between would leave it off.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                            static_cast<unsigned long>(events & ~long(QsciScintillaBase::SC_MOD_CHANGEINDICATOR)));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, MarkIndicator);
    // Old marks in the span go before the new ones are drawn. Both calls take a start and a
    // length, not an end.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), long(to - from));
    for (const ByteRange *m = first; m != last; ++m)
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(m->start),
                                long(m->length));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(events));
}

// Brings the matches up to date with the text, blocking if it must. An edit still waiting for the
// timer is searched at once; the wait follows in either case, since a count may be running with no
// timer active.
void FindBar::refreshIfPending()
{
    if (m_pending.isActive())
        refresh();
    m_counter.waitForCount();
}

// Can search and wait, unlike reading m_counter.matches() directly.
QList<ByteRange> FindBar::matches()
{
    refreshIfPending();
    return m_counter.matches();
}

void FindBar::showCount()
{
    QString text;
    // The error is tested first, so a bad expression is not reported as having no matches.
    if (!m_counter.search().error().isEmpty()) {
        text = EditorTexts::BadExpression.arg(m_counter.search().error());
    } else if (m_counter.search().isEmpty()) {
        text.clear();
    } else if (m_counter.matches().isEmpty()) {
        text = EditorTexts::NoMatches;
    } else {
        // Both start and length must agree. With the third of 12 matches selected, at is 2 and the
        // label gets 3 and 12; with any other selection it gives the total alone.
        const qsizetype at = m_counter.matches().indexOf(selection());
        text = at >= 0 ? EditorTexts::MatchOfTotal.arg(at + 1).arg(m_counter.matches().size())
                       : EditorTexts::MatchTotal.arg(m_counter.matches().size());
    }
    MatchCount->setText(text);
    // The empty style also takes away the red left by a bad replacement text.
    MatchCount->setStyleSheet(m_counter.search().error().isEmpty() ? QString() : QStringLiteral("color: #c00000;"));
}

// The start is the lower end whichever way the selection was made; with nothing selected the
// length is 0 and the start is the caret.
ByteRange FindBar::selection() const
{
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return {start, end - start};
}

void FindBar::select(const ByteRange &match)
{
    const int line = int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                 static_cast<unsigned long>(match.start)));
    // Unfolds the line first, as the match may lie in a folded block.
    m_editor->ensureLineVisible(line);
    // The anchor goes to the start and the caret to the end of the match.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(match.start),
                            long(match.end()));
}

// True promises at least one match, which the calls of first() and last() in the callers need.
// With no search text it opens the bar instead, so there is something to type into.
bool FindBar::readyToStep()
{
    if (FindText->text().isEmpty()) {
        openFind();
        return false;
    }
    // F3 on a closed bar searches again for its last text, with the marks shown.
    if (!isVisible()) {
        show();
        refresh();
    }
    refreshIfPending();
    return !m_counter.matches().isEmpty();
}

void FindBar::findNext()
{
    if (!readyToStep())
        return;
    // Searches on from the end of the selection. With matches at 10 to 13 and 20 to 23, the first
    // being selected, from is 13 and the second is taken; from there it wraps to the first.
    const qsizetype from = selection().end();
    auto it = std::find_if(m_counter.matches().cbegin(), m_counter.matches().cend(), [from](const ByteRange &m) { return m.start >= from; });
    select(it != m_counter.matches().cend() ? *it : m_counter.matches().first());
    showCount();
}

void FindBar::findPrevious()
{
    if (!readyToStep())
        return;
    const qsizetype before = selection().start;
    // Walks the matches backwards for one that ends at or before the selection. With 20 to 23
    // selected, 10 to 13 is taken; from the first match it wraps to the last. One that overlaps
    // the start of the selection is passed over.
    auto it = std::find_if(m_counter.matches().crbegin(), m_counter.matches().crend(),
                           [before](const ByteRange &m) { return m.end() <= before && m.start < before; });
    select(it != m_counter.matches().crend() ? *it : m_counter.matches().last());
    showCount();
}

void FindBar::replaceOne()
{
    refreshIfPending();
    const ByteRange selected = selection();
    // Replaces only a selection that is exactly a match. Otherwise this press just goes to the
    // next match, so the user sees what the following press will change.
    if (!m_counter.matches().contains(selected)) {
        findNext();
        return;
    }
    // Worked out for all the matches, since the groups of an expression can depend on the text
    // around a match; the selected one is then picked by its index.
    QList<QByteArray> replacements;
    if (!replacementBytes(replacements))
        return;
    const QByteArray &bytes = replacements[m_counter.matches().indexOf(selected)];
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(selected.start),
                            long(selected.end()));
    m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                            bytes.constData());
    m_editor->noteReplaced();
    // The caret goes behind the new text, so findNext() does not find a match inside it. A match
    // at 10 to 13 replaced by five bytes leaves the caret at 15.
    const qsizetype after = selected.start + bytes.size();
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(after), long(after));
    // Later matches have moved by the difference in length, so the search is run again before
    // stepping.
    refresh();
    findNext();
}

void FindBar::replaceAll()
{
    refreshIfPending();
    if (m_counter.matches().isEmpty())
        return;
    QList<QByteArray> replacements;
    if (!replacementBytes(replacements))
        return;
    // Kept for the message, as refresh() makes a new list.
    const qsizetype replaced = m_counter.matches().size();
    CodeEditor::ChangeBatch batch(*m_editor);
    // Groups the replacements into one undo step.
    m_editor->beginUndoAction();
    // From the end, so the positions of the matches still to do stay as found.
    for (qsizetype i = replaced - 1; i >= 0; --i) {
        // An edit at most starts the timer, so the list being walked does not change inside the
        // loop.
        const ByteRange &match = m_counter.matches().at(i);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(match.start),
                                long(match.end()));
        m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(replacements[i].size()),
                                replacements[i].constData());
    }
    m_editor->endUndoAction();
    m_editor->noteReplaced();
    refresh();
    // takeMatches() writes to the same label, so the count is waited for before the message is
    // set.
    m_counter.waitForCount();
    MatchCount->setText(EditorTexts::ReplacedCount.arg(replaced));
}

// Fills the list, which must come in empty, with one text for each match in the order of the
// matches. On false the callers change nothing.
bool FindBar::replacementBytes(QList<QByteArray> &replacements)
{
    // The editor holds UTF-8 whatever the file's encoding; the save converts.
    const QByteArray fileBytes = m_editor->textBytes();
    const bool expression = m_counter.search().options().regularExpression;
    // A faulty template is reported before any text is changed.
    const ReplaceTemplate replacement(ReplaceText->text(), expression, m_counter.search().expression().captureCount());
    if (!replacement.error().isEmpty()) {
        MatchCount->setText(EditorTexts::BadExpression.arg(replacement.error()));
        MatchCount->setStyleSheet(QStringLiteral("color: #c00000;"));
        return false;
    }
    if (!expression) {
        // A plain replacement is the same for each match and is taken literally.
        replacements = QList<QByteArray>(m_counter.matches().size(), ReplaceText->text().toUtf8());
        return true;
    }
    // The same walk as the one that found the matches, so the groups line up with them.
    QRegularExpressionMatchIterator it = m_counter.search().expression().globalMatch(ShownText(fileBytes, TextEncoding::Utf8).text());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Empty matches are left out, so entries pair with the ranges found. On "baac" the
        // expression a* also matches emptily, but only "aa" gives an entry.
        if (match.capturedLength() > 0)
            replacements.append(replacement.expand(match).toUtf8());
    }
    // The callers use one index for both lists, so a difference in size stops the replacement.
    return replacements.size() == m_counter.matches().size();
}
