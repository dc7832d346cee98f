/*
 * Tests the line diff in two ways: fixed rows compare it with a printed form, and larger inputs
 * are checked by properties that hold for any correct diff. For those, each side is rebuilt from
 * the diff and the number of edits is held against a separate, simple calculation. The hunk tests
 * run on small texts with one line of context, so that the expected numbers can be counted by
 * hand.
 */
#include "wizard/linediff.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

// Dropping the Added lines leaves the text before the change, dropping the Removed ones the text
// after it. The lines carry their own line ends, so joining them must give the input back byte for
// byte.
QByteArray side(const QList<DiffLine> &lines, DiffLine::Kind dropped)
{
    QByteArray text;
    for (const DiffLine &line : lines) {
        if (line.kind != dropped)
            text += line.text;
    }
    return text;
}

// A changed line counts twice, once as removed and once as added.
int edits(const QList<DiffLine> &lines)
{
    int n = 0;
    for (const DiffLine &line : lines)
        n += line.kind != DiffLine::Kind::Same;
    return n;
}

// The fewest removed and added lines, by the longest common subsequence.
int fewestEdits(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    // common[i][j] is the length of the longest common subsequence of a from line i on and b from
    // line j on. The extra row and column stay 0 for the empty rest, and the loops run backwards
    // because a cell needs its neighbours at i + 1 and j + 1.
    std::vector<std::vector<int>> common(size_t(a.size() + 1), std::vector<int>(size_t(b.size() + 1), 0));
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            common[size_t(i)][size_t(j)] = a[i] == b[j]
                ? common[size_t(i + 1)][size_t(j + 1)] + 1
                : std::max(common[size_t(i + 1)][size_t(j)], common[size_t(i)][size_t(j + 1)]);
    }
    // Every line outside the common subsequence is one edit. Three lines against three with two in
    // common give 6 - 4 = 2.
    return int(a.size() + b.size()) - 2 * common[0][0];
}

// One mark, the text and a bar for each line, with the line ends spelled out so that a row can
// tell \r\n from \n.
QString shown(const QList<DiffLine> &lines)
{
    QString text;
    for (const DiffLine &line : lines)
        text += QString(line.kind == DiffLine::Kind::Same ? " " : line.kind == DiffLine::Kind::Removed ? "-" : "+")
            + QString::fromLatin1(line.text).replace("\r", "\\r").replace("\n", "\\n") + "|";
    return text;
}

} // namespace

