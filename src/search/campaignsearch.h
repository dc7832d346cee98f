#pragma once

#include "search/textsearch.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

// One script that a search of the whole campaign reads.
struct CampaignFile
{
    QString mission; // the mission's folder name; empty for the campaign's Missions.lua
    QString path;
};

// Each listed mission's Mission.lua in list order, then BriefingRoom/Missions.lua.
QList<CampaignFile> campaignSearchFiles(const QString &campaignDir, const QStringList &missions);

// A match in a campaign file, or a file that could not be read.
struct SearchHit
{
    QString mission;
    QString path;
    int line = -1;         // counted from 0
    ByteRange match;       // in the file's bytes
    QString lineText;      // the line as the editor shows it, cut around the match when long
    qsizetype matchStart = 0;
    qsizetype matchLength = 0; // in lineText; a match over several lines ends with its first line
    QString error;         // the reason the file could not be read; the fields above are then unset

    bool isError() const { return !error.isEmpty(); }
};

// The matches in one file; a missing file has none, and one that cannot be
// read (a folder in its place too) gives one hit that says why. The search looks
// at stopped (when given) as it goes and ends early, with the hits so far, once it is
// true. It ends once it has maxHits, unless unlisted is given: then the matches past
// maxHits are only counted, into it, and no line of theirs is made.
QList<SearchHit> searchCampaignFile(const CampaignFile &file, const TextSearch &search,
                                    const std::function<bool()> &stopped = {},
                                    qsizetype maxHits = std::numeric_limits<qsizetype>::max(),
                                    qsizetype *unlisted = nullptr);

// What a search of the whole campaign found in one file.
struct FileHits
{
    QList<SearchHit> hits;   // the listed ones
    qsizetype unlisted = 0;  // matches past the list's end, counted only
};

// Searches the files one after another on a worker thread. Each file's hits
// are one result (in file order); the progress value counts the files done.
// Cancelling the future stops the search, inside the file in hand too. Once the files
// have given listed hits, the rest of the matches are counted only, so a list that shows
// only so many never has more held for it and still learns how many there were.
QFuture<FileHits> startCampaignSearch(const QList<CampaignFile> &files, const TextSearch &search,
                                      qsizetype listed = std::numeric_limits<qsizetype>::max());
