/*
 * Compares two texts line by line and groups the differences into hunks. diffLines splits both
 * texts, sets aside the equal lines at the start and end, and turns the remaining lines into
 * integer ids so that shortestEdit compares numbers instead of byte arrays. The kinds that search
 * returns run from the end backwards, so diffLines reverses them before pairing them with text
 * again. diffHunks works on the finished list only and counts line numbers as it goes.
 */
#include "wizard/linediff.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Beyond this many removed and added lines the middle of the texts is shown as
// removed whole and added whole: the search's memory grows with the square of it.
constexpr int kMaxEdits = 2000;

using Ids = std::vector<int>;

// Myers' search over line ids; appends the lines from the end backwards.
bool shortestEdit(const Ids &a, const Ids &b, std::vector<DiffLine::Kind> &kinds)
{
    const int n = int(a.size()), m = int(b.size());
    // Every line one text has more than the other is an edit: no search can stay within the bound.
    if (std::abs(n - m) > kMaxEdits)
        return false;
    // Removing all of a and adding all of b takes n + m edits, so no search needs more steps than
    // that.
    const int most = std::min(n + m, kMaxEdits);
    // Holds the furthest x for diagonals k = x - y from -most to most, plus one spare slot at each
    // end. The zero in slot k = 1 is what step 0 starts from.
    std::vector<int> v(size_t(2 * most + 3), 0);
    const int offset = most + 1;
    // The furthest x on each diagonal after every step, for the diagonals that step can reach.
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        // After d edits only diagonals with the parity of d can be reached, so a step overwrites
        // none of the neighbours it reads from step d - 1.
        for (int k = -d; k <= d; k += 2) {
            // Coming from k + 1 keeps x and adds a line of b; coming from k - 1 advances x and
            // removes a line of a. The neighbour that is further along wins, and a tie goes to the
            // removal.
            int x = k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)])
                ? v[size_t(offset + k + 1)]
                : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            // Equal lines cost no edit, so they are followed as far as they go.
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m)
                found = d;
        }
        // Keeps 2d + 1 entries, with diagonal k at index k + d. At the full 2000 steps that adds
        // up to 2001 * 2001, about 4 million ints.
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    }
    if (found < 0)
        return false;

    int x = n, y = m;
    // Walks back from (n, m), repeating the forward choice at each step. With a = {0, 1} and b =
    // {1}, found is 1: the step yields Same for id 1, then Removed for id 0, which reads Removed,
    // Same once reversed.
    for (int d = found; d > 0; --d) {
        const std::vector<int> &before = trace[size_t(d - 1)];
        auto at = [&](int k) { return before[size_t(k + d - 1)]; };
        const int k = x - y;
        const int previousK = k == -d || (k != d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1;
        const int previousX = at(previousK);
        const int previousY = previousX - previousK;
        for (; x > previousX && y > previousY; --x, --y)
            kinds.push_back(DiffLine::Kind::Same);
        kinds.push_back(x == previousX ? DiffLine::Kind::Added : DiffLine::Kind::Removed);
        x = previousX;
        y = previousY;
    }
    // What remains is the run of equal lines from step 0, where x equals y.
    for (; x > 0; --x)
        kinds.push_back(DiffLine::Kind::Same);
    return true;
}

} // namespace

QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // "a\nb" gives "a\n" and "b". An empty text gives no lines, and a final line end starts no
    // further one, so joining the list restores the text exactly.
    while (start < text.size()) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype stop = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, stop - start));
        start = stop;
    }
    return lines;
}

QList<DiffLine> diffLines(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> old = splitLines(before), now = splitLines(after);
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    qsizetype tail = 0;
    // Limited to what head left over, so no line counts twice: for "x\n" against "x\nx\n" head is
    // 1 and tail stays 0.
    while (tail < old.size() - head && tail < now.size() - head
           && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;

    // Shared by both texts, so equal lines get the same id whichever text they come from.
    QHash<QByteArray, int> idOf;
    auto ids = [&](const QList<QByteArray> &lines) {
        Ids result;
        for (qsizetype i = head; i < lines.size() - tail; ++i) {
            auto found = idOf.constFind(lines[i]);
            if (found == idOf.constEnd())
                found = idOf.insert(lines[i], int(idOf.size()));
            result.push_back(found.value());
        }
        return result;
    };
    const Ids a = ids(old), b = ids(now);

    std::vector<DiffLine::Kind> kinds;
    if (!shortestEdit(a, b, kinds)) {
        kinds.clear();
        // Added goes in first because the reversal below puts the removals in front.
        kinds.insert(kinds.end(), b.size(), DiffLine::Kind::Added);
        kinds.insert(kinds.end(), a.size(), DiffLine::Kind::Removed);
    }
    std::reverse(kinds.begin(), kinds.end());

    QList<DiffLine> lines;
    lines.reserve(head + qsizetype(kinds.size()) + tail);
    for (qsizetype i = 0; i < head; ++i)
        lines.append({DiffLine::Kind::Same, old[i]});
    qsizetype x = head, y = head;
    for (const DiffLine::Kind kind : kinds) {
        switch (kind) {
        case DiffLine::Kind::Same:
            lines.append({kind, old[x++]});
            ++y;
            break;
        case DiffLine::Kind::Removed:
            lines.append({kind, old[x++]});
            break;
        case DiffLine::Kind::Added:
            lines.append({kind, now[y++]});
            break;
        }
    }
    for (qsizetype i = old.size() - tail; i < old.size(); ++i)
        lines.append({DiffLine::Kind::Same, old[i]});
    return lines;
}

QList<DiffHunk> diffHunks(const QByteArray &before, const QByteArray &after, int context)
{
    const QList<DiffLine> lines = diffLines(before, after);
    QList<DiffHunk> hunks;
    const qsizetype n = lines.size();
    qsizetype i = 0;
    int oldLine = 1, newLine = 1; // of lines[i]
    while (i < n) {
        if (lines[i].kind == DiffLine::Kind::Same) {
            ++oldLine;
            ++newLine;
            ++i;
            continue;
        }
        // Before the first change this stops at the start of the texts. After a hunk, more than
        // context unchanged lines are left over, so the lead never reaches back into it.
        const qsizetype lead = std::min<qsizetype>(context, std::min<qsizetype>(oldLine - 1, newLine - 1));
        DiffHunk hunk;
        hunk.beforeStart = int(oldLine - lead);
        hunk.afterStart = int(newLine - lead);
        qsizetype at = i - lead;
        // Up to the last change that lies no more than 2 * context unchanged lines after another.
        qsizetype last = i;
        // With context 3, changes with 6 unchanged lines between them are 7 apart and share a
        // hunk; with 7 between them they are 8 apart and split.
        for (qsizetype j = i; j < n && j - last <= 2 * context + 1; ++j) {
            if (lines[j].kind != DiffLine::Kind::Same)
                last = j;
        }
        const qsizetype end = std::min(n, last + 1 + context);
        for (; at < end; ++at) {
            const DiffLine &line = lines[at];
            hunk.lines.append(line);
            hunk.beforeCount += line.kind != DiffLine::Kind::Added;
            hunk.afterCount += line.kind != DiffLine::Kind::Removed;
        }
        // Starts at i, not at the lead, whose lines oldLine and newLine have already counted.
        for (qsizetype j = i; j < end; ++j) {
            oldLine += lines[j].kind != DiffLine::Kind::Added;
            newLine += lines[j].kind != DiffLine::Kind::Removed;
        }
        i = end;
        hunks.append(hunk);
    }
    return hunks;
}
