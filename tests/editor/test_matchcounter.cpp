/*
 * Tests MatchCounter with a recorder in place of the real component whose matches are marked. A
 * test hands count() a search and a text, waits for the answer, then may call mark() and check
 * which spans and matches reached the recorder. A large text is counted on a worker and marked in
 * slices, so a test must let the event loop run, through settle(), before it compares the result.
 * A small text takes the same path but is counted before count() returns. Other cases start one
 * search over another, or stop one, and check that a given-up count reports nothing.
 */
#include "editor/matchcounter.h"
#include "search/textsearch.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>

using Ranges = QList<ByteRange>;
Q_DECLARE_METATYPE(Ranges)

namespace QTest {
// A failed QCOMPARE prints ranges through this: {0, 7} and {8, 7} come out as "0+7 8+7 ". Qt Test
// frees the result with delete[], hence the copy made by qstrdup.
template <> char *toString(const Ranges &ranges)
{
    QByteArray text;
    for (const ByteRange &r : ranges)
        text += QByteArray::number(r.start) + '+' + QByteArray::number(r.length) + ' ';
    return qstrdup(text.constData());
}
} // namespace QTest

namespace {

// What the counter marks, span by span, in a text of the given length.
struct RecordedMarks : MatchMarks
{
    qsizetype length = 0;
    QList<QPair<qsizetype, qsizetype>> spans;
    Ranges marked;
    bool outside = false;
    // A component slow to mark, so marking takes more than one slice.
    unsigned long spanDelayUs = 0;

    qsizetype markedLength() override { return length; }
    // The matches run from first up to, but not including, last. Equal pointers mean a span
    // without matches, which is still recorded because it counts towards the cover.
    void markSpan(qsizetype from, qsizetype to, const ByteRange *first, const ByteRange *last) override
    {
        QThread::usleep(spanDelayUs);
        spans.append({from, to});
        for (const ByteRange *m = first; m != last; ++m) {
            // A match may end exactly at the span's end. One that crosses either edge sets the
            // flag for good, so a test needs to look at it only once.
            outside = outside || m->start < from || m->end() > to;
            marked.append(*m);
        }
    }

    // Whether the spans, each cleared before it is marked, cover the whole text.
    bool coverAll() const
    {
        auto sorted = spans;
        std::sort(sorted.begin(), sorted.end());
        qsizetype reached = 0;
        // In sorted order, a span that starts beyond the bytes reached so far leaves a gap: with
        // length 10, {0, 4} and {6, 10} fail because 6 > 4. Overlaps are allowed, and max keeps a
        // short span inside a longer one from moving the end back.
        for (const auto &span : sorted) {
            if (span.first > reached)
                return false;
            reached = std::max(reached, span.second);
        }
        return reached >= length;
    }
};

// Lines that match nothing, so the text is counted on a worker and marked in slices.
QByteArray filler()
{
    QByteArray text;
    while (text.size() < MatchCounter::WorkerBytes)
        text += "x = 0 -- nic\r\n";
    return text;
}

// Waits for every count started, even a given-up one, and lets each tell it finished.
void settle(MatchCounter &counter)
{
    // The order matters: when the pool is idle, answers may still wait in the event queue, so
    // events are processed next. QTRY_VERIFY then keeps the loop running while slices are left to
    // mark.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QTRY_VERIFY(!counter.isBusy());
}

} // namespace

