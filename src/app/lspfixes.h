#pragma once

#include "campaigns/campaigncheck.h"
#include "common/textencoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A finding the server has shown on a document, as the check gave it.
struct LspFinding
{
    CampaignFinding::Kind kind;
    int line = 0; // the script's line (from 1), 0 when it concerns no line
    QString text;
    QList<FindingFix> fixes;
    QByteArray checked; // the script's bytes the fixes were worked out on
};

// One replacement in the text the client holds: [start, end) as indexes into it.
struct TextReplacement
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

// A fix of a finding as a change of the client's text.
struct TextFix
{
    QString title;
    bool preferred = false; // sure enough that the command line makes it
    QList<TextReplacement> replacements; // in the order of the text, none overlapping
};

// The fixes of the finding that change the script's own text and nothing else, placed in the
// client's text. script: the bytes the checks get of text, in the file's encoding. Nothing when
// the script is no longer what the check read, or when text is not what those bytes show (a
// character the file's encoding cannot hold): an edit would land in the wrong place.
QList<TextFix> findingFixes(const LspFinding &finding, const QByteArray &script, TextEncoding encoding,
                            const QString &text);
