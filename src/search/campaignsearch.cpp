#include "search/campaignsearch.h"

#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/textfile.h"

#include <QFileInfo>
#include <QPromise>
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

QList<SearchHit> searchCampaignFile(const CampaignFile &file, const TextSearch &search)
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
    const ShownText shown(bytes, decideEncoding(bytes));
    const QString &text = shown.text();
    QList<SearchHit> hits;
    // Lines end at CR LF, CR or LF, as in the editor; the matches come in order.
    int line = 0;
    qsizetype lineStart = 0;
    qsizetype counted = 0; // line ends before this have been counted
    for (const auto &[start, length] : search.findAllInText(text)) {
        for (; counted < start; ++counted) {
            if (!isLineEnd(text[counted]))
                continue;
            if (text[counted] == QLatin1Char('\r') && counted + 1 < text.size() && text[counted + 1] == QLatin1Char('\n'))
                ++counted;
            ++line;
            lineStart = counted + 1;
        }
        qsizetype lineEnd = start;
        while (lineEnd < text.size() && !isLineEnd(text[lineEnd]))
            ++lineEnd;
        SearchHit hit;
        hit.mission = file.mission;
        hit.path = file.path;
        hit.line = line;
        hit.match = {shown.byteOffset(start), shown.byteOffset(start + length) - shown.byteOffset(start)};
        const qsizetype shownLength = std::min(length, lineEnd - start);
        const qsizetype from = std::max(lineStart, start - kContext);
        const qsizetype to = std::min(lineEnd, start + shownLength + kContext);
        hit.lineText = text.mid(from, to - from);
        hit.matchStart = start - from;
        hit.matchLength = shownLength;
        hits.append(hit);
    }
    return hits;
}

QFuture<QList<SearchHit>> startCampaignSearch(const QList<CampaignFile> &files, const TextSearch &search)
{
    return QtConcurrent::run([files, text = search.text(), options = search.options()](
                                 QPromise<QList<SearchHit>> &promise) {
        // Compiled again here: the worker shares no expression with the window's thread.
        const TextSearch search(text, options);
        promise.setProgressRange(0, int(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (promise.isCanceled())
                return;
            promise.addResult(searchCampaignFile(files[i], search), int(i));
            promise.setProgressValue(int(i + 1));
        }
    });
}