class TestMatchCounter : public QObject
{
    Q_OBJECT

private slots:
    void countsAndMarksTheMatches_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("expression");
        QTest::addColumn<Ranges>("expected");
        // "Żółw żółw ŻÓŁW": each word takes 7 bytes, one of them ASCII.
        for (bool large : {false, true}) {
            const QByteArray size = large ? "large, " : "small, ";
            QTest::newRow(size + "any case") << large << "żółw" << false << false << Ranges{{0, 7}, {8, 7}, {16, 7}};
            QTest::newRow(size + "upper case typed") << large << "ŻÓŁW" << false << false << Ranges{{0, 7}, {8, 7}, {16, 7}};
            QTest::newRow(size + "matching case") << large << "żółw" << true << false << Ranges{{8, 7}};
            QTest::newRow(size + "inside a word") << large << "ół" << false << false << Ranges{{2, 4}, {10, 4}, {18, 4}};
            QTest::newRow(size + "expression") << large << "Ż\\w+" << false << true << Ranges{{0, 7}, {8, 7}, {16, 7}};
            QTest::newRow(size + "empty pattern") << large << "" << false << false << Ranges{};
            // The group is never closed, so the expression is invalid. It must still end like any
            // other count, with one counted signal and no matches.
            QTest::newRow(size + "bad expression") << large << "(ż" << false << true << Ranges{};
            QTest::newRow(size + "no match") << large << "żółwie" << false << false << Ranges{};
        }
    }

    void countsAndMarksTheMatches()
    {
        QFETCH(bool, large);
        QFETCH(QString, pattern);
        QFETCH(bool, matchCase);
        QFETCH(bool, expression);
        QFETCH(Ranges, expected);
        const QByteArray prefix = large ? filler() : QByteArray();
        const QByteArray text = prefix + QByteArray("Żółw żółw ŻÓŁW\r\n") + (large ? prefix : QByteArray());
        // In the large case the words stand between two fillers, so each expected start moves by
        // the length of the first. In the small case the prefix is empty and nothing moves.
        for (ByteRange &m : expected)
            m.start += prefix.size();

        RecordedMarks marks;
        marks.length = text.size();
        MatchCounter counter(&marks);
        QSignalSpy counted(&counter, &MatchCounter::counted);
        counter.count(TextSearch(pattern, {matchCase, false, expression}), text);
        // A large text must still be counting here, even for an empty or bad pattern.
        QCOMPARE(counter.isCounting(), large);
        counter.waitForCount();
        QCOMPARE(counted.count(), 1);
        QCOMPARE(counter.matches(), expected);

        counter.mark(0, 0);
        settle(counter);
        // Slices need not arrive in text order, so the marks are sorted before they are compared.
        std::sort(marks.marked.begin(), marks.marked.end(),
                  [](const ByteRange &a, const ByteRange &b) { return a.start < b.start; });
        QCOMPARE(marks.marked, expected);
        QVERIFY(!marks.outside);
        QVERIFY(marks.coverAll());
    }

    // Only the newest search is answered, whether the older one was still counting or not.
    void aChangedPatternGivesOnlyTheNewestAnswer_data()
    {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<bool>("smallLast");
        QTest::addColumn<int>("expected");
        QTest::newRow("two counts") << QStringList{"alfa", "beta"} << false << 2;
        // Both "alf" and "alfa" match four times, so the number alone cannot tell them apart here;
        // the check of search().text() does.
        QTest::newRow("three counts") << QStringList{"beta", "alf", "alfa"} << false << 4;
        QTest::newRow("to empty") << QStringList{"alfa", ""} << false << 0;
        QTest::newRow("from empty") << QStringList{"", "beta"} << false << 2;
        QTest::newRow("then a small text") << QStringList{"alfa", "beta"} << true << 1;
    }

    void aChangedPatternGivesOnlyTheNewestAnswer()
    {
        QFETCH(QStringList, patterns);
        QFETCH(bool, smallLast);
        QFETCH(int, expected);
        const QByteArray large = filler() + "alfa beta alfa\r\n" + filler() + "alfa beta alfa\r\n";
        RecordedMarks marks;
        MatchCounter counter(&marks);
        // Made before the first count, so an answer to any of the replaced searches would raise
        // the number above one.
        QSignalSpy counted(&counter, &MatchCounter::counted);
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            const bool last = i == patterns.size() - 1;
            counter.count(TextSearch(patterns[i], {}), last && smallLast ? QByteArray("beta\r\n") : large);
        }
        settle(counter);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(counter.matches().size(), expected);
        QCOMPARE(counter.search().text(), patterns.last());
    }

    // In a large text the bytes in view are marked first and not again; the rest follows later.
    void marksTheShownBytesFirst()
    {
        QByteArray text;
        while (text.size() < 2 * MatchCounter::WorkerBytes)
            text += "alfa = 1\r\n";
        RecordedMarks marks;
        marks.length = text.size();
        marks.spanDelayUs = 100;
        MatchCounter counter(&marks);
        counter.count(TextSearch("alfa", {}), text);
        counter.waitForCount();
        const qsizetype total = counter.matches().size();
        // Each line is 10 bytes long and holds one match.
        QCOMPARE(total, text.size() / 10);

        // Both ends are multiples of 10, so the range begins on a match and holds 40 whole ones.
        // The text has to be longer than 300400 bytes for this.
        const qsizetype shownFrom = 300000, shownTo = 300400;
        counter.mark(shownFrom, shownTo);
        // Nothing has waited for events since mark(), so the shown span must be marked within that
        // call, with the rest still to come.
        QVERIFY(!marks.spans.isEmpty());
        QCOMPARE(marks.spans.first(), (qMakePair(shownFrom, shownTo)));
        QCOMPARE(marks.marked.first().start, shownFrom);
        QVERIFY(counter.isBusy());
        settle(counter);
        std::sort(marks.marked.begin(), marks.marked.end(),
                  [](const ByteRange &a, const ByteRange &b) { return a.start < b.start; });
        // Equal lists mean that each match was marked exactly once, those in view included.
        QCOMPARE(marks.marked, counter.matches());
        QVERIFY(!marks.outside);
        QVERIFY(marks.coverAll());

        // A new count stops the marking of the old one; stop gives up a count.
        counter.mark(0, 0);
        QVERIFY(counter.isBusy());
        const qsizetype laid = marks.spans.size();
        counter.count(TextSearch("beta", {}), text);
        counter.waitForCount();
        QVERIFY(!counter.isBusy());
        // Made after the "beta" count is over, so it can record only the count that stop() gives
        // up.
        QSignalSpy counted(&counter, &MatchCounter::counted);
        counter.count(TextSearch("alfa", {}), text);
        counter.stop();
        settle(counter);
        // settle() let the event loop run, so a slice left from the stopped marking would have
        // added a span by now.
        QCOMPARE(marks.spans.size(), laid);
        QCOMPARE(counted.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMatchCounter)
#include "test_matchcounter.moc"
