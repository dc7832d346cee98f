#include "editor/matchcounter.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QtConcurrent>

#include <algorithm>

namespace {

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

} // namespace

MatchCounter::MatchCounter(MatchMarks *marks, QObject *parent)
    : QObject(parent), m_marks(marks)
{
    connect(&m_count, &QFutureWatcherBase::finished, this, &MatchCounter::countFinished);
    m_marking.setInterval(0);
    connect(&m_marking, &QTimer::timeout, this, &MatchCounter::markSlice);
}

void MatchCounter::count(const TextSearch &search, const QByteArray &text)
{
    m_marking.stop();
    m_search = search;
    // An older count is given up: its matches belong to another search or text.
    m_count.cancel();
    m_counting = false;
    m_text = text;
    if (m_text.size() < WorkerBytes) {
        m_matches = m_search.findAll(m_text);
        emit counted();
        return;
    }
    m_counting = true;
    m_count.setFuture(QtConcurrent::run(countMatches, m_text, m_search));
}

void MatchCounter::stop()
{
    m_count.cancel();
    m_counting = false;
    m_marking.stop();
    m_text = QByteArray();
}

bool MatchCounter::isBusy() const
{
    return m_counting || m_marking.isActive();
}

void MatchCounter::countFinished()
{
    QFuture<QList<ByteRange>> future = m_count.future();
    if (!m_counting || future.isCanceled() || future.resultCount() == 0)
        return;
    m_counting = false;
    // Taken out of the future, not shared with it: marking would copy a shared list whole.
    m_matches = future.takeResult();
    emit counted();
}

void MatchCounter::waitForCount()
{
    if (!m_counting)
        return;
    m_count.waitForFinished();
    countFinished();
}

void MatchCounter::mark(qsizetype shownFrom, qsizetype shownTo)
{
    const qsizetype length = m_marks->markedLength();
    if (length < WorkerBytes) {
        // A small text is marked at once, as it was searched.
        qsizetype first = 0;
        markSpan(0, length, first);
        m_marking.stop();
        return;
    }
    // The old marks go as the new ones come, so neither holds the window for the whole text.
    qsizetype next = std::lower_bound(m_matches.cbegin(), m_matches.cend(), shownFrom,
                                      [](const ByteRange &m, qsizetype p) { return m.start < p; }) -
                     m_matches.cbegin();
    m_shownFrom = shownFrom;
    m_shownTo = markSpan(shownFrom, shownTo, next);
    m_shownNext = next;
    m_markAt = 0;
    m_markNext = 0;
    markSlice();
}

qsizetype MatchCounter::markSpan(qsizetype from, qsizetype to, qsizetype &next)
{
    qsizetype last = next;
    while (last < m_matches.size() && m_matches.at(last).start < to)
        ++last;
    // A match that runs past the span is marked whole; the span grows to its end.
    if (last > next)
        to = std::max(to, m_matches.at(last - 1).end());
    m_marks->markSpan(from, to, m_matches.constData() + next, m_matches.constData() + last);
    next = last;
    return to;
}

void MatchCounter::markSlice()
{
    // Bytes of the text marked in one go: a hundred matches or so at most.
    constexpr qsizetype kSpan = 2 * 1024;
    QElapsedTimer slice;
    slice.start();
    const qsizetype length = m_marks->markedLength();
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
