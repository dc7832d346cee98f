#include "editor/findbar.h"

#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "search/replacetemplate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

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

// The same matches as TextSearch::findAll, given up as soon as a newer search is asked for.
void countMatches(QPromise<QList<ByteRange>> &promise, const QByteArray &bytes, const TextSearch &search)
{
    QList<ByteRange> ranges;
    if (search.isEmpty() || !search.error().isEmpty()) {
        promise.addResult(ranges);
        return;
    }
    const ShownText shown(bytes, TextEncoding::Utf8);
    QRegularExpressionMatchIterator it = search.expression().globalMatch(shown.text());
    for (qsizetype n = 0; it.hasNext(); ++n) {
        if ((n & 1023) == 0 && promise.isCanceled())
            return;
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() == 0)
            continue;
        const qsizetype first = shown.byteOffset(match.capturedStart());
        ranges.append({first, shown.byteOffset(match.capturedEnd()) - first});
    }
    promise.addResult(ranges);
}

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
    : QWidget(parent), m_editor(editor)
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
    for (QPushButton *b : {ReplaceOne, ReplaceAll})
        b->setAutoDefault(false);
    replaceRow->addWidget(replaceLabel);
    replaceRow->addWidget(ReplaceText, 1);
    replaceRow->addWidget(ReplaceOne);
    replaceRow->addWidget(ReplaceAll);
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
    m_pending.setInterval(150);
    connect(&m_pending, &QTimer::timeout, this, &FindBar::refresh);
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
        if (isVisible() && (type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
            m_pending.start();
    });

    connect(&m_count, &QFutureWatcherBase::finished, this, &FindBar::countFinished);
    m_marking.setInterval(0);
    connect(&m_marking, &QTimer::timeout, this, &FindBar::markSlice);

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
    bindKey(this, QKeySequence(Qt::Key_Escape), [this] { closeBar(); });
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_H), [this] { openReplace(); });
    hide();
}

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
    m_anchor = selected.start;
    QByteArray selectedBytes = m_editor->bytes(int(selected.start), int(selected.end()));
    selectedBytes.chop(1); // the terminating NUL
    // A selection within one line becomes the search text.
    if (selected.length > 0 && !selectedBytes.contains('\n') && !selectedBytes.contains('\r'))
        FindText->setText(ShownText(selectedBytes, TextEncoding::Utf8).text());
    ReplaceRow->setVisible(replace);
    show();
    refresh();
    FindText->setFocus();
    FindText->selectAll();
}

void FindBar::closeBar()
{
    m_pending.stop();
    m_count.cancel();
    m_counting = false;
    m_marking.stop();
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, MarkIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                            m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    m_text = QByteArray();
    hide();
    m_editor->setFocus();
}

void FindBar::searchChanged()
{
    m_selectWhenCounted = true;
    refresh();
}

bool FindBar::isBusy() const
{
    return m_counting || m_marking.isActive();
}

void FindBar::refresh()
{
    m_pending.stop();
    m_marking.stop();
    m_search = TextSearch(FindText->text(), m_options.options());
    // An older count is given up: its matches belong to another search or text.
    m_count.cancel();
    m_counting = false;
    m_text = m_editor->textBytes();
    if (m_text.size() < WorkerBytes) {
        takeMatches(m_search.findAll(m_text));
        return;
    }
    MatchCount->clear();
    m_counting = true;
    m_count.setFuture(QtConcurrent::run(countMatches, m_text, m_search));
}

void FindBar::countFinished()
{
    QFuture<QList<ByteRange>> future = m_count.future();
    if (!m_counting || future.isCanceled() || future.resultCount() == 0)
        return;
    m_counting = false;
    // Taken out of the future, not shared with it: marking would copy a shared list whole.
    takeMatches(future.takeResult());
}

void FindBar::waitForCount()
{
    if (!m_counting)
        return;
    m_count.waitForFinished();
    countFinished();
}

void FindBar::takeMatches(const QList<ByteRange> &matches)
{
    m_matches = matches;
    // Typing searches on from where the search began.
    if (m_selectWhenCounted && !m_matches.isEmpty()) {
        auto it = std::find_if(m_matches.cbegin(), m_matches.cend(),
                               [this](const ByteRange &m) { return m.start >= m_anchor; });
        select(it != m_matches.cend() ? *it : m_matches.first());
    }
    m_selectWhenCounted = false;
    showCount();
    // The lines in view first, then the rest from the start, a slice at a time; the old marks go
    // as the new ones come, so neither holds the window for the whole text.
    const long firstLine = m_editor->SendScintilla(
        QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
        static_cast<unsigned long>(m_editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)));
    const long lastLine = firstLine + m_editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN) + 1;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long from = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    long to = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine));
    if (to < from)
        to = length;
    if (length < WorkerBytes) {
        // A small text is marked at once, as it was searched.
        qsizetype first = 0;
        markSpan(0, length, first);
        m_marking.stop();
        return;
    }
    qsizetype next = std::lower_bound(m_matches.cbegin(), m_matches.cend(), qsizetype(from),
                                      [](const ByteRange &m, qsizetype p) { return m.start < p; }) -
                     m_matches.cbegin();
    m_shownFrom = from;
    m_shownTo = markSpan(from, to, next);
    m_shownNext = next;
    m_markAt = 0;
    m_markNext = 0;
    markSlice();
}

