#include "search/campaignsearch.h"

#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/textfile.h"

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Characters kept on each side of a match when its line is long.
constexpr qsizetype kContext = 80;

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

QList<CampaignFile> campaignSearchFiles(const QString &campaignDir, const QStringList &missions)
{
    const QString briefingRoom = campaignDir + GamePaths::BriefingRoom;
    QList<CampaignFile> files;
    for (const QString &mission : missions)
        files.append({mission, briefingRoom + mission + QLatin1Char('/') + GamePaths::MissionFile});
    files.append({QString(), briefingRoom + GamePaths::MissionsFile});
    return files;
}

namespace {

// Plain text is searched a window of lines at a time, so a stop is seen inside a huge file and
// only one window is ever held as text. A plain match never spans a line end; an expression
// may, so it gets the whole file at once.
constexpr qsizetype kWindowBytes = 1024 * 1024;
// How many matches pass between two looks at whether the search was stopped.
constexpr int kMatchesPerLook = 256;

bool isLineEndByte(char c)
{
    return c == '\n' || c == '\r';
}

// Where the window that starts at from ends: after the first line end past the window's size
// (a CR LF whole), or at the end of the bytes.
qsizetype windowEnd(const QByteArray &bytes, qsizetype from, bool wholeFile)
{
    const qsizetype size = bytes.size();
    if (wholeFile || size - from <= kWindowBytes)
        return size;
    const char *const data = bytes.constData();
    qsizetype at = from + kWindowBytes;
    while (at < size && !isLineEndByte(data[at]))
        ++at;
    if (at < size && data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
        ++at;
    return std::min(size, at + 1);
}

} // namespace

QList<SearchHit> searchCampaignFile(const CampaignFile &file, const TextSearch &search,
                                    const std::function<bool()> &stopped, qsizetype maxHits, qsizetype *unlisted)
{
    // A missing script is no fault: the mission has none yet. Anything else at its
    // place that cannot be read (a folder too) is listed with the reason.
    if (!QFileInfo::exists(file.path))
        return {};
    QByteArray bytes;
    try {
        bytes = readFileBytes(file.path);
    } catch (const FileError &error) {
        SearchHit hit;
        hit.mission = file.mission;
        hit.path = file.path;
        hit.error = error.reason();
        return {hit};
    }
    const TextEncoding encoding = decideEncoding(bytes);
    QList<SearchHit> hits;
    bool stop = false;
    int sinceLook = 0;
    // Lines end at CR LF, CR or LF, as in the editor; the matches come in order.
    int line = 0;
    for (qsizetype from = 0; from < bytes.size() && !stop;) {
        if (stopped && stopped())
            break;
        const qsizetype to = windowEnd(bytes, from, search.options().regularExpression);
        const ShownText shown(QByteArray::fromRawData(bytes.constData() + from, to - from), encoding);
        const QString &text = shown.text();
        qsizetype lineStart = 0;
        qsizetype counted = 0; // line ends before this have been counted
        qsizetype lineEnd = -1; // of the line at lineStart, once a match on it has looked for it
        search.forEachMatch(text, [&](qsizetype start, qsizetype length) {
            if (hits.size() >= maxHits) {
                stop = !unlisted;
                if (stop)
                    return false;
                // Past the list: counted only, with no line, offset or text made for it.
                ++*unlisted;
                if (++sinceLook == kMatchesPerLook) {
                    sinceLook = 0;
                    stop = stopped && stopped();
                }
                return !stop;
            }
            for (; counted < start; ++counted) {
                if (!isLineEnd(text[counted]))
                    continue;
                if (text[counted] == QLatin1Char('\r') && counted + 1 < text.size() && text[counted + 1] == QLatin1Char('\n'))
                    ++counted;
                ++line;
                lineStart = counted + 1;
                lineEnd = -1;
            }
            // Each line's end is looked for once, from its first match: linear in a long line.
            if (lineEnd < 0) {
                lineEnd = start;
                while (lineEnd < text.size() && !isLineEnd(text[lineEnd]))
                    ++lineEnd;
            }
            SearchHit &hit = hits.emplace_back();
            hit.mission = file.mission;
            hit.path = file.path;
            hit.line = line;
            const qsizetype first = shown.byteOffset(start);
            hit.match = {from + first, shown.byteOffset(start + length) - first};
            const qsizetype shownLength = std::min(length, lineEnd - start);
            const qsizetype left = std::max(lineStart, start - kContext);
            const qsizetype right = std::min(lineEnd, start + shownLength + kContext);
            hit.lineText = text.mid(left, right - left);
            hit.matchStart = start - left;
            hit.matchLength = shownLength;
            if (hits.size() >= maxHits && !unlisted)
                stop = true;
            else if (++sinceLook == kMatchesPerLook) {
                sinceLook = 0;
                stop = stopped && stopped();
            }
            return !stop;
        });
        // The window ended with a line end: its last line is counted here, while lines are still wanted.
        for (; counted < text.size() && hits.size() < maxHits; ++counted) {
            if (isLineEnd(text[counted])
                && !(text[counted] == QLatin1Char('\r') && counted + 1 < text.size() && text[counted + 1] == QLatin1Char('\n')))
                ++line;
        }
        from = to;
    }
    return hits;
}

QFuture<FileHits> startCampaignSearch(const QList<CampaignFile> &files, const TextSearch &search, qsizetype listed)
{
    return QtConcurrent::run([files, text = search.text(), options = search.options(), listed](
                                 QPromise<FileHits> &promise) {
        promise.setProgressRange(0, int(files.size()));
        // The files of a batch are searched side by side, each listing at most what the list
        // still lacked when the batch began; in file order, what a file lists past the list's end
        // is then counted only. The first batch is the first file alone, searched here, so its
        // hits are listed at once; the others are a few files per processor, so a stop is seen soon.
        const qsizetype batch = std::max(1, QThreadPool::globalInstance()->maxThreadCount()) * 4;
        qsizetype found = 0;
        for (qsizetype begin = 0, size = 1; begin < files.size(); begin += size, size = batch) {
            if (promise.isCanceled())
                return;
            const qsizetype wanted = listed - found;
            const auto searchOne = [&](const CampaignFile &file) {
                // Compiled for each file: no expression is shared between threads.
                const TextSearch fileSearch(text, options);
                FileHits result;
                result.hits = searchCampaignFile(
                    file, fileSearch, [&promise] { return promise.isCanceled(); }, wanted, &result.unlisted);
                return result;
            };
            const QList<FileHits> results = size == 1 ? QList<FileHits>{searchOne(files[begin])}
                                                      : QtConcurrent::blockingMapped(files.mid(begin, size), searchOne);
            if (promise.isCanceled())
                return;
            for (qsizetype i = 0; i < results.size(); ++i) {
                FileHits result = results[i];
                const qsizetype room = std::max<qsizetype>(0, listed - found);
                // A file not read is its one hit, listed wherever it comes: it is no match to count.
                const bool unread = !result.hits.isEmpty() && result.hits.first().isError();
                if (!unread && result.hits.size() > room) {
                    result.unlisted += result.hits.size() - room;
                    result.hits.resize(room);
                }
                found += result.hits.size();
                promise.addResult(std::move(result), int(begin + i));
            }
            promise.setProgressValue(int(std::min(files.size(), begin + size)));
        }
    });
}
