#pragma once

#include "search/textsearch.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QTimer>

// Where the marks of the matches go: the editor component, or a record of them.
class MatchMarks
{
public:
    virtual ~MatchMarks() = default;
    // The length of the text being marked, as it stands now.
    virtual qsizetype markedLength() = 0;
    // Clears the marks of the bytes from..to and marks the matches first..last, which lie there.
    virtual void markSpan(qsizetype from, qsizetype to, const ByteRange *first, const ByteRange *last) = 0;
};

// Counts the matches of a search in a copy of a text and lays their marks. A large text is
// counted on a worker and a newer search abandons an older one; its marks are laid on the bytes
// in view first, then on the rest a slice at a time, so no key waits for the whole text.
class MatchCounter : public QObject
{
    Q_OBJECT

public:
    // Texts from this size on are searched on a worker and marked in slices.
    static constexpr qsizetype WorkerBytes = 256 * 1024;
    // The longest a slice of marking holds the window: well within a frame, as one mark may take
    // more when the component grows its store of marks (a 5 MB text's took about 10 ms here).
    static constexpr int SliceMs = 2;

    explicit MatchCounter(MatchMarks *marks, QObject *parent = nullptr);

    // Counts search in text, giving up any older count and marking; counted() follows, at once
    // for a small text.
    void count(const TextSearch &search, const QByteArray &text);
    // Gives up the count and the marking, and lets go of the copy of the text.
    void stop();
    // Waits for a count under way, so the matches are those of the latest search.
    void waitForCount();
    // Lays the marks of the matches, the bytes shownFrom..shownTo first.
    void mark(qsizetype shownFrom, qsizetype shownTo);

    bool isCounting() const { return m_counting; }
    // True while matches are counted or marked.
    bool isBusy() const;
    const TextSearch &search() const { return m_search; }
    // The matches of the latest count.
    const QList<ByteRange> &matches() const { return m_matches; }

signals:
    // The matches of the latest search are counted.
    void counted();

private:
    void countFinished();
    void markSlice();
    // Marks the matches from index next that start in from..to, leaving next after them; the end
    // of what it covered.
    qsizetype markSpan(qsizetype from, qsizetype to, qsizetype &next);

    MatchMarks *m_marks;
    TextSearch m_search;
    QList<ByteRange> m_matches;
    // The copy of the text searched.
    QByteArray m_text;
    QFutureWatcher<QList<ByteRange>> m_count;
    bool m_counting = false;
    // Marking walks the text from m_markAt (the matches from m_markNext) past the bytes in
    // view, m_shownFrom to m_shownTo, which were marked first.
    QTimer m_marking;
    qsizetype m_markAt = 0;
    qsizetype m_markNext = 0;
    qsizetype m_shownFrom = 0;
    qsizetype m_shownTo = 0;
    qsizetype m_shownNext = 0;
};
