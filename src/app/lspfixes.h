#pragma once

#include "campaigns/campaigncheck.h"

#include <QList>
#include <QString>

// A finding the server has shown on a document, as the check gave it.
struct LspFinding
{
    CampaignFinding::Kind kind;
    int line = 0; // the script's line (from 1), 0 when it concerns no line
    QString text;
};

// A change of the script that settles a finding: whole lines of the text the user sees replaced.
struct ScriptFix
{
    QString title;
    int line = 1;      // the first line replaced (from 1)
    int lineCount = 0; // how many lines go; 0 inserts before line
    QString text;      // what stands there instead, each line with its line end
};

// The fixes a finding offers on the script's text, as the client's code actions.
QList<ScriptFix> findingFixes(const LspFinding &finding, const QString &text);