qsizetype FindBar::markSpan(qsizetype from, qsizetype to, qsizetype &next)
{
    qsizetype last = next;
    while (last < m_matches.size() && m_matches.at(last).start < to)
        ++last;
    // A match that runs past the span is marked whole; the span grows to its end.
    if (last > next)
        to = std::max(to, m_matches.at(last - 1).end());
    // Each mark would be told to every listener of the editor's changes: nobody listens for marks.
    const long events = m_editor->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                            static_cast<unsigned long>(events & ~long(QsciScintillaBase::SC_MOD_CHANGEINDICATOR)));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, MarkIndicator);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), long(to - from));
    for (qsizetype i = next; i < last; ++i)
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(m_matches.at(i).start),
                                long(m_matches.at(i).length));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(events));
    next = last;
    return to;
}

void FindBar::markSlice()
{
    // Bytes of the text marked in one go: a hundred matches or so at most.
    constexpr qsizetype kSpan = 2 * 1024;
    QElapsedTimer slice;
    slice.start();
    const qsizetype length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    while (m_markAt < length && !slice.hasExpired(SliceMs)) {
        if (m_markAt >= m_shownFrom && m_markAt < m_shownTo) {
            m_markAt = m_shownTo;
            m_markNext = std::max(m_markNext, m_shownNext);
            continue;
        }
        qsizetype to = std::min(m_markAt + kSpan, length);
        if (m_markAt < m_shownFrom)
            to = std::min(to, m_shownFrom);
        m_markAt = markSpan(m_markAt, to, m_markNext);
    }
    if (m_markAt < length)
        m_marking.start();
    else
        m_marking.stop();
}

void FindBar::refreshIfPending()
{
    if (m_pending.isActive())
        refresh();
    waitForCount();
}

QList<ByteRange> FindBar::matches()
{
    refreshIfPending();
    return m_matches;
}

void FindBar::showCount()
{
    QString text;
    if (!m_search.error().isEmpty()) {
        text = EditorTexts::BadExpression.arg(m_search.error());
    } else if (m_search.isEmpty()) {
        text.clear();
    } else if (m_matches.isEmpty()) {
        text = EditorTexts::NoMatches;
    } else {
        const qsizetype at = m_matches.indexOf(selection());
        text = at >= 0 ? EditorTexts::MatchOfTotal.arg(at + 1).arg(m_matches.size())
                       : EditorTexts::MatchTotal.arg(m_matches.size());
    }
    MatchCount->setText(text);
    MatchCount->setStyleSheet(m_search.error().isEmpty() ? QString() : QStringLiteral("color: #c00000;"));
}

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
    m_editor->ensureLineVisible(line);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(match.start),
                            long(match.end()));
}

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
    return !m_matches.isEmpty();
}

void FindBar::findNext()
{
    if (!readyToStep())
        return;
    const qsizetype from = selection().end();
    auto it = std::find_if(m_matches.cbegin(), m_matches.cend(), [from](const ByteRange &m) { return m.start >= from; });
    select(it != m_matches.cend() ? *it : m_matches.first());
    showCount();
}

void FindBar::findPrevious()
{
    if (!readyToStep())
        return;
    const qsizetype before = selection().start;
    auto it = std::find_if(m_matches.crbegin(), m_matches.crend(),
                           [before](const ByteRange &m) { return m.end() <= before && m.start < before; });
    select(it != m_matches.crend() ? *it : m_matches.last());
    showCount();
}

void FindBar::replaceOne()
{
    refreshIfPending();
    const ByteRange selected = selection();
    if (!m_matches.contains(selected)) {
        findNext();
        return;
    }
    QList<QByteArray> replacements;
    if (!replacementBytes(replacements))
        return;
    const QByteArray &bytes = replacements[m_matches.indexOf(selected)];
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(selected.start),
                            long(selected.end()));
    m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                            bytes.constData());
    m_editor->noteReplaced();
    const qsizetype after = selected.start + bytes.size();
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(after), long(after));
    refresh();
    findNext();
}

void FindBar::replaceAll()
{
    refreshIfPending();
    if (m_matches.isEmpty())
        return;
    QList<QByteArray> replacements;
    if (!replacementBytes(replacements))
        return;
    const qsizetype replaced = m_matches.size();
    CodeEditor::ChangeBatch batch(*m_editor);
    m_editor->beginUndoAction();
    // From the end, so the positions of the matches still to do stay as found.
    for (qsizetype i = replaced - 1; i >= 0; --i) {
        const ByteRange &match = m_matches.at(i);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(match.start),
                                long(match.end()));
        m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(replacements[i].size()),
                                replacements[i].constData());
    }
    m_editor->endUndoAction();
    m_editor->noteReplaced();
    refresh();
    waitForCount();
    MatchCount->setText(EditorTexts::ReplacedCount.arg(replaced));
}

bool FindBar::replacementBytes(QList<QByteArray> &replacements)
{
    // The editor holds UTF-8 whatever the file's encoding; the save converts.
    const QByteArray fileBytes = m_editor->textBytes();
    const bool expression = m_search.options().regularExpression;
    const ReplaceTemplate replacement(ReplaceText->text(), expression, m_search.expression().captureCount());
    if (!replacement.error().isEmpty()) {
        MatchCount->setText(EditorTexts::BadExpression.arg(replacement.error()));
        MatchCount->setStyleSheet(QStringLiteral("color: #c00000;"));
        return false;
    }
    if (!expression) {
        replacements = QList<QByteArray>(m_matches.size(), ReplaceText->text().toUtf8());
        return true;
    }
    // The same walk as the one that found m_matches, so the groups line up with them.
    QRegularExpressionMatchIterator it = m_search.expression().globalMatch(ShownText(fileBytes, TextEncoding::Utf8).text());
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() > 0)
            replacements.append(replacement.expand(match).toUtf8());
    }
    return replacements.size() == m_matches.size();
}