class TestLineDiff : public QObject
{
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("diff");
        QTest::newRow("same") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n") << " a\\r\\n| b\\r\\n|";
        QTest::newRow("both empty") << QByteArray() << QByteArray() << "";
        QTest::newRow("from nothing") << QByteArray() << QByteArray("a\r\n") << "+a\\r\\n|";
        QTest::newRow("one line changed") << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nB\r\nc\r\n")
                                          << " a\\r\\n|-b\\r\\n|+B\\r\\n| c\\r\\n|";
        QTest::newRow("line ends count") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\r\n")
                                         << "-a\\r\\n|+a\\n| b\\r\\n|";
        // The line end is part of the line, so "end" and "end\r\n" are different lines.
        QTest::newRow("last line without its end") << QByteArray("a\r\nend") << QByteArray("a\r\nend\r\n")
                                                   << " a\\r\\n|-end|+end\\r\\n|";
        QTest::newRow("line removed") << QByteArray("a\nb\nc\n") << QByteArray("a\nc\n") << " a\\n|-b\\n| c\\n|";
        // Keeping x and y costs two edits and keeping z would cost four, so only one shortest diff
        // exists.
        QTest::newRow("lines moved") << QByteArray("x\ny\nz\n") << QByteArray("z\nx\ny\n") << "+z\\n| x\\n| y\\n|-z\\n|";
    }

    void cases()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, diff);
        QCOMPARE(shown(diffLines(before, after)), diff);
    }

    // Any two texts: each side comes back whole, with the fewest edits there are.
    void randomTexts()
    {
        // The fixed seed gives the same 500 pairs on every run.
        QRandomGenerator random(7);
        const QByteArray pool[] = {"a\r\n", "b\r\n", "c\r\n", "a\n", "\r\n", "end"};
        for (int round = 0; round < 500; ++round) {
            QByteArray texts[2];
            for (QByteArray &text : texts) {
                // Between 0 and 11 lines from only five different ones, so the texts share and
                // repeat many lines, and some are empty.
                for (int n = int(random.bounded(12)); n > 0; --n)
                    text += pool[random.bounded(5)];
                // "end" has no line end, so it may only come last: anywhere else it would run into
                // the next line.
                if (random.bounded(3) == 0)
                    text += pool[5];
            }
            const QList<DiffLine> lines = diffLines(texts[0], texts[1]);
            QCOMPARE(side(lines, DiffLine::Kind::Added), texts[0]);
            QCOMPARE(side(lines, DiffLine::Kind::Removed), texts[1]);
            QCOMPARE(edits(lines), fewestEdits(splitLines(texts[0]), splitLines(texts[1])));
        }
    }

    // Past the search's bound the middle is removed and added whole, and still exact.
    void manyChanges()
    {
        QByteArray before, after;
        for (int i = 0; i < 3000; ++i) {
            // No line of one text equals a line of the other ("0" against "0x"), so only the head
            // lines around them can be kept.
            before += QByteArray::number(i) + "\r\n";
            after += QByteArray::number(i) + "x\r\n";
        }
        const QByteArray common = "head\r\n";
        const QList<DiffLine> lines = diffLines(common + before + common, common + after + common);
        QCOMPARE(side(lines, DiffLine::Kind::Added), common + before + common);
        QCOMPARE(side(lines, DiffLine::Kind::Removed), common + after + common);
        QCOMPARE(lines[1].kind, DiffLine::Kind::Removed);
        // Index 0 is the head line, 1 to 3000 are the removed lines and 3001 is the first added
        // one. Removals and additions in turn would put a removed line here.
        QCOMPARE(lines[3001].kind, DiffLine::Kind::Added);
    }

    // Hunks as a unified diff shows them: changes with up to context lines around them, changes
    // that close together in one hunk, the numbers of their first lines and counts.
    void hunks_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("expected");
        QByteArray ten;
        for (int i = 1; i <= 10; ++i)
            ten += QByteArray::number(i) + "\n";
        QTest::newRow("same") << ten << ten << QStringList();
        QTest::newRow("first line") << ten << QByteArray(ten).replace("1\n2", "x\n2")
                                    << QStringList{"@@ -1,2 +1,2 @@ -1 +x  2"};
        QTest::newRow("middle") << ten << QByteArray(ten).replace("5\n", "five\n")
                                << QStringList{"@@ -4,3 +4,3 @@  4 -5 +five  6"};
        QTest::newRow("two close, one hunk") << ten << QByteArray(ten).replace("2\n", "b\n").replace("5\n", "e\n")
                                             << QStringList{"@@ -1,6 +1,6 @@  1 -2 +b  3  4 -5 +e  6"};
        QTest::newRow("two apart") << ten << QByteArray(ten).replace("1\n2", "a\n2").replace("9\n", "i\n")
                                   << QStringList{"@@ -1,2 +1,2 @@ -1 +a  2", "@@ -8,3 +8,3 @@  8 -9 +i  10"};
        // The old "b" has no line end and the new one has, so it is removed and added again beside
        // the new c: two lines before, three after.
        QTest::newRow("added at the end") << QByteArray("a\nb") << QByteArray("a\nb\nc\n")
                                          << QStringList{"@@ -1,2 +1,3 @@  a -b +b +c"};
    }

    void hunks()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, expected);
        QStringList shown;
        for (const DiffHunk &hunk : diffHunks(before, after, 1)) {
            QString text = QString("@@ -%1,%2 +%3,%4 @@").arg(hunk.beforeStart).arg(hunk.beforeCount).arg(hunk.afterStart).arg(hunk.afterCount);
            for (const DiffLine &line : hunk.lines) {
                const char mark = line.kind == DiffLine::Kind::Same ? ' ' : line.kind == DiffLine::Kind::Removed ? '-' : '+';
                // Trimming drops the line end, so "-b +b" can look like no change. A kept line
                // shows two spaces, the separator and its own mark.
                text += QString(" ") + mark + QString::fromUtf8(line.text).trimmed();
            }
            shown << text;
        }
        QCOMPARE(shown, expected);
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
QTEST_GUILESS_MAIN(TestLineDiff)
#include "test_linediff.moc"
